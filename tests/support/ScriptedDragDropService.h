// A drag-and-drop service for tests: DoDragDrop plays a given sequence of steps (the pointer over
// a registered window or none, the key and button state, Escape) through the OLE protocol, and
// records what the source and the targets answered.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ole/DragDropService.h"

namespace tarvelo {

class ScriptedDragDropService : public TDragDropService {
  public:
    struct Step {
        HWND over = nullptr;  // the registered window under the pointer, or none
        uint32_t keyState = MK_LBUTTON;
        bool escape = false;
        POINTL pt{};
        // What the toolkit's drag loop runs meanwhile (timers, other events), before this step.
        std::function<void()> during{};
    };
    // The steps the next DoDragDrop plays; it ends at the first drop or cancel, or cancels after
    // the last step.
    void Script(std::vector<Step> steps) { FScript = std::move(steps); }

    HRESULT DoDragDrop(IDataObject* dataObject, IDropSource* source, uint32_t okEffects,
                       uint32_t* effect) override;

    // What happened during the last drags: "query <hr>", "feedback <effect>", "enter <effect>",
    // "over <effect>", "leave", "drop <effect>".
    std::vector<std::string> log;
    int dragsRun = 0;

  private:
    std::vector<Step> FScript;
};

}  // namespace tarvelo
