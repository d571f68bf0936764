// The drag-and-drop service the units call (DoDragDrop, RegisterDragDrop, RevokeDragDrop,
// CoLockObjectExternal), behind one interface with two implementations: the toolkit's real drag
// and drop (QtDragDropService), and a scripted one that tests drive (tests/support).
#pragma once

#include <map>

#include "Com.h"

namespace tarvelo {

class TDragDropService {
  public:
    virtual ~TDragDropService();
    // Runs the modal drag: asks the source's QueryContinueDrag and GiveFeedback, calls the targets
    // under the pointer, and returns DRAGDROP_S_DROP or DRAGDROP_S_CANCEL with the final effect.
    virtual HRESULT DoDragDrop(IDataObject* dataObject, IDropSource* source, uint32_t okEffects,
                               uint32_t* effect) = 0;
    // Registration takes a reference to the target until it is revoked.
    virtual HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
    virtual HRESULT RevokeDragDrop(HWND window);
    // An external lock holds one reference; unlocking with lastUnlockReleases gives it back.
    virtual HRESULT CoLockObjectExternal(IUnknown* object, bool lock, bool lastUnlockReleases);

    IDropTarget* RegisteredTarget(HWND window) const;

  protected:
    virtual void OnRegistered(HWND /*window*/) {}
    virtual void OnRevoked(HWND /*window*/) {}

  private:
    std::map<HWND, IDropTarget*> FTargets;
    std::map<IUnknown*, int> FLocks;
};

// The service in use; one whose drags end at once without a drop until a program installs one.
TDragDropService& DragDropService();
void SetDragDropService(TDragDropService* service);

inline HRESULT DoDragDrop(IDataObject* d, IDropSource* s, uint32_t ok, uint32_t* effect) {
    return DragDropService().DoDragDrop(d, s, ok, effect);
}
inline HRESULT RegisterDragDrop(HWND w, IDropTarget* t) {
    return DragDropService().RegisterDragDrop(w, t);
}
inline HRESULT RevokeDragDrop(HWND w) {
    return DragDropService().RevokeDragDrop(w);
}
inline HRESULT CoLockObjectExternal(IUnknown* o, bool lock, bool last) {
    return DragDropService().CoLockObjectExternal(o, lock, last);
}

}  // namespace tarvelo
