// Unit FileDataObject: the data object that offers a file list in the shell's file-drop format
// (CF_HDROP), its format enumerator, the drop target, and the reader of dropped file names.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ole/Com.h"
#include "ole/GlobalMemory.h"
#include "rtl/Text.h"

namespace tarvelo {

using TStrings = std::vector<String>;
using TFormatList = std::vector<FORMATETC>;

// CF_HDROP, no target device, DVASPECT_CONTENT, lindex -1, TYMED_HGLOBAL.
FORMATETC FileDropFormat();

// A data object answering every IDataObject call itself but the rendering.
class TDataObject : public TComObject<IDataObject> {
  public:
    TDataObject(const FORMATETC* formatList, int32_t formatCount);

    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT QueryGetData(FORMATETC* pformatetc) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
    HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, bool fRelease) override;
    HRESULT EnumFormatEtc(uint32_t dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT DAdvise(FORMATETC* pformatetc, uint32_t advf, IAdviseSink* pAdvSink,
                    uint32_t* pdwConnection) override;
    HRESULT DUnadvise(uint32_t dwConnection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override;

    // Called only after QueryGetData accepted the format; allocate: from GetData (a new medium
    // is handed over), else from GetDataHere (the caller's medium is filled).
    virtual HRESULT RenderData(const FORMATETC& formatEtc, STGMEDIUM& medium, bool allocate) = 0;

  protected:
    IID InterfaceId() const override { return IID::IDataObject; }

    // Shared with the enumerators made from it, so the list outlives every one of them.
    std::shared_ptr<const TFormatList> FFormatList;
    int32_t FFormatCount;
};

class TEnumFormatEtc : public TComObject<IEnumFORMATETC> {
  public:
    TEnumFormatEtc(std::shared_ptr<const TFormatList> formatList, int32_t formatCount, int32_t index);

    HRESULT Next(uint32_t celt, FORMATETC* rgelt, uint32_t* pceltFetched) override;
    HRESULT Skip(uint32_t celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** ppenum) override;

    int32_t Index() const { return FIndex; }

  protected:
    IID InterfaceId() const override { return IID::IEnumFORMATETC; }

  private:
    std::shared_ptr<const TFormatList> FFormatList;
    int32_t FFormatCount;
    int32_t FIndex;
};

// Renders its own copy of a file list as a DROPFILES block of UTF-16 names.
class TFileDataObject : public TDataObject {
  public:
    explicit TFileDataObject(const TStrings& dropFiles);
    HRESULT RenderData(const FORMATETC& formatEtc, STGMEDIUM& medium, bool allocate) override;
    const TStrings& DropFiles() const { return FDropFiles; }

  private:
    TStrings FDropFiles;
};

// A drop event: the data object (replaceable), key state, pointer, and the effect to answer.
struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};
using TDropTargetEvent =
    std::function<void(ComPtr<IDataObject>& dataObject, int32_t keyState, TPoint point, uint32_t& effect)>;

// Accepts any drag whose data object offers one of its formats, always with the copy effect.
class TDropTarget : public TComObject<IDropTarget> {
  public:
    TDropTarget(const FORMATETC* formatList, int32_t formatCount);

    HRESULT DragEnter(IDataObject* pDataObj, uint32_t grfKeyState, POINTL pt, uint32_t* pdwEffect) override;
    HRESULT DragOver(uint32_t grfKeyState, POINTL pt, uint32_t* pdwEffect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* pDataObj, uint32_t grfKeyState, POINTL pt, uint32_t* pdwEffect) override;

    void SetOnDragEnter(TDropTargetEvent e) { FOnDragEnter = std::move(e); }
    void SetOnDragOver(TDropTargetEvent e) { FOnDragOver = std::move(e); }
    void SetOnDragDrop(TDropTargetEvent e) { FOnDragDrop = std::move(e); }
    // The data object of the drag being accepted, or none.
    IDataObject* DataObject() const { return FDataObject.Get(); }

  protected:
    IID InterfaceId() const override { return IID::IDropTarget; }

  private:
    TFormatList FFormatList;
    ComPtr<IDataObject> FDataObject;
    TDropTargetEvent FOnDragEnter;
    TDropTargetEvent FOnDragOver;
    TDropTargetEvent FOnDragDrop;
};

// Fills the list with the paths the data object's file list carries, each read whole; leaves it
// untouched when the data object does not give the file-drop format.
void ReadDroppedFileNames(IDataObject* dataObject, TStrings& list);

}  // namespace tarvelo
