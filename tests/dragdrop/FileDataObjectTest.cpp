// The file-list data object, its enumerator, the drop target, global memory and DragQueryFileW.
#include <gtest/gtest.h>

#include <cstring>

#include "dragdrop/FileDataObject.h"
#include "ole/GlobalMemory.h"
#include "support/ScriptedDragDropService.h"

namespace tarvelo {
namespace {

// Every test ends with no global block and no COM object left alive.
class Ole : public ::testing::Test {
  protected:
    void SetUp() override { FBlocks = GlobalBlocksAlive(); }
    void TearDown() override { EXPECT_EQ(GlobalBlocksAlive(), FBlocks) << "a global block leaked"; }
    size_t FBlocks = 0;
};

// Copies the bytes while the block is locked, because the pointer is good only until the unlock.
// The unlock also matters for the leak check: a block still locked cannot be freed. The handle
// must be a live one.
std::vector<uint8_t> BlockBytes(HGLOBAL h) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
    std::vector<uint8_t> b(p, p + GlobalSize(h));
    GlobalUnlock(h);
    return b;
}

using FileDataObject = Ole;

TEST_F(FileDataObject, FormatMatching) {
    // The object starts with a count of 0 and the ComPtr takes the first reference, so it is freed
    // when the pointer goes out of scope.
    ComPtr<TFileDataObject> d(new TFileDataObject({u"/a.jpg"}));
    struct Case {
        const char* name;
        // The format and the aspect must be equal, and the media asked for must include global
        // memory, with other bits allowed beside it. The device pointer and the index are ignored,
        // so 8 and 3 still match.
        FORMATETC f;
        HRESULT expected;
    } cases[] = {
        {"Exact", FileDropFormat(), S_OK},
        {"MoreMediumBits", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM}, S_OK},
        {"OtherPtdAndLindex",
         {CF_HDROP, reinterpret_cast<void*>(8), DVASPECT_CONTENT, 3, TYMED_HGLOBAL},
         S_OK},
        {"OtherAspect", {CF_HDROP, nullptr, DVASPECT_THUMBNAIL, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
        {"NoHGlobal", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM}, DV_E_FORMATETC},
        {"Text", {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
    };
    for (Case& c : cases) {
        EXPECT_EQ(d->QueryGetData(&c.f), c.expected) << c.name;
        STGMEDIUM m;
        // A value that no answer gives, so that a medium left alone differs from one that was
        // cleared.
        m.tymed = 77;
        EXPECT_EQ(d->GetData(&c.f, &m), c.expected) << c.name;
        if (c.expected == S_OK) {
            EXPECT_EQ(m.tymed, TYMED_HGLOBAL) << c.name;
            // The caller owns the rendered block; without this release the fixture's count would
            // not match.
            ReleaseStgMedium(&m);
        } else {
            EXPECT_EQ(m.tymed, TYMED_NULL) << "GetData clears the medium first: " << c.name;
        }
    }
}

TEST_F(FileDataObject, BlockLayoutAndSizes) {
    struct Case {
        const char* name;
        TStrings files;
    } cases[] = {
        {"Empty", {}},
        {"One", {u"/home/u/a.jpg"}},
        {"Several", {u"/x/1.jpg", u"/x/2.png", u"/x/3.gif"}},
        {"Japanese", {u"/写真/東京タワー.jpg"}},
        {"VeryLong", {u"/" + String(1000, u'a') + u".jpg"}},
    };
    for (const Case& c : cases) {
        ComPtr<TFileDataObject> d(new TFileDataObject(c.files));
        FORMATETC f = FileDropFormat();
        STGMEDIUM m;
        ASSERT_EQ(d->GetData(&f, &m), S_OK) << c.name;
        // With no releasing object named, the block belongs to the receiver, and ReleaseStgMedium
        // frees it.
        EXPECT_EQ(m.pUnkForRelease, nullptr);
        const std::vector<uint8_t> b = BlockBytes(m.hGlobal);
        // The 20-byte header and the final 2-byte zero make 22, which is all an empty list has. A
        // name adds 2 bytes a unit and 2 for its zero: "/home/u/a.jpg" has 13 units, so that block
        // is 22 + 28 = 50 bytes.
        size_t expected = 22;
        for (const String& s : c.files) expected += 2 * s.size() + 2;
        EXPECT_EQ(b.size(), expected) << c.name;
        DROPFILES h;
        // Copied out instead of read through a cast pointer, as a vector of bytes promises no
        // alignment for the struct.
        std::memcpy(&h, b.data(), sizeof h);
        EXPECT_EQ(h.pFiles, 20u);
        EXPECT_EQ(h.pt.x, 2);
        EXPECT_EQ(h.pt.y, 2);
        EXPECT_EQ(h.fNC, 0);
        EXPECT_EQ(static_cast<uint32_t>(h.fWide), 0xFFFFFFFFu);
        // The names as UTF-16 units, each ended by a zero, then one more zero.
        std::u16string all;
        for (const String& s : c.files) all += s + u'\0';
        all += u'\0';
        EXPECT_EQ(std::memcmp(b.data() + 20, all.data(), all.size() * 2), 0) << c.name;
        // The index 0xFFFFFFFF asks for the number of names instead of a name.
        EXPECT_EQ(DragQueryFileW(m.hGlobal, 0xFFFFFFFF, nullptr, 0), c.files.size());
        ReleaseStgMedium(&m);
        EXPECT_EQ(m.hGlobal, nullptr);
    }
}

TEST_F(FileDataObject, EachGetDataRendersAFreshBlockOfTheListAsCreated) {
    TStrings files = {u"/a.jpg"};
    ComPtr<TFileDataObject> d(new TFileDataObject(files));
    // Changes the caller's list after the object was made; the names read below must still be the
    // old ones.
    files[0] = u"/changed.jpg";
    FORMATETC f = FileDropFormat();
    STGMEDIUM m1, m2;
    ASSERT_EQ(d->GetData(&f, &m1), S_OK);
    ASSERT_EQ(d->GetData(&f, &m2), S_OK);
    // Two blocks with equal bytes: a receiver may free or change its own without touching
    // another's.
    EXPECT_NE(m1.hGlobal, m2.hGlobal);
    EXPECT_EQ(BlockBytes(m1.hGlobal), BlockBytes(m2.hGlobal));
    char16_t name[32];
    DragQueryFileW(m1.hGlobal, 0, name, 32);
    EXPECT_EQ(std::u16string(name), u"/a.jpg");
    ReleaseStgMedium(&m1);
    ReleaseStgMedium(&m2);
    // GetDataHere fills nothing: E_NOTIMPL, the caller's medium untouched.
    STGMEDIUM here;
    here.tymed = 42;
    EXPECT_EQ(d->GetDataHere(&f, &here), E_NOTIMPL);
    EXPECT_EQ(here.tymed, 42u);
}

TEST_F(FileDataObject, TheOtherAnswers) {
    ComPtr<TFileDataObject> d(new TFileDataObject({}));
    // Odd but distinct values show what the answer keeps: the format and the medium are copied,
    // the device pointer is cleared.
    FORMATETC text{CF_TEXT, reinterpret_cast<void*>(1), 7, 5, 9}, out;
    EXPECT_EQ(d->GetCanonicalFormatEtc(&text, &out), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(out.cfFormat, CF_TEXT);
    EXPECT_EQ(out.ptd, nullptr);
    EXPECT_EQ(out.tymed, 9u);
    EXPECT_EQ(d->SetData(&text, nullptr, false), E_NOTIMPL);
    EXPECT_EQ(d->DAdvise(&text, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(d->DUnadvise(1), OLE_E_ADVISENOTSUPPORTED);
    // A pointer that is not null and is never followed, so that the failing call can be seen to
    // clear it. The same is done for the format enumerator below.
    IEnumSTATDATA* advise = reinterpret_cast<IEnumSTATDATA*>(8);
    EXPECT_EQ(d->EnumDAdvise(&advise), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(advise, nullptr);
    IEnumFORMATETC* e = reinterpret_cast<IEnumFORMATETC*>(8);
    EXPECT_EQ(d->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
    EXPECT_EQ(e, nullptr);
    void* unknown = nullptr;
    EXPECT_EQ(d->QueryInterface(IID::IDropTarget, &unknown), E_NOINTERFACE);
    EXPECT_EQ(d->QueryInterface(IID::IDataObject, &unknown), S_OK);
    // A successful QueryInterface adds a reference, which has to be given back or the object would
    // outlive the test.
    static_cast<IDataObject*>(unknown)->Release();
}

TEST_F(FileDataObject, Enumerator) {
    ComPtr<TFileDataObject> d(new TFileDataObject({u"/a"}));
    IEnumFORMATETC* raw = nullptr;
    ASSERT_EQ(d->EnumFormatEtc(DATADIR_GET, &raw), S_OK);
    // EnumFormatEtc hands over a reference of its own. Attach takes it without adding another, so
    // the ComPtr's release is the last.
    auto e = ComPtr<IEnumFORMATETC>::Attach(raw);
    FORMATETC got[5];
    uint32_t fetched = 99;
    // Asking for nothing succeeds and still writes 0 over the 99.
    EXPECT_EQ(e->Next(0, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    EXPECT_EQ(got[0].lindex, -1);
    EXPECT_EQ(e->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Reset(), S_OK);
    // The list holds one format, so a request for five gives that one and reports S_FALSE. A
    // caller has to look at the count, not just the result.
    EXPECT_EQ(e->Next(5, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    e->Reset();
    // Skipping exactly to the end succeeds; one step further gives S_FALSE and leaves the position
    // at the end.
    EXPECT_EQ(e->Skip(1), S_OK);
    e->Reset();
    EXPECT_EQ(e->Skip(2), S_FALSE);
    EXPECT_EQ(e->Next(1, got, &fetched), S_FALSE) << "left at the end";
    e->Reset();
    IEnumFORMATETC* cloneRaw = nullptr;
    // The source was reset first, so the clone also starts at the first format. After that the two
    // positions are independent, as the next two calls show.
    ASSERT_EQ(e->Clone(&cloneRaw), S_OK);
    auto clone = ComPtr<IEnumFORMATETC>::Attach(cloneRaw);
    EXPECT_EQ(clone->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(e->Next(1, got, &fetched), S_OK) << "advancing the clone does not move its source";
    // The enumerators keep the list alive after the data object is gone.
    d.Reset();
    clone->Reset();
    EXPECT_EQ(clone->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
}

TEST_F(FileDataObject, ReferenceCountsFreeTheObjectsAtTheLastRelease) {
    // Static because a local struct cannot use the function's ordinary locals. It is set to zero
    // again below so that a repeated run starts afresh.
    static int destroyed = 0;
    struct Counted : TFileDataObject {
        Counted() : TFileDataObject({u"/a"}) {}
        ~Counted() override { ++destroyed; }
    };
    destroyed = 0;
    auto* d = new Counted;
    // A new object belongs to nobody until the first AddRef. A Release that brings the count back
    // to 0 deletes it, so d must not be used after the last one.
    EXPECT_EQ(d->RefCount(), 0u);
    EXPECT_EQ(d->AddRef(), 1u);
    EXPECT_EQ(d->AddRef(), 2u);
    EXPECT_EQ(d->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(d->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

// ---- the drop target ----

// A data object that offers what it is told, and records its GetData calls.
class Offer : public TDataObject {
  public:
    Offer(std::vector<FORMATETC> formats, TStrings files)
        : TDataObject(formats.data(), static_cast<int32_t>(formats.size())), FFiles(std::move(files)) {}
    // Lets a file data object do the rendering, which also refuses formats other than a file list.
    // The inner object is gone on return, but the block stays with the medium. Without allocate
    // the request is to fill the caller's own medium, which is not supported.
    HRESULT RenderData(const FORMATETC& f, STGMEDIUM& m, bool allocate) override {
        ComPtr<TFileDataObject> inner(new TFileDataObject(FFiles));
        FORMATETC copy = f;
        return allocate ? inner->GetData(&copy, &m) : E_NOTIMPL;
    }

  private:
    TStrings FFiles;
};

using DropTarget = Ole;

TEST_F(DropTarget, StatesEventsAndEffects) {
    const FORMATETC fileDrop = FileDropFormat();
    ComPtr<TDropTarget> t(new TDropTarget(&fileDrop, 1));
    std::vector<std::string> events;
    t->SetOnDragEnter([&](ComPtr<IDataObject>&, int32_t, TPoint, uint32_t&) { events.push_back("enter"); });
    t->SetOnDragOver([&](ComPtr<IDataObject>&, int32_t keys, TPoint, uint32_t&) {
        events.push_back("over " + std::to_string(keys));
    });
    // Reads the names inside the handler, so the event text shows which data object the drop
    // delivered.
    t->SetOnDragDrop([&](ComPtr<IDataObject>& d, int32_t, TPoint p, uint32_t&) {
        TStrings names;
        ReadDroppedFileNames(d.Get(), names);
        events.push_back("drop " + std::to_string(names.size()) + " at " + std::to_string(p.X));
    });
    ComPtr<Offer> files(new Offer({fileDrop}, {u"/1", u"/2", u"/3"}));
    ComPtr<Offer> text(new Offer({{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}}, {}));

    uint32_t effect = 0;
    // Whatever the keys and whatever the source allows: copy.
    for (uint32_t keys : {MK_LBUTTON, MK_LBUTTON | MK_SHIFT, MK_LBUTTON | MK_CONTROL}) {
        // The effect goes in as what the source allows and comes out as the answer. Starting from
        // move shows that the target writes copy over it.
        effect = DROPEFFECT_MOVE;
        EXPECT_EQ(t->DragEnter(files.Get(), keys, {5, 6}, &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_COPY);
        effect = DROPEFFECT_MOVE;
        EXPECT_EQ(t->DragOver(keys, {5, 6}, &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_COPY);
        EXPECT_EQ(t->DragLeave(), S_OK);
        // Leaving lets go of the data object, so the target does not keep the source's data alive
        // between drags.
        EXPECT_EQ(t->DataObject(), nullptr);
    }
    // Three rounds with an enter and an over each; leaving raises neither of them.
    EXPECT_EQ(events.size(), 6u);
    events.clear();
    // Idle: DragOver and Drop answer none and raise nothing.
    EXPECT_EQ(t->DragOver(MK_LBUTTON, {}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(t->Drop(files.Get(), 0, {}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // Text alone is refused.
    EXPECT_EQ(t->DragEnter(text.Get(), MK_LBUTTON, {}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_TRUE(events.empty());
    // A drop hands over the data object accepted at DragEnter, not the one passed to Drop.
    t->DragEnter(files.Get(), MK_LBUTTON, {}, &effect);
    // The text object is passed on purpose. Three names in the event prove that the files accepted
    // earlier were used.
    EXPECT_EQ(t->Drop(text.Get(), 0, {40, 0}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "drop 3 at 40"}));
    EXPECT_EQ(t->DataObject(), nullptr);
}

TEST_F(DropTarget, ReadDroppedFileNamesReadsEveryNameWhole) {
    // 305 units, longer than the usual 260-character path buffer, so a reader with a fixed buffer
    // of that size would cut it.
    const String longName = u"/" + String(300, u'x') + u".jpg";
    ComPtr<TFileDataObject> d(new TFileDataObject({u"/写真/a b#%.jpg", longName, u"/c"}));
    // The old entry must be gone afterwards: a successful read replaces the list and does not add
    // to it.
    TStrings names = {u"old"};
    ReadDroppedFileNames(d.Get(), names);
    EXPECT_EQ(names, (TStrings{u"/写真/a b#%.jpg", longName, u"/c"}));
    ComPtr<Offer> text(new Offer({{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}}, {}));
    ReadDroppedFileNames(text.Get(), names);
    EXPECT_EQ(names.size(), 3u) << "untouched when the data object gives no file list";
}

TEST_F(DropTarget, DragQueryFileReadsBothWidthsAndNeverLeavesTheBlock) {
    // Builds a file-list block by hand, so that the names, the width flag and the offset can
    // disagree with the block's real contents. The names start at byte 20 whatever pFiles says.
    // The caller frees the block.
    auto block = [](const std::vector<uint8_t>& names, bool wide, uint32_t pFiles = 20) {
        HGLOBAL h = GlobalAlloc(GHND, 20 + names.size());
        auto* p = static_cast<uint8_t*>(GlobalLock(h));
        const DROPFILES header{pFiles, {0, 0}, 0, wide ? 1 : 0};
        std::memcpy(p, &header, 20);
        std::memcpy(p + 20, names.data(), names.size());
        GlobalUnlock(h);
        return h;
    };
    // Narrow names in the ANSI code page (932).
    HGLOBAL narrow = block({'/', 'a', 0, '/', 0x93, 0xFA, 0, 0}, false);
    EXPECT_EQ(DragQueryFileW(narrow, 0xFFFFFFFF, nullptr, 0), 2u);
    // Lengths are in UTF-16 units, without the zero: the second name is three bytes in the block
    // but two units once converted.
    EXPECT_EQ(DragQueryFileW(narrow, 1, nullptr, 0), 2u);
    char16_t buf[8];
    EXPECT_EQ(DragQueryFileW(narrow, 1, buf, 8), 2u);
    EXPECT_EQ(std::u16string(buf), u"/日");
    // A buffer of 2 has room for one unit and the zero, so 1 is returned although the name has
    // two.
    EXPECT_EQ(DragQueryFileW(narrow, 0, buf, 2), 1u) << "cut to the buffer, zero-terminated";
    EXPECT_EQ(std::u16string(buf), u"/");
    EXPECT_EQ(DragQueryFileW(narrow, 2, buf, 8), 0u);
    GlobalFree(narrow);
    // Damaged blocks: no terminator, an offset past the end, a null handle.
    HGLOBAL open = block({'/', 0, 'a', 0}, true);
    EXPECT_EQ(DragQueryFileW(open, 0xFFFFFFFF, nullptr, 0), 1u);
    EXPECT_EQ(DragQueryFileW(open, 0, nullptr, 0), 2u);
    GlobalFree(open);
    // The block has 24 bytes, so an offset of 4000 points outside it and must count as no names.
    HGLOBAL past = block({'/', 0, 0, 0}, true, 4000);
    EXPECT_EQ(DragQueryFileW(past, 0xFFFFFFFF, nullptr, 0), 0u);
    GlobalFree(past);
    EXPECT_EQ(DragQueryFileW(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST_F(DropTarget, GlobalMemoryRules) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, 10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 10u);
    void* p = GlobalLock(h);
    // GlobalFree returns the handle when it fails and null when it succeeds, the reverse of what a
    // quick reading suggests.
    EXPECT_EQ(GlobalFree(h), h) << "a locked block is not freed";
    // False here is not a failure: the lock count has reached zero, so the block can be freed.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h) << "a freed block is not freed twice";
    EXPECT_EQ(GlobalLock(h), nullptr);
    (void)p;
    EXPECT_EQ(GlobalAlloc(0, size_t{1} << 40), nullptr);
}

// ---- the scripted service ----

class Source : public IDropSource {
  public:
    // The source lives on the stack, so its count is a constant and no Release deletes it.
    HRESULT QueryInterface(IID, void**) override { return E_NOINTERFACE; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT QueryContinueDrag(bool escape, uint32_t keys) override {
        // Cancelling is tested before the left button, so Escape or the right button wins even
        // when the left has been released.
        if (escape || (keys & MK_RBUTTON)) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(uint32_t) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

TEST_F(DropTarget, ScriptedServiceRunsTheProtocol) {
    ScriptedDragDropService service;
    const FORMATETC fileDrop = FileDropFormat();
    int drops = 0;
    {
        ComPtr<TDropTarget> t(new TDropTarget(&fileDrop, 1));
        t->SetOnDragDrop([&](ComPtr<IDataObject>&, int32_t, TPoint, uint32_t&) { ++drops; });
        // Serves as a window handle: the service needs just an address that tells one window from
        // another.
        int window = 0;
        EXPECT_EQ(service.RegisterDragDrop(&window, t.Get()), S_OK);
        EXPECT_EQ(service.RegisterDragDrop(&window, t.Get()), DRAGDROP_E_ALREADYREGISTERED);
        // One reference is the ComPtr's and one the registration's; the refused second
        // registration must not add a third.
        EXPECT_EQ(t->RefCount(), 2u);
        ComPtr<TFileDataObject> d(new TFileDataObject({u"/a"}));
        Source source;
        uint32_t effect = 99;
        // The first step enters the window, the second moves over it, and the third releases the
        // button, which makes the source answer drop.
        service.Script({{&window}, {&window}, {&window, 0}});
        EXPECT_EQ(service.DoDragDrop(d.Get(), &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
        EXPECT_EQ(effect, DROPEFFECT_COPY);
        EXPECT_EQ(drops, 1);
        // Escape comes with the left button still down and no window under the pointer, so the
        // drag ends without another drop.
        service.Script({{&window}, {nullptr, MK_LBUTTON, true}});
        EXPECT_EQ(service.DoDragDrop(d.Get(), &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
        EXPECT_EQ(drops, 1);
        EXPECT_EQ(service.RevokeDragDrop(&window), S_OK);
        EXPECT_EQ(service.RevokeDragDrop(&window), DRAGDROP_E_NOTREGISTERED);
        EXPECT_EQ(t->RefCount(), 1u);
        // An external lock holds a reference of its own, with no registration involved, and the
        // unlock gives it back.
        EXPECT_EQ(service.CoLockObjectExternal(t.Get(), true, false), S_OK);
        EXPECT_EQ(t->RefCount(), 2u);
        EXPECT_EQ(service.CoLockObjectExternal(t.Get(), false, true), S_OK);
        EXPECT_EQ(t->RefCount(), 1u);
    }
}

}  // namespace
}  // namespace tarvelo
