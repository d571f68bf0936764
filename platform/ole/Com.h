// Stand-ins for the COM plumbing the drag-and-drop units speak: HRESULTs, IUnknown and the four
// interfaces in their published method order, FORMATETC, STGMEDIUM, the constants, and a
// reference-counting smart pointer.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace tarvelo {

using HRESULT = int32_t;
using HWND = void*;     // a registered window: here the toolkit's widget
using HGLOBAL = void*;  // a global memory block (GlobalMemory.h)
using HDROP = HGLOBAL;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The literal does not fit in int32_t, so it is cast; the set top bit makes the value negative,
// which is what marks a failure.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003);
constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070);
// The DRAGDROP_S_ codes are positive, so SUCCEEDED is true even for a cancelled drag; compare with
// the exact code to learn whether a drop took place.
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);

// Only the sign counts: S_FALSE (1) succeeds as S_OK does, so testing for S_OK alone is stricter
// than this.
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

constexpr uint16_t CF_TEXT = 1;
constexpr uint16_t CF_UNICODETEXT = 13;
constexpr uint16_t CF_HDROP = 15;
constexpr uint32_t DVASPECT_CONTENT = 1;
constexpr uint32_t DVASPECT_THUMBNAIL = 2;
// The media are single bits, so one `tymed` can offer several: HGLOBAL with ISTREAM is 1 | 4 = 5.
constexpr uint32_t TYMED_NULL = 0;
constexpr uint32_t TYMED_HGLOBAL = 1;
constexpr uint32_t TYMED_FILE = 2;
constexpr uint32_t TYMED_ISTREAM = 4;
constexpr uint32_t DATADIR_GET = 1;
constexpr uint32_t DATADIR_SET = 2;

// Bits again: a set of allowed effects is an OR of them, and copy or move is 3. NONE is the empty
// set.
constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;
constexpr uint32_t DROPEFFECT_MOVE = 2;
constexpr uint32_t DROPEFFECT_LINK = 4;

// Buttons and modifier keys share one mask, passed as `grfKeyState`; the left button with Control
// held is 0x0009.
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;
constexpr uint32_t MK_ALT = 0x0020;

struct POINTL {
    int32_t x = 0;
    int32_t y = 0;
};

struct FORMATETC {
    uint16_t cfFormat = 0;
    void* ptd = nullptr;
    uint32_t dwAspect = 0;
    int32_t lindex = 0;
    uint32_t tymed = 0;
};

class IUnknown;
// A plain record without a destructor: copying it copies the pointers alone and counts no
// reference, so its holder must see to the release. By COM convention a non-null `pUnkForRelease`
// is released in place of freeing the medium itself.
struct STGMEDIUM {
    uint32_t tymed = TYMED_NULL;
    HGLOBAL hGlobal = nullptr;
    IUnknown* pUnkForRelease = nullptr;
};

// Small enumerators take the place of COM's 128-bit identifiers; QueryInterface compares them
// directly.
enum class IID {
    IUnknown,
    IDataObject,
    IEnumFORMATETC,
    IDropTarget,
    IDropSource,
    IAdviseSink,
    IEnumSTATDATA
};

class IUnknown {
  public:
    virtual HRESULT QueryInterface(IID riid, void** ppvObject) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

  protected:
    // Protected, so that an object cannot be deleted through an interface pointer; its life ends
    // through Release.
    virtual ~IUnknown() = default;
};

class IEnumFORMATETC;
class IAdviseSink;
class IEnumSTATDATA;

class IDataObject : public IUnknown {
  public:
    virtual HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* pformatetc) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
    virtual HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, bool fRelease) = 0;
    virtual HRESULT EnumFormatEtc(uint32_t dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
    virtual HRESULT DAdvise(FORMATETC* pformatetc, uint32_t advf, IAdviseSink* pAdvSink,
                            uint32_t* pdwConnection) = 0;
    virtual HRESULT DUnadvise(uint32_t dwConnection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
};

class IEnumFORMATETC : public IUnknown {
  public:
    virtual HRESULT Next(uint32_t celt, FORMATETC* rgelt, uint32_t* pceltFetched) = 0;
    virtual HRESULT Skip(uint32_t celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** ppenum) = 0;
};

class IDropTarget : public IUnknown {
  public:
    virtual HRESULT DragEnter(IDataObject* pDataObj, uint32_t grfKeyState, POINTL pt,
                              uint32_t* pdwEffect) = 0;
    virtual HRESULT DragOver(uint32_t grfKeyState, POINTL pt, uint32_t* pdwEffect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* pDataObj, uint32_t grfKeyState, POINTL pt, uint32_t* pdwEffect) = 0;
};

class IDropSource : public IUnknown {
  public:
    virtual HRESULT QueryContinueDrag(bool fEscapePressed, uint32_t grfKeyState) = 0;
    virtual HRESULT GiveFeedback(uint32_t dwEffect) = 0;
};

// A reference-counted COM object: the count starts at zero, changes atomically, and the object
// deletes itself when it returns to zero. `Interface` is the one interface it implements.
template <typename Interface>
class TComObject : public Interface {
  public:
    uint32_t AddRef() override { return ++FRefCount; }
    uint32_t Release() override {
        // The result is kept in a local because the object may be gone by the return. The
        // decrement is atomic, so of two threads dropping the last two references just one sees
        // zero and deletes.
        const uint32_t n = --FRefCount;
        if (n == 0) delete this;
        return n;
    }
    HRESULT QueryInterface(IID riid, void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        *ppvObject = nullptr;
        // Only the object's own interface and IUnknown are answered; for others the caller gets a
        // null pointer along with the error.
        if (riid != IID::IUnknown && riid != InterfaceId()) return E_NOINTERFACE;
        *ppvObject = static_cast<Interface*>(this);
        // This reference belongs to the caller, who must release it.
        AddRef();
        return S_OK;
    }
    // A snapshot: another thread may change the count before the caller uses it.
    uint32_t RefCount() const { return FRefCount.load(); }

  protected:
    // Release uses `delete this`, so the objects must be created with `new`; the protected
    // destructor keeps this class from being destroyed directly.
    ~TComObject() override = default;
    virtual IID InterfaceId() const = 0;

  private:
    // A new object belongs to nobody until its first AddRef. Put it in a ComPtr at once (0 becomes
    // 1): a passing AddRef and Release pair on an unheld object would delete it.
    std::atomic<uint32_t> FRefCount{0};
};

// Holds one counted reference.
template <typename T>
class ComPtr {
  public:
    ComPtr() = default;
    // Adds a reference of its own. For a pointer whose reference the caller already owns use
    // Attach, or the count stays one too high.
    ComPtr(T* p) : FPtr(p) {  // NOLINT: implicit, like the platform's interface variables
        if (FPtr) FPtr->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.FPtr) {}
    // The reference moves over with the count unchanged; the source is left null and releases
    // nothing.
    ComPtr(ComPtr&& o) noexcept : FPtr(o.FPtr) { o.FPtr = nullptr; }
    ~ComPtr() { Reset(); }
    // Taken by value: the parameter holds the new reference before the swap and drops the old one
    // on return, so assigning a pointer to itself does no harm.
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(FPtr, o.FPtr);
        return *this;
    }
    void Reset() {
        // The member is nulled before Release runs, so code reached from the object's destructor
        // finds this pointer already empty.
        if (FPtr) std::exchange(FPtr, nullptr)->Release();
    }
    // The pointer is lent without a new reference; it is good only while something still holds the
    // object.
    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    // Takes over a reference the caller already owns.
    static ComPtr Attach(T* p) {
        ComPtr c;
        // Sets the member directly, going round the constructor that would count a second
        // reference.
        c.FPtr = p;
        return c;
    }
    // For calls such as QueryInterface that write a counted pointer. The old reference is dropped
    // first, because the callee overwrites the slot without releasing what was there.
    T** AddressForOut() {
        Reset();
        return &FPtr;
    }

  private:
    T* FPtr = nullptr;
};

}  // namespace tarvelo
