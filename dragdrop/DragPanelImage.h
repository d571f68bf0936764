// Unit DragPanelImage: the draggable picture control TDDImage, the drop panel TDragAcceptPanel,
// and the drag cursor the unit installs in the screen cursor table.
#pragma once

#include <QScrollArea>
#include <functional>

#include "FileDataObject.h"
#include "vcl/Image.h"

namespace tarvelo {

// How far (in pixels, along either axis) the pointer must move from the press to start a drag.
constexpr int DragStartDistance = 5;
// The screen cursor number of "CAT_DRAG_COPY".
constexpr int crDragCopy = -23;

// Installs the cursor "CAT_DRAG_COPY" (32 x 32, monochrome, hot spot top-left) as cursor -23;
// called at program start. DestroyDragCursor removes it at exit.
void InstallDragCursor();
void DestroyDragCursor();
// The cursor's two bitmaps (1 bit per pixel, rows of 4 bytes): its look, for tests and docs.
QImage DragCursorImage();

class TDDImage;
using TOnBeforeDropEvent = std::function<void(TDDImage& sender, String fileName)>;

// A picture control whose file can be dragged out as a file list, with the copy effect alone.
class TDDImage : public TImage, public IDropSource {
    Q_OBJECT

  public:
    explicit TDDImage(QWidget* parent = nullptr);
    ~TDDImage() override;

    const String& FileName() const { return FFileName; }
    // Only the name: no picture is loaded.
    void SetFileName(const String& name) { FFileName = name; }
    void SetOnBeforeDrop(TOnBeforeDropEvent e) { FOnBeforeDrop = std::move(e); }
    // The files a drag from this control hands over, asked when the drag starts (a selection of
    // several pictures); its own file alone when not set or when it gives none.
    void SetDragFileNames(std::function<TStrings()> names) { FDragFileNames = std::move(names); }
    TStrings DragFileNames() const;
    bool DragFlag() const { return FDragFlag; }
    // Whether a drag of this control's file is under way (the toolkit's drag loop is running).
    bool Dragging() const { return FDragging; }
    // For an owner that no longer wants the control while its drag runs: the control is deleted
    // once the drag has ended, since it is the drag's source and its drag object's parent.
    void DeleteWhenDragEnds() { FDeleteWhenDragEnds = true; }

    // IDropSource; the control is not reference counted: it lives as long as its owner keeps it.
    HRESULT QueryInterface(IID riid, void** ppvObject) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT QueryContinueDrag(bool fEscapePressed, uint32_t grfKeyState) override;
    HRESULT GiveFeedback(uint32_t dwEffect) override;

  protected:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

  private:
    bool FDragFlag = false;
    bool FDragging = false;
    bool FDeleteWhenDragEnds = false;
    QPoint FDragStartPos;
    String FFileName;
    ComPtr<TFileDataObject> fdo;
    TOnBeforeDropEvent FOnBeforeDrop;
    std::function<TStrings()> FDragFileNames;
};

class TDragAcceptPanel;
using TPanelEvent = std::function<void(TDragAcceptPanel& sender)>;

// A scrolling panel that accepts files dropped from other programs: FileNames holds the paths of
// the last drop, then OnDropFiles is raised.
class TDragAcceptPanel : public QScrollArea {
    Q_OBJECT

  public:
    explicit TDragAcceptPanel(QWidget* parent = nullptr);
    ~TDragAcceptPanel() override;

    const TStrings& FileNames() const { return FFileNames; }
    void SetOnDropFiles(TPanelEvent e) { FOnDropFiles = std::move(e); }
    void SetOnDragEnter(TPanelEvent e) { FOnDragEnter = std::move(e); }
    TDropTarget* DropTarget() const { return FDropTarget; }
    // The window the drop target is registered for.
    HWND WindowHandle() const { return viewport(); }

    // The panel's window is made (the drop target is registered) and destroyed (revoked); a
    // re-created window gets a fresh drop target.
    void CreateWnd();
    void DestroyWnd();
    void RecreateWnd();

  protected:
    bool event(QEvent* e) override;

  private:
    void HandleDragEnter(ComPtr<IDataObject>& dataObject, int32_t keyState, TPoint point, uint32_t& effect);
    void HandleDragDrop(ComPtr<IDataObject>& dataObject, int32_t keyState, TPoint point, uint32_t& effect);

    TDropTarget* FDropTarget = nullptr;
    TStrings FFileNames;
    TPanelEvent FOnDropFiles;
    TPanelEvent FOnDragEnter;
};

}  // namespace tarvelo
