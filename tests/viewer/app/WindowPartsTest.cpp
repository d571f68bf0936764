// The window's parts as a user meets them: the keys' table against the README, Esc only in full
// screen, every EXIF label whole in the program's look, settings kept as they change, and events
// that come between two steps of a folder's scan.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <map>

#include "viewer/WindowFixture.h"
#include "viewer/app/Look.h"
#include "viewer/app/WindowActions.h"

namespace tarvelo {
namespace {

QString Normal(const QString& keys) {
    return QKeySequence(keys, QKeySequence::PortableText).toString(QKeySequence::PortableText);
}

// The keys in backticks in the first column of the README's key table.
QSet<QString> ReadmeKeys() {
    QFile readme(TARVELO_SOURCE_DIR "/README.md");
    if (!readme.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(readme.readAll()).split('\n');
    QSet<QString> keys;
    bool inTable = false;
    for (const QString& line : lines) {
        if (line.startsWith("| keys |")) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (!line.startsWith('|')) break;
        const QString first = line.section('|', 1, 1);
        static const QRegularExpression quoted("`([^`]+)`");
        for (auto it = quoted.globalMatch(first); it.hasNext();) keys.insert(Normal(it.next().captured(1)));
    }
    return keys;
}

TEST(Actions, TheReadmesKeyTableNamesTheKeysOfTheActionsTable) {
    QSet<QString> table;
    for (const TActionRow& row : ActionTable())
        for (const QKeySequence& keys :
             QKeySequence::listFromString(QString::fromLatin1(row.keys), QKeySequence::PortableText)) {
            ASSERT_FALSE(keys.isEmpty()) << row.name << ": " << row.keys;
            table.insert(keys.toString(QKeySequence::PortableText));
        }
    const QSet<QString> readme = ReadmeKeys();
    ASSERT_FALSE(readme.isEmpty()) << "the README's key table was not found";
    EXPECT_EQ(readme - table, QSet<QString>{}) << "in the README, not in the table";
    EXPECT_EQ(table - readme, QSet<QString>{}) << "in the table, not in the README";
}

// A key stands in one row, or in two that are never live together (one in full screen only, the
// other only outside it).
TEST(Actions, NoKeyRunsTwoActions) {
    std::map<QString, std::vector<const TActionRow*>> seen;
    for (const TActionRow& row : ActionTable())
        for (const QKeySequence& keys :
             QKeySequence::listFromString(QString::fromLatin1(row.keys), QKeySequence::PortableText))
            seen[keys.toString(QKeySequence::PortableText)].push_back(&row);
    for (const auto& [keys, rows] : seen) {
        const bool apart =
            rows.size() == 2 &&
            ((rows[0]->scope == TActionScope::InFullScreen && rows[1]->scope == TActionScope::Browsing) ||
             (rows[0]->scope == TActionScope::Browsing && rows[1]->scope == TActionScope::InFullScreen));
        EXPECT_TRUE(rows.size() == 1 || apart)
            << keys.toStdString() << " runs " << rows[0]->name << " and " << rows[1]->name;
    }
}

TEST_F(Window, EscIsLiveOnlyInFullScreen) {
    SavePicture(desktop + "/p1.png", 40, 30);
    Open();
    QTest::keyClick(form->ExifTable, Qt::Key_Home);
    QTest::keyClick(form->ExifTable, Qt::Key_1);
    QTest::keyClick(form->ExifTable, Qt::Key_Escape);
    EXPECT_FALSE(form->FullScreen());
    EXPECT_FALSE(form->FitCheck->isChecked()) << "Esc outside full screen changes nothing";
    EXPECT_FALSE(form->Actions().Action(TWindowAction::LeaveFullScreen)->isEnabled());
    EXPECT_TRUE(form->Actions().Action(TWindowAction::ClearSelection)->isEnabled())
        << "Esc clears the selection";
    QTest::keyClick(form->ExifTable, Qt::Key_F11);
    ASSERT_TRUE(form->FullScreen());
    EXPECT_TRUE(form->Actions().Action(TWindowAction::LeaveFullScreen)->isEnabled());
    EXPECT_FALSE(form->Actions().Action(TWindowAction::ClearSelection)->isEnabled())
        << "Esc is full screen's";
    QTest::keyClick(form->PictureControl, Qt::Key_Escape);
    EXPECT_FALSE(form->FullScreen());
    EXPECT_FALSE(form->Actions().Action(TWindowAction::LeaveFullScreen)->isEnabled());
}

QString KeptOnDisk(const QString& home);

// Every action of a menu, its submenus' included.
QSet<QAction*> ActionsIn(const QWidget* menu) {
    QSet<QAction*> out;
    for (QAction* action : menu->actions()) {
        out.insert(action);
        if (action->menu()) out.unite(ActionsIn(action->menu()));
    }
    return out;
}

// The keys in sight: every row of the actions table stands in the menu bar and in a context
// menu, with its keys; the list's menu acts on the selection; F1 shows the table; the zoom bar
// names its keys; Ctrl+M hides the menu bar, and that is kept.
TEST_F(Window, TheMenusHoldEveryRowOfTheActionsTableWithItsKeys) {
    SavePicture(desktop + "/a.png", 40, 30);
    Open();
    const auto* bar = form->findChild<QMenuBar*>("MenuBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    const QSet<QAction*> inBar = ActionsIn(bar);
    const QSet<QAction*> inContext =
        ActionsIn(form->Menus().PictureMenu()) + ActionsIn(form->Menus().ExifMenu());
    for (const TActionRow& row : ActionTable()) {
        QAction* action = form->Actions().Action(row.action);
        EXPECT_TRUE(inBar.contains(action)) << row.name << " has no entry in the menu bar";
        EXPECT_TRUE(inContext.contains(action)) << row.name << " has no entry in a context menu";
        EXPECT_FALSE(action->shortcut().isEmpty()) << row.name << ": its entry shows no key";
        EXPECT_EQ(action->text(), Label(row));
    }
    // The list's menu: acting on the selection above its orders.
    ShowAndWait(*form, desktop + "/a.png");
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            form->ThumbnailScroll->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form->ThumbnailScroll->widget(), &click);
    auto* listMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(listMenu, nullptr);
    const QSet<QAction*> inList = ActionsIn(listMenu);
    for (const TWindowAction action : {TWindowAction::Rate3, TWindowAction::Trash, TWindowAction::SelectAll})
        EXPECT_TRUE(inList.contains(form->Actions().Action(action)));
    listMenu->close();

    QTest::keyClick(form->ExifTable, Qt::Key_F1);
    ASSERT_NE(form->Menus().KeyTable(), nullptr);
    EXPECT_TRUE(form->Menus().KeyTable()->isVisible());
    const auto* rows = form->Menus().KeyTable()->findChild<QTableWidget*>("KeyTableRows");
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->rowCount(), static_cast<int>(ActionTable().size()));
    EXPECT_EQ(rows->item(0, 0)->text(), KeysText(ActionTable().front()));
    form->Menus().KeyTable()->hide();

    EXPECT_TRUE(form->FitCheck->toolTip().contains("0")) << form->FitCheck->toolTip().toStdString();
    EXPECT_FALSE(form->ActualSizeButton->toolTip().isEmpty());
    EXPECT_FALSE(form->ZoomSlider->toolTip().isEmpty());

    QTest::keyClick(form->ExifTable, Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(WaitFor([&] { return KeptOnDisk(home).contains("menuBar=false"); }));
    form = std::make_unique<TForm1>();
    form->show();
    EXPECT_FALSE(form->findChild<QMenuBar*>("MenuBar")->isVisible()) << "kept across starts";
    // Full screen hides it and gives it back as it was.
    SettleScan(*form);
    QTest::keyClick(form->ExifTable, Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(form->findChild<QMenuBar*>("MenuBar")->isVisible());
    QTest::keyClick(form->ExifTable, Qt::Key_F11);
    ASSERT_TRUE(form->FullScreen());
    EXPECT_FALSE(form->findChild<QMenuBar*>("MenuBar")->isVisible());
    QTest::keyClick(form->PictureControl, Qt::Key_Escape);
    EXPECT_TRUE(form->findChild<QMenuBar*>("MenuBar")->isVisible());
}

TEST_F(Window, EveryExifLabelShowsWholeInTheProgramsLook) {
    ApplyLook(*qApp);
    SavePicture(desktop + "/a.jpg", 40, 30);
    Open();
    ShowAndWait(*form, desktop + "/a.jpg");
    QApplication::processEvents();
    ASSERT_EQ(form->ExifTable->rowCount(), 29);
    const QAbstractItemView* list = form->ExifTable;
    EXPECT_GE(form->ExifTable->columnWidth(0), list->sizeHintForColumn(0))
        << "the longest label fits its column";
    EXPECT_GE(form->ExifTable->columnWidth(1), 150) << "and a maker's name beside it, at the first size";
}

// The settings file as it is on disk now (not as this process holds it).
QString KeptOnDisk(const QString& home) {
    QFile file(home + "/.config/tarvelo/tarvelo.conf");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST_F(Window, ChangesAreWrittenAsTheyHappenNotOnlyWhenTheWindowCloses) {
    QDir().mkpath(desktop + "/kept");
    Open();
    form->FitCheck->setChecked(false);
    form->ZoomSlider->setValue(150);
    form->SelectFolder(desktop + "/kept");
    SettleScan(*form);
    EXPECT_TRUE(WaitFor([&] {
        const QString kept = KeptOnDisk(home);
        return kept.contains("zoom=150") && kept.contains("auto=false") &&
               kept.contains("folder=" + desktop + "/kept");
    })) << KeptOnDisk(home).toStdString();
    // A burst of changes is written once it has settled, with the last value.
    for (int zoom = 200; zoom <= 400; zoom += 5) form->ZoomSlider->setValue(zoom);
    EXPECT_TRUE(WaitFor([&] { return KeptOnDisk(home).contains("zoom=400"); }));
}

// A folder whose thumbnails take a while each, so that its scan is many steps.
class SlowScan : public Window {
  protected:
    static constexpr int kCount = 12;
    void SetUp() override {
        Window::SetUp();
        for (int i = 0; i < kCount; ++i)
            SavePicture(QString("%1/p%2.png").arg(desktop).arg(i, 2, 10, QChar('0')), 20, 20);
        QDir().mkpath(desktop + "/other");
        SavePicture(desktop + "/other/x.png", 30, 20);
        form = std::make_unique<TForm1>();
        // Each picture a little later than the one before (p00 30 ms, p01 70 ms, ...), so that
        // they are placed one step at a time however many workers make them at once.
        form->SetThumbnailMaker([](const QString& path, qreal) {
            const int index = QFileInfo(path).completeBaseName().mid(1).toInt();
            QThread::msleep(30 + 40 * static_cast<unsigned long>(std::max(0, index)));
            return Made(Qt::darkCyan);
        });
    }
    // Runs the window until `done` or ten seconds.
    static bool RunUntil(const bool& done) {
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        return done;
    }
};

// A drop, then the window's destruction, each coming between two steps of the scan: each runs from
// the event loop, not inside a step that would go on afterwards with what it changed.
TEST_F(SlowScan, ADropAndTheWindowsEndBetweenTwoStepsRunOutsideTheScan) {
    int placed = 0;
    bool dropped = false, destroyed = false;
    QObject::connect(form.get(), &TForm1::ThumbnailPlaced, [&] {
        ++placed;
        if (placed == 2)
            QTimer::singleShot(0, [&] {
                ASSERT_EQ(form->Scan().Phase(), TScanPhase::Running) << "between two steps";
                form->MyShowPicture(desktop + "/other/x.png");
                dropped = true;
            });
        if (placed == 4)
            QTimer::singleShot(0, [&] {
                ASSERT_EQ(form->Scan().Phase(), TScanPhase::Running) << "between two steps";
                EXPECT_EQ(form->Picture().Current(), desktop + "/other/x.png") << "shown, or on its way";
                form.reset();
                destroyed = true;
            });
    });
    form->show();
    ASSERT_TRUE(RunUntil(destroyed));
    EXPECT_TRUE(dropped);
    EXPECT_LT(placed, kCount) << "nothing was placed after the window's end";
    // What the workers still had in hand ends unseen.
    QTest::qWait(200);
}

TEST_F(SlowScan, AFolderChangeBetweenTwoStepsStopsTheScanAndListsTheNewFolder) {
    int placed = 0;
    bool chose = false;
    QObject::connect(form.get(), &TForm1::ThumbnailPlaced, [&] {
        if (++placed != 2) return;
        QTimer::singleShot(0, [&] {
            form->SelectFolder(desktop + "/other");
            form->ListFolderAgain();
            EXPECT_EQ(form->Scan().Phase(), TScanPhase::StopRequested);
            chose = true;
        });
    });
    form->show();
    ASSERT_TRUE(RunUntil(chose));
    SettleScan(*form);
    EXPECT_EQ(ThumbnailNames(), QStringList{"x.png"});
    EXPECT_EQ(form->ListedFolder(), desktop + "/other");
}

// A touchpad's gestures on the picture, as the platform delivers them: a pinch zooms about the
// fingers, a smart zoom goes between the fit and 100 %, a swipe (or two fingers moved sideways over
// a fitted picture) shows the next or previous picture.
TEST_F(Window, PinchSmartZoomAndSwipeDoWhatTheySay) {
    SavePicture(desktop + "/a.png", 1600, 1200);
    SavePicture(desktop + "/b.png", 1600, 1200);
    SavePicture(desktop + "/c.png", 1600, 1200);
    Open();
    form->resize(900, 600);
    Press(*form, form->ExifTable, Qt::Key_Home);
    ASSERT_TRUE(form->Picture().Shown().endsWith("a.png"));
    QWidget* viewport = form->DropPanel->viewport();
    const auto gesture = [&](Qt::NativeGestureType type, qreal value, QPoint at) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  viewport->mapToGlobal(at), value, QPointF());
        QApplication::sendEvent(viewport, &event);
    };
    // A pinch from the fit: the fitted zoom times the fingers' scale, the point under them kept.
    const int fitted = qRound(form->PictureControl->DestRect().width() * 100.0 / 1600);
    const QPoint at(200, 150);
    gesture(Qt::BeginNativeGesture, 0, at);
    gesture(Qt::ZoomNativeGesture, 0.5, at);
    EXPECT_FALSE(form->FitCheck->isChecked());
    EXPECT_EQ(form->ZoomSlider->value(), qRound(fitted * 1.5));
    // Small steps add up.
    const int before = form->ZoomSlider->value();
    for (int i = 0; i < 10; ++i) gesture(Qt::ZoomNativeGesture, 0.002, at);
    EXPECT_GT(form->ZoomSlider->value(), before);
    gesture(Qt::EndNativeGesture, 0, at);
    // Smart zoom: back to the fit, then 100 %, then the fit.
    gesture(Qt::SmartZoomNativeGesture, 1, at);
    EXPECT_TRUE(form->FitCheck->isChecked());
    gesture(Qt::SmartZoomNativeGesture, 1, at);
    EXPECT_FALSE(form->FitCheck->isChecked());
    EXPECT_EQ(form->ZoomSlider->value(), 100);
    gesture(Qt::SmartZoomNativeGesture, 1, at);
    ASSERT_TRUE(form->FitCheck->isChecked());
    // Swipes: to the left the next picture, to the right the previous.
    gesture(Qt::SwipeNativeGesture, 180, at);
    SettleShown(*form);
    EXPECT_TRUE(form->Picture().Shown().endsWith("b.png")) << form->Picture().Shown().toStdString();
    gesture(Qt::SwipeNativeGesture, 0, at);
    SettleShown(*form);
    EXPECT_TRUE(form->Picture().Shown().endsWith("a.png"));
    // Two fingers moved sideways over the fitted picture: one picture a movement.
    const auto scroll = [&](int dx, Qt::ScrollPhase phase) {
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(dx, 0), QPoint(dx, 0), Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QApplication::sendEvent(viewport, &event);
    };
    scroll(0, Qt::ScrollBegin);
    for (int i = 0; i < 10; ++i) scroll(-30, Qt::ScrollUpdate);
    scroll(0, Qt::ScrollEnd);
    SettleShown(*form);
    EXPECT_TRUE(form->Picture().Shown().endsWith("b.png")) << "one picture, however far the fingers went";
}

}  // namespace
}  // namespace tarvelo
