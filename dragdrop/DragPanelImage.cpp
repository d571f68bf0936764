#include "DragPanelImage.h"

#include <QBitmap>

#include "ole/DragDropService.h"
#include "vcl/Screen.h"

namespace tarvelo {

// ---- the cursor ----

namespace {

// An arrow with a small copy sign, drawn here: '#' black, '.' white, anything else transparent.
const char* const kCursorRows[32] = {
    "#                               ", "##                              ",
    "#.#                             ", "#..#                            ",
    "#...#                           ", "#....#                          ",
    "#.....#                         ", "#......#                        ",
    "#.......#                       ", "#........#                      ",
    "#.....#####                     ", "#..#..#                         ",
    "#.# #..#                        ", "##  #..#                        ",
    "#    #..#                       ", "     #..#   ###########         ",
    "      ##    #.........#         ", "            #....#....#         ",
    "            #....#....#         ", "            #....#....#         ",
    "            #.#######.#         ", "            #....#....#         ",
    "            #....#....#         ", "            #....#....#         ",
    "            #.........#         ", "            ###########         ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
};

}  // namespace

// The fill comes first because a new QImage holds undefined pixels, and characters other than '#'
// and '.' write nothing.
QImage DragCursorImage() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const char c = kCursorRows[y][x];
            if (c == '#') image.setPixel(x, y, qRgba(0, 0, 0, 255));
            if (c == '.') image.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
    return image;
}

void InstallDragCursor() {
    const QImage image = DragCursorImage();
    // Monochrome: a bitmap of the black pixels and a mask of every drawn pixel.
    QBitmap bitmap = QBitmap::fromImage(image.createMaskFromColor(qRgba(0, 0, 0, 255), Qt::MaskOutColor));
    // In a QCursor a pixel set in both bitmaps is black, one in the mask alone is white and one in
    // neither is transparent. The '.' pixels therefore turn white by being in the mask only.
    QBitmap mask = QBitmap::fromImage(image.createAlphaMask());
    Screen().SetCursor(crDragCopy, QCursor(bitmap, mask, 0, 0));
}

void DestroyDragCursor() {
    Screen().RemoveCursor(crDragCopy);
}

// ---- TDDImage ----

TDDImage::TDDImage(QWidget* parent) : TImage(parent) {}

TDDImage::~TDDImage() = default;

// The result is cleared before the test, so a refused interface leaves null behind. No reference
// is added on success, since the owner alone decides how long the control lives.
HRESULT TDDImage::QueryInterface(IID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (riid != IID::IUnknown && riid != IID::IDropSource) return E_NOINTERFACE;
    *ppvObject = static_cast<IDropSource*>(this);
    return S_OK;
}

void TDDImage::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TImage::MouseDown(button, shift, x, y);
    FDragStartPos = QPoint(x, y);
    // Only arms the drag; MouseMove starts it once the pointer has gone far enough.
    FDragFlag = true;
}

void TDDImage::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TImage::MouseUp(button, shift, x, y);
    FDragFlag = false;
}

void TDDImage::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    TImage::MouseMove(shift, x, y);
    if (!FDragFlag || FFileName.empty()) return;
    if (std::abs(x - FDragStartPos.x()) < DragStartDistance &&
        std::abs(y - FDragStartPos.y()) < DragStartDistance)
        return;
    fdo.Reset();
    fdo = ComPtr<TFileDataObject>(new TFileDataObject(DragFileNames()));
    uint32_t effect = 0;
    FDragging = true;
    DoDragDrop(fdo.Get(), this, DROPEFFECT_COPY, &effect);
    FDragging = false;
    // Deleted from the event loop this move came from, now that nothing of the drag refers to it.
    if (FDeleteWhenDragEnds) deleteLater();
}

TStrings TDDImage::DragFileNames() const {
    TStrings names = FDragFileNames ? FDragFileNames() : TStrings{};
    if (names.empty()) names = {FFileName};
    return names;
}

// Cancelling is tested first, so Escape or the right button wins even while the left button is
// held. With the left button down the drag goes on; with it up the file is dropped. Both endings
// clear FDragFlag, so that a later move cannot start another drag without a new press.
HRESULT TDDImage::QueryContinueDrag(bool fEscapePressed, uint32_t grfKeyState) {
    if (fEscapePressed || (grfKeyState & MK_RBUTTON)) {
        FDragFlag = false;
        return DRAGDROP_S_CANCEL;
    }
    if (grfKeyState & MK_LBUTTON) return S_OK;
    // Runs before the drop is reported, so the handler can still act on the file ahead of the
    // target.
    if (FOnBeforeDrop) FOnBeforeDrop(*this, FFileName);
    FDragFlag = false;
    return DRAGDROP_S_DROP;
}

// Leaves the cursor to the drag service, whatever the effect.
HRESULT TDDImage::GiveFeedback(uint32_t) {
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---- TDragAcceptPanel ----

TDragAcceptPanel::TDragAcceptPanel(QWidget* parent) : QScrollArea(parent) {}

TDragAcceptPanel::~TDragAcceptPanel() {
    // Done here while the viewport still exists; the base class destroys it later. It also ends
    // the registration whose callbacks hold this panel's address.
    DestroyWnd();
}

bool TDragAcceptPanel::event(QEvent* e) {
    // The first showing makes the window; a new native window id means a re-created one.
    if (e->type() == QEvent::Show && !FDropTarget) CreateWnd();
    // Before the first showing there is no target to move, and CreateWnd will register whichever
    // window is current then.
    if (e->type() == QEvent::WinIdChange && FDropTarget) RecreateWnd();
    return QScrollArea::event(e);
}

// Does nothing when a target exists, so a repeated call cannot register twice.
void TDragAcceptPanel::CreateWnd() {
    if (FDropTarget) return;
    const FORMATETC format = FileDropFormat();
    FDropTarget = new TDropTarget(&format, 1);
    FDropTarget->SetOnDragDrop(
        [this](ComPtr<IDataObject>& d, int32_t k, TPoint p, uint32_t& e) { HandleDragDrop(d, k, p, e); });
    FDropTarget->SetOnDragEnter(
        [this](ComPtr<IDataObject>& d, int32_t k, TPoint p, uint32_t& e) { HandleDragEnter(d, k, p, e); });
    // Keeps a reference to the target, since FDropTarget is a plain pointer and holds none.
    // DestroyWnd gives it back.
    CoLockObjectExternal(FDropTarget, true, false);
    RegisterDragDrop(WindowHandle(), FDropTarget);
}

void TDragAcceptPanel::DestroyWnd() {
    if (!FDropTarget) return;
    TDropTarget* target = FDropTarget;
    // Cleared before revoking, so that a nested call returns at once and DropTarget() no longer
    // hands out the old target. The local copy is for the unlock, after which it must not be used.
    FDropTarget = nullptr;
    RevokeDragDrop(WindowHandle());
    // The registration and the lock held the references; the target frees itself.
    CoLockObjectExternal(target, false, true);
}

// The order matters: CreateWnd would return early while the old target was still set.
void TDragAcceptPanel::RecreateWnd() {
    DestroyWnd();
    CreateWnd();
}

void TDragAcceptPanel::HandleDragEnter(ComPtr<IDataObject>&, int32_t, TPoint, uint32_t&) {
    if (FOnDragEnter) FOnDragEnter(*this);
}

void TDragAcceptPanel::HandleDragDrop(ComPtr<IDataObject>& dataObject, int32_t, TPoint, uint32_t&) {
    // The names of this drop only: a drop whose names cannot be read leaves none, never the last
    // drop's.
    FFileNames.clear();
    ReadDroppedFileNames(dataObject.Get(), FFileNames);
    // Raised after the list is filled, so the handler can read FileNames(). It is raised for an
    // empty list too, which the handler must allow for.
    if (FOnDropFiles) FOnDropFiles(*this);
}

}  // namespace tarvelo
