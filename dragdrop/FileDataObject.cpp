/*
 * Offers a list of files to OLE drag and drop and takes such lists in. A receiver's GetData is
 * checked by QueryGetData against the stored formats, then passed to the virtual RenderData, which
 * for a file list builds a new memory block per request. Format enumerators share the data
 * object's format list and keep their own position in it. On the receiving side, DragEnter decides
 * whether a drag is accepted by keeping its data object; DragOver and Drop then rely on that kept
 * object until DragLeave or Drop releases it.
 */
#include "FileDataObject.h"

#include <cstring>
#include <exception>

namespace tarvelo {

FORMATETC FileDropFormat() {
    return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// ---- TDataObject ----

TDataObject::TDataObject(const FORMATETC* formatList, int32_t formatCount)
    : FFormatList(std::make_shared<TFormatList>(formatList, formatList + std::max(formatCount, 0))),
      FFormatCount(std::max(formatCount, 0)) {}

HRESULT TDataObject::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) {
    try {
        if (!pformatetcIn || !pmedium) return E_INVALIDARG;
        *pmedium = STGMEDIUM{};
        // The medium has already been emptied here, so a refused format leaves no stale handle in
        // it for the caller to free.
        if (QueryGetData(pformatetcIn) != S_OK) return DV_E_FORMATETC;
        return RenderData(*pformatetcIn, *pmedium, true);
    } catch (...) {
        // Exceptions must not cross a COM interface, so a failure inside RenderData, such as
        // running out of memory, becomes a result code.
        return E_UNEXPECTED;
    }
}

HRESULT TDataObject::GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) {
    try {
        if (!pformatetc || !pmedium) return E_INVALIDARG;
        if (QueryGetData(pformatetc) != S_OK) return DV_E_FORMATETC;
        // The medium belongs to the caller and may already hold storage, so unlike GetData this
        // path does not clear it.
        return RenderData(*pformatetc, *pmedium, false);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TDataObject::QueryGetData(FORMATETC* pformatetc) {
    if (!pformatetc) return DV_E_FORMATETC;
    // tymed is a bit mask, so one shared medium type is enough for a match. ptd and lindex are not
    // compared.
    for (const FORMATETC& f : *FFormatList)
        if (f.cfFormat == pformatetc->cfFormat && f.dwAspect == pformatetc->dwAspect &&
            (f.tymed & pformatetc->tymed))
            return S_OK;
    return DV_E_FORMATETC;
}

HRESULT TDataObject::GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) {
    if (pformatectIn && pformatetcOut) {
        *pformatetcOut = *pformatectIn;
        // A null target device together with DATA_S_SAMEFORMATETC tells the caller that the
        // rendering is the same for every device.
        pformatetcOut->ptd = nullptr;
    }
    return DATA_S_SAMEFORMATETC;
}

HRESULT TDataObject::SetData(FORMATETC*, STGMEDIUM*, bool) {
    return E_NOTIMPL;
}

HRESULT TDataObject::EnumFormatEtc(uint32_t dwDirection, IEnumFORMATETC** ppenumFormatEtc) {
    // The out pointer is cleared before any check can fail, so a caller never sees an old value
    // after a refusal.
    if (ppenumFormatEtc) *ppenumFormatEtc = nullptr;
    if (dwDirection != DATADIR_GET || !ppenumFormatEtc) return E_NOTIMPL;
    try {
        auto* e = new TEnumFormatEtc(FFormatList, FFormatCount, 0);
        // This reference belongs to the caller, who must release it.
        e->AddRef();
        *ppenumFormatEtc = e;
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT TDataObject::DAdvise(FORMATETC*, uint32_t, IAdviseSink*, uint32_t*) {
    return OLE_E_ADVISENOTSUPPORTED;
}
HRESULT TDataObject::DUnadvise(uint32_t) {
    return OLE_E_ADVISENOTSUPPORTED;
}
HRESULT TDataObject::EnumDAdvise(IEnumSTATDATA** ppenumAdvise) {
    if (ppenumAdvise) *ppenumAdvise = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// ---- TEnumFormatEtc ----

TEnumFormatEtc::TEnumFormatEtc(std::shared_ptr<const TFormatList> formatList, int32_t formatCount,
                               int32_t index)
    : FFormatList(std::move(formatList)), FFormatCount(formatCount), FIndex(index) {}

// Copies up to celt records and moves the position past them. With one format left and celt 3, it
// copies one, reports 1 and returns S_FALSE; a celt of 0 returns S_OK.
HRESULT TEnumFormatEtc::Next(uint32_t celt, FORMATETC* rgelt, uint32_t* pceltFetched) {
    uint32_t fetched = 0;
    while (fetched < celt && FIndex < FFormatCount && rgelt) {
        rgelt[fetched++] = (*FFormatList)[static_cast<size_t>(FIndex)];
        ++FIndex;
    }
    if (pceltFetched) *pceltFetched = fetched;
    return fetched == celt ? S_OK : S_FALSE;
}

HRESULT TEnumFormatEtc::Skip(uint32_t celt) {
    // Compared as signed 32-bit numbers, as the records left are.
    if (static_cast<int32_t>(celt) > FFormatCount - FIndex) {
        // Skipping too far parks the position at the end, so a following Next fetches nothing
        // until Reset.
        FIndex = FFormatCount;
        return S_FALSE;
    }
    FIndex += static_cast<int32_t>(celt);
    return S_OK;
}

HRESULT TEnumFormatEtc::Reset() {
    FIndex = 0;
    return S_OK;
}

HRESULT TEnumFormatEtc::Clone(IEnumFORMATETC** ppenum) {
    if (!ppenum) return E_POINTER;
    *ppenum = nullptr;
    // The clone starts at the current position and then advances independently, while both read
    // the same shared list.
    auto* e = new TEnumFormatEtc(FFormatList, FFormatCount, FIndex);
    e->AddRef();
    *ppenum = e;
    return S_OK;
}

// ---- TFileDataObject ----

namespace {
const FORMATETC kFileDrop = FileDropFormat();
}

TFileDataObject::TFileDataObject(const TStrings& dropFiles)
    : TDataObject(&kFileDrop, 1), FDropFiles(dropFiles) {}

HRESULT TFileDataObject::RenderData(const FORMATETC&, STGMEDIUM& medium, bool allocate) {
    // A block is always newly created, so filling a medium supplied through GetDataHere is not
    // supported.
    if (!allocate) return E_NOTIMPL;
    HGLOBAL block = RenderDropFiles(FDropFiles);
    if (!block) return STG_E_MEDIUMFULL;
    medium.hGlobal = block;
    medium.tymed = TYMED_HGLOBAL;
    // With no release object set, the receiver owns the block and frees it through
    // ReleaseStgMedium.
    medium.pUnkForRelease = nullptr;
    return S_OK;
}

// ---- TDropTarget ----

TDropTarget::TDropTarget(const FORMATETC* formatList, int32_t formatCount)
    : FFormatList(formatList, formatList + std::max(formatCount, 0)) {}

HRESULT TDropTarget::DragEnter(IDataObject* pDataObj, uint32_t grfKeyState, POINTL pt, uint32_t* pdwEffect) {
    // Dropping the previous object first means that a drag with no matching format leaves
    // FDataObject empty, which the later calls read as a refusal.
    FDataObject.Reset();
    if (pdwEffect) *pdwEffect = DROPEFFECT_NONE;
    if (pDataObj) {
        // The loop takes a copy because QueryGetData wants a non-const pointer.
        for (FORMATETC f : FFormatList)
            if (pDataObj->QueryGetData(&f) == S_OK) {
                FDataObject = pDataObj;
                break;
            }
    }
    if (!FDataObject) return S_OK;
    uint32_t effect = DROPEFFECT_COPY;
    // The handler gets FDataObject by reference and may replace it. The effect starts as copy, and
    // whatever the handler leaves there is reported.
    if (FOnDragEnter)
        FOnDragEnter(FDataObject, static_cast<int32_t>(grfKeyState), TPoint{pt.x, pt.y}, effect);
    if (pdwEffect) *pdwEffect = effect;
    return S_OK;
}

HRESULT TDropTarget::DragOver(uint32_t grfKeyState, POINTL pt, uint32_t* pdwEffect) {
    // The effect is worked out afresh on each move; one chosen in DragEnter does not carry over.
    uint32_t effect = FDataObject ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (FDataObject && FOnDragOver)
        FOnDragOver(FDataObject, static_cast<int32_t>(grfKeyState), TPoint{pt.x, pt.y}, effect);
    if (pdwEffect) *pdwEffect = effect;
    return S_OK;
}

HRESULT TDropTarget::DragLeave() {
    FDataObject.Reset();
    return S_OK;
}

// Works on the object kept since DragEnter; the one passed in is ignored.
HRESULT TDropTarget::Drop(IDataObject*, uint32_t grfKeyState, POINTL pt, uint32_t* pdwEffect) {
    uint32_t effect = FDataObject ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (FDataObject && FOnDragDrop) {
        try {
            FOnDragDrop(FDataObject, static_cast<int32_t>(grfKeyState), TPoint{pt.x, pt.y}, effect);
        } catch (...) {
            // Nothing leaves an interface method.
        }
    }
    if (pdwEffect) *pdwEffect = effect;
    // Released after the handler has run, even if it threw, so the source's object is not held
    // beyond the drop.
    FDataObject.Reset();
    return S_OK;
}

// ---- ReadDroppedFileNames ----

void ReadDroppedFileNames(IDataObject* dataObject, TStrings& list) {
    if (!dataObject) return;
    FORMATETC format = FileDropFormat();
    STGMEDIUM medium;
    if (dataObject->GetData(&format, &medium) != S_OK) return;
    // Cleared only once the data has arrived, so a failed GetData leaves the caller's list as it
    // was.
    list.clear();
    // Index 0xFFFFFFFF asks for the number of files instead of a name.
    const uint32_t count = DragQueryFileW(medium.hGlobal, 0xFFFFFFFF, nullptr, 0);
    for (uint32_t i = 0; i < count; ++i) {
        // Every name whole: its length first, then a buffer that holds it.
        const uint32_t length = DragQueryFileW(medium.hGlobal, i, nullptr, 0);
        // The reported length leaves out the closing zero, so one more unit is needed. A
        // 5-character path gets a buffer of 6, and the resize to the copied count cuts it back to
        // 5.
        std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
        const uint32_t copied = DragQueryFileW(medium.hGlobal, i, buffer.data(), length + 1);
        buffer.resize(copied);
        list.push_back(std::move(buffer));
    }
    // This frees the block behind hGlobal, so it must follow the last DragQueryFileW.
    ReleaseStgMedium(&medium);
}

}  // namespace tarvelo
