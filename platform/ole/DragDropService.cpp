#include "DragDropService.h"

namespace tarvelo {

TDragDropService::~TDragDropService() {
    for (auto& [window, target] : FTargets) target->Release();
}

HRESULT TDragDropService::RegisterDragDrop(HWND window, IDropTarget* target) {
    if (!window) return DRAGDROP_E_INVALIDHWND;
    if (!target) return E_INVALIDARG;
    if (FTargets.count(window)) return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    FTargets[window] = target;
    OnRegistered(window);
    return S_OK;
}

HRESULT TDragDropService::RevokeDragDrop(HWND window) {
    const auto it = FTargets.find(window);
    if (it == FTargets.end()) return DRAGDROP_E_NOTREGISTERED;
    IDropTarget* target = it->second;
    FTargets.erase(it);
    OnRevoked(window);
    target->Release();
    return S_OK;
}

HRESULT TDragDropService::CoLockObjectExternal(IUnknown* object, bool lock, bool lastUnlockReleases) {
    if (!object) return E_INVALIDARG;
    if (lock) {
        object->AddRef();
        ++FLocks[object];
        return S_OK;
    }
    const auto it = FLocks.find(object);
    if (it == FLocks.end()) return S_OK;
    if (--it->second == 0) FLocks.erase(it);
    // Without lastUnlockReleases the last unlock keeps its reference alive, as the platform does.
    if (lastUnlockReleases || FLocks.count(object)) object->Release();
    return S_OK;
}

IDropTarget* TDragDropService::RegisteredTarget(HWND window) const {
    const auto it = FTargets.find(window);
    return it == FTargets.end() ? nullptr : it->second;
}

namespace {

// Until a program installs the platform's service: there is no pointer to follow, so a drag ends
// at once without a drop, and registrations are only kept.
class TNoDragDropService : public TDragDropService {
  public:
    HRESULT DoDragDrop(IDataObject*, IDropSource*, uint32_t, uint32_t* effect) override {
        if (effect) *effect = DROPEFFECT_NONE;
        return DRAGDROP_S_CANCEL;
    }
};

TDragDropService* gService = nullptr;

}  // namespace

TDragDropService& DragDropService() {
    if (!gService) {
        static TNoDragDropService none;
        gService = &none;
    }
    return *gService;
}

void SetDragDropService(TDragDropService* service) {
    gService = service;
}

}  // namespace tarvelo
