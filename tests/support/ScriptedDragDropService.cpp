/*
 * Plays a scripted drag as a loop over steps: the step's callback runs, the source says whether to
 * go on, and then the target of the window under the pointer hears of the step. A drop or cancel
 * goes to the window that earlier steps made current, since the source is asked before the step's
 * own window is looked at. The current window is kept between steps, but its target is looked up
 * again after the callback.
 */
#include "ScriptedDragDropService.h"

namespace tarvelo {

HRESULT ScriptedDragDropService::DoDragDrop(IDataObject* dataObject, IDropSource* source, uint32_t okEffects,
                                            uint32_t* effect) {
    ++dragsRun;
    // Taken out before the loop, so a callback can set the script of the next drag; a call refused
    // for its arguments uses the script up too.
    const std::vector<Step> steps = std::move(FScript);
    FScript.clear();
    if (!dataObject || !source || !effect) return E_INVALIDARG;
    ComPtr<IDataObject> data(dataObject);
    HWND current = nullptr;
    uint32_t answered = DROPEFFECT_NONE;
    for (const Step& step : steps) {
        if (step.during) step.during();
        const HRESULT hr = source->QueryContinueDrag(step.escape, step.keyState);
        log.push_back("query " + std::to_string(hr));
        IDropTarget* target = current ? RegisteredTarget(current) : nullptr;
        if (hr == DRAGDROP_S_CANCEL) {
            if (target) {
                target->DragLeave();
                log.push_back("leave");
            }
            *effect = DROPEFFECT_NONE;
            return DRAGDROP_S_CANCEL;
        }
        if (hr == DRAGDROP_S_DROP) {
            answered = DROPEFFECT_NONE;
            if (target) {
                answered = okEffects;
                target->Drop(dataObject, step.keyState, step.pt, &answered);
                // Keeps the answer within what the source allows: with okEffects 1, a target that
                // answers 2 counts as 0.
                answered &= okEffects;
                log.push_back("drop " + std::to_string(answered));
            }
            *effect = answered;
            return DRAGDROP_S_DROP;
        }
        if (step.over != current) {
            if (target) {
                target->DragLeave();
                log.push_back("leave");
            }
            current = step.over;
            target = current ? RegisteredTarget(current) : nullptr;
            answered = DROPEFFECT_NONE;
            if (target) {
                answered = okEffects;
                target->DragEnter(dataObject, step.keyState, step.pt, &answered);
                answered &= okEffects;
                log.push_back("enter " + std::to_string(answered));
            }
        } else if (target) {
            answered = okEffects;
            target->DragOver(step.keyState, step.pt, &answered);
            answered &= okEffects;
            log.push_back("over " + std::to_string(answered));
        }
        source->GiveFeedback(answered);
        log.push_back("feedback " + std::to_string(answered));
    }
    // The script ran out without a drop or cancel: a window still entered gets its leave.
    if (IDropTarget* target = current ? RegisteredTarget(current) : nullptr) {
        target->DragLeave();
        log.push_back("leave");
    }
    *effect = DROPEFFECT_NONE;
    return DRAGDROP_S_CANCEL;
}

}  // namespace tarvelo
