// The draggable picture and the drop panel, driven through the scripted drag-and-drop service
// and through the toolkit's own drag events (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include "dragdrop/DragPanelImage.h"
#include "ole/QtDragDropService.h"
#include "support/ScriptedDragDropService.h"
#include "vcl/Screen.h"

namespace tarvelo {
namespace {

// Makes the mouse handlers callable from the tests, which pass plain coordinates and need no
// window or real events.
class Image : public TDDImage {
  public:
    using TDDImage::MouseDown;
    using TDDImage::MouseMove;
    using TDDImage::MouseUp;
};

// Installs a fresh scripted service for each test and checks that the test frees all the global
// memory it took. The block count is compared with its value at the start, so blocks alive before
// the test do not matter.
class Scripted : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDragDropService(&service);
        blocks = GlobalBlocksAlive();
    }
    void TearDown() override {
        // The service is a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        SetDragDropService(nullptr);
        EXPECT_EQ(GlobalBlocksAlive(), blocks);
    }
    ScriptedDragDropService service;
    size_t blocks = 0;
};

using DDImage = Scripted;

// The axes are tested separately, not as a distance: (4, 4) is about 5.7 pixels away and starts
// nothing, while (5, 0) does. Five itself is enough, in either direction.
TEST_F(DDImage, ThePointerMustMoveFivePixelsAlongEitherAxis) {
    struct Case {
        int dx, dy;
        bool drags;
    } cases[] = {{4, 4, false}, {-4, 4, false}, {5, 0, true}, {0, -5, true}, {-5, 0, true}, {3, 7, true}};
    for (const Case& c : cases) {
        Image image;
        image.SetFileName(u"/p/a.jpg");
        // The cases share one service, so its running count is compared with the value before the
        // case.
        const int before = service.dragsRun;
        image.MouseDown(Qt::LeftButton, {}, 20, 20);
        image.MouseMove({}, 20 + c.dx, 20 + c.dy);
        EXPECT_EQ(service.dragsRun - before, c.drags ? 1 : 0) << c.dx << "," << c.dy;
    }
}

TEST_F(DDImage, NoNameNoDragAndAReleaseDisarms) {
    Image image;
    image.MouseDown(Qt::LeftButton, {}, 0, 0);
    image.MouseMove({}, 10, 10);
    EXPECT_EQ(service.dragsRun, 0);
    EXPECT_TRUE(image.DragFlag()) << "stays armed";
    image.MouseUp(Qt::LeftButton, {}, 10, 10);
    EXPECT_FALSE(image.DragFlag());
    // With a name set and a move of 30 pixels, the released button is the one thing left that can
    // prevent the drag.
    image.SetFileName(u"/p/a.jpg");
    image.MouseMove({}, 30, 30);
    EXPECT_EQ(service.dragsRun, 0) << "a drag needs a press";
}

// Escape is tested first, then the right button, then the left. So Escape cancels even with no
// button down, and the right button cancels even while the left is held. Only the answer that
// drops raises OnBeforeDrop.
TEST_F(DDImage, QueryContinueDragTestsInOrder) {
    struct Case {
        bool escape;
        uint32_t keys;
        HRESULT result;
        int beforeDrops;
    } cases[] = {
        {true, MK_LBUTTON, DRAGDROP_S_CANCEL, 0},  {false, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL, 0},
        {false, MK_RBUTTON, DRAGDROP_S_CANCEL, 0}, {false, MK_LBUTTON, S_OK, 0},
        {false, MK_LBUTTON | MK_SHIFT, S_OK, 0},   {false, 0, DRAGDROP_S_DROP, 1},
        {false, MK_CONTROL, DRAGDROP_S_DROP, 1},   {true, 0, DRAGDROP_S_CANCEL, 0},
    };
    for (const Case& c : cases) {
        Image image;
        int beforeDrops = 0;
        image.SetOnBeforeDrop([&](TDDImage&, String) { ++beforeDrops; });
        // Arms the image, so that the DragFlag check below can tell an answer that disarms from
        // one that leaves the drag running.
        image.MouseDown(Qt::LeftButton, {}, 0, 0);
        EXPECT_EQ(image.QueryContinueDrag(c.escape, c.keys), c.result) << c.escape << "/" << c.keys;
        EXPECT_EQ(beforeDrops, c.beforeDrops);
        EXPECT_EQ(image.DragFlag(), c.result == S_OK) << "answered drop or cancel: disarmed";
    }
    Image image;
    // The answer is the same whether or not the target accepts, which leaves the choice of cursor
    // to the system.
    EXPECT_EQ(image.GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(image.GiveFeedback(DROPEFFECT_NONE), DRAGDROP_S_USEDEFAULTCURSORS);
}

class Panel : public Scripted {
  protected:
    void SetUp() override {
        // The service must be in place before show(), because the panel registers its drop target
        // when its window is made.
        Scripted::SetUp();
        panel = std::make_unique<TDragAcceptPanel>();
        panel->resize(300, 200);
        panel->show();
        panel->SetOnDropFiles([this](TDragAcceptPanel&) { ++dropFiles; });
        panel->SetOnDragEnter([this](TDragAcceptPanel&) { ++dragEnters; });
    }
    void TearDown() override {
        // The panel goes first, while the service is still there to take back its registration,
        // and before the blocks are counted.
        panel.reset();
        Scripted::TearDown();
    }
    // Drags the image's file onto the panel, with the given last steps.
    void Drag(Image& image, std::vector<ScriptedDragDropService::Step> steps) {
        // The steps must be set before the move, since the sixth pixel starts the drag and the
        // whole script has run by the time MouseMove returns. A step without keys keeps the left
        // button down; keys of 0 release it.
        service.Script(std::move(steps));
        image.MouseDown(Qt::LeftButton, {}, 0, 0);
        image.MouseMove({}, 6, 0);
    }
    HWND Window() { return panel->WindowHandle(); }
    std::unique_ptr<TDragAcceptPanel> panel;
    int dropFiles = 0, dragEnters = 0;
};

TEST_F(Panel, ADraggedPictureDropsItsFileAsItWasWhenTheDragStarted) {
    ASSERT_NE(panel->DropTarget(), nullptr) << "registered when its window was made";
    Image image;
    image.SetFileName(u"/写真/a b#%.jpg");
    int beforeDrops = 0;
    image.SetOnBeforeDrop([&](TDDImage& sender, String name) {
        ++beforeDrops;
        EXPECT_EQ(name, u"/写真/a b#%.jpg");
        // The name is changed while the drag is ending, yet the panel must receive the old one:
        // the list was fixed when the drag began.
        static_cast<Image&>(sender).SetFileName(u"/other.jpg");  // too late to change the drop
    });
    Drag(image, {{Window()}, {Window()}, {Window()}, {Window(), 0}});
    EXPECT_EQ(beforeDrops, 1);
    EXPECT_EQ(dropFiles, 1);
    EXPECT_EQ(dragEnters, 1) << "moving within the panel raises it once";
    EXPECT_EQ(panel->FileNames(), TStrings{u"/写真/a b#%.jpg"});
    EXPECT_EQ(service.log.back(), "drop 1") << "copy";
    EXPECT_FALSE(image.DragFlag());
}

TEST_F(Panel, CancelsAndDropsOnNothing) {
    Image image;
    image.SetFileName(u"/a.jpg");
    int beforeDrops = 0;
    image.SetOnBeforeDrop([&](TDDImage&, String) { ++beforeDrops; });
    Drag(image, {{Window()}, {Window(), MK_LBUTTON, true}});         // Escape
    Drag(image, {{Window()}, {Window(), MK_LBUTTON | MK_RBUTTON}});  // the right button
    EXPECT_EQ(beforeDrops, 0);
    EXPECT_EQ(dropFiles, 0);
    // The source answers drop without regard to what lies under the pointer, so OnBeforeDrop is
    // raised although no panel receives the file.
    Drag(image, {{nullptr}, {nullptr, 0}});  // released over nothing
    EXPECT_EQ(beforeDrops, 1);
    EXPECT_EQ(dropFiles, 0);
    // Leaving and entering again raises OnDragEnter again.
    Drag(image, {{Window()}, {nullptr}, {Window()}, {Window(), 0}});
    // One entry from the Escape drag, one from the right-button drag, none from the drag over
    // nothing and two from the last.
    EXPECT_EQ(dragEnters, 4);
    EXPECT_EQ(dropFiles, 1);
}

TEST_F(Panel, ARecreatedWindowGetsAFreshDropTarget) {
    TDropTarget* first = panel->DropTarget();
    panel->RecreateWnd();
    ASSERT_NE(panel->DropTarget(), nullptr);
    // Window() asks the panel again and so gives the new window's handle, under which the new
    // target must be registered.
    EXPECT_EQ(service.RegisteredTarget(Window()), panel->DropTarget());
    EXPECT_EQ(panel->DropTarget()->RefCount(), 2u) << "the registration and the lock";
    (void)first;  // freed at its last release (LeakSanitizer would report it otherwise)
    Image image;
    image.SetFileName(u"/b.jpg");
    Drag(image, {{Window()}, {Window(), 0}});
    EXPECT_EQ(panel->FileNames(), TStrings{u"/b.jpg"});
    panel->DestroyWnd();
    EXPECT_EQ(service.RegisteredTarget(Window()), nullptr);
}

// The toolkit's own drag events reach the panel through the real service.
class ToolkitEvents : public ::testing::Test {
  protected:
    void SetUp() override { SetDragDropService(&service); }
    void TearDown() override {
        // The panel is destroyed while the service it registered with is still installed.
        panel.reset();
        SetDragDropService(nullptr);
    }
    QtDragDropService service;
    std::unique_ptr<TDragAcceptPanel> panel = std::make_unique<TDragAcceptPanel>();
};

// Sends enter, move and drop events with the MIME data to the panel's window.
Qt::DropAction SendDrop(QWidget* window, QMimeData* mime,
                        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    QDragEnterEvent enter(QPoint(10, 10), actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    // A refused enter ends the sequence, as in a real drag, where a widget that refuses gets no
    // move or drop.
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    // Shift usually asks for a move, and the source allows one; the file test still expects a
    // copy.
    QDragMoveEvent move(QPoint(12, 12), actions, mime, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(12, 12), actions, mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

TEST_F(ToolkitEvents, FilesDropInOrderAndTextIsRefused) {
    panel->show();
    int drops = 0;
    panel->SetOnDropFiles([&](TDragAcceptPanel&) { ++drops; });
    QMimeData files;
    // The last a name that is no UTF-8 (Latin-1 "café"), which a file manager sends as its bytes.
    files.setUrls({QUrl::fromLocalFile("/tmp/1 a.jpg"), QUrl::fromLocalFile("/tmp/写真.png"),
                   QUrl::fromLocalFile("/tmp/3#%.gif"), QUrl::fromEncoded("file:///tmp/caf%E9.jpg")});
    EXPECT_EQ(SendDrop(panel->viewport(), &files, Qt::MoveAction | Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(panel->FileNames(),
              (TStrings{u"/tmp/1 a.jpg", u"/tmp/写真.png", u"/tmp/3#%.gif", u"/tmp/caf\xDCE9.jpg"}));
    EXPECT_EQ(drops, 1);
    QMimeData text;
    text.setText("hello");
    EXPECT_EQ(SendDrop(panel->viewport(), &text), Qt::IgnoreAction);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(panel->FileNames().size(), 4u);
}

TEST(DragCursor, InstalledAsMinus23AndDestroyed) {
    InstallDragCursor();
    ASSERT_TRUE(Screen().HasCursor(crDragCopy));
    const QCursor cursor = Screen().Cursor(crDragCopy);
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
    EXPECT_EQ(cursor.bitmap().size(), QSize(32, 32));
    // The hot spot is the top left corner, so that pixel has to be an opaque part of the drawing.
    EXPECT_EQ(DragCursorImage().pixel(0, 0), qRgba(0, 0, 0, 255));
    DestroyDragCursor();
    EXPECT_FALSE(Screen().HasCursor(crDragCopy));
}

}  // namespace
}  // namespace tarvelo
