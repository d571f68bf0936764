// The main window on the offscreen platform: the scan, the thumbnails, showing pictures, the zoom
// and the EXIF pane, with pictures made here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "exif/ExifInfo.h"
#include "ole/QtDragDropService.h"
#include "support/ScriptedDragDropService.h"
#include "support/TestFiles.h"
#include "viewer/Unit1.h"
#include "viewer/WindowFixture.h"

namespace tarvelo {
namespace {

TEST_F(Window, StartListsTheDesktopTwoPerRowInNameOrderClosingUpOverDamagedFiles) {
    SavePicture(desktop + "/b.png", 300, 100);
    SavePicture(desktop + "/C.bmp", 50, 50);
    SavePicture(desktop + "/a.jpg", 100, 300);
    test::WriteFile((desktop + "/A0-damaged.jpg").toStdString(), test::FromString("\xFF\xD8 not a picture"));
    SavePicture(desktop + "/notes.txt.png.psd", 10, 10, "PNG");
    SavePicture(desktop + "/.hidden.jpg", 10, 10);
    SavePicture(desktop + "/sub/inner.jpg", 10, 10);
    Open();
    EXPECT_EQ(ThumbnailNames(), (QStringList{"a.jpg", "b.png", "C.bmp"})) << "names keep their case";
    const auto thumbs = form->Thumbnails();
    ASSERT_EQ(thumbs.size(), 3u);
    EXPECT_EQ(thumbs[0]->geometry(), QRect(10, 10, 100, 100));
    EXPECT_EQ(thumbs[1]->geometry(), QRect(130, 10, 100, 100));
    EXPECT_EQ(thumbs[2]->geometry(), QRect(10, 130, 100, 100));
    EXPECT_EQ(thumbs[0]->PictureSize(), QSize(33, 100)) << "held reduced";
    EXPECT_EQ(thumbs[1]->PictureSize(), QSize(100, 33)) << "a PNG larger than the cell too";
    EXPECT_EQ(thumbs[0]->toolTip(), desktop + "/a.jpg");
    EXPECT_EQ(QString::fromStdU16String(thumbs[0]->FileName()), desktop + "/a.jpg");
}

TEST_F(Window, ShowingPicturesZoomAndTheSameFileRule) {
    SavePicture(desktop + "/p.jpg", 640, 480);
    SavePicture(desktop + "/small.jpg", 333, 250);
    Open();
    ShowAndWait(*form, desktop + "/p.jpg");
    EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), desktop + "/p.jpg");
    EXPECT_EQ(form->PictureControl->PictureSize(), QSize(640, 480));
    EXPECT_EQ(form->PictureControl->size(), form->DropPanel->viewport()->size())
        << "Auto: fitted to the pane";
    form->ZoomSlider->setValue(150);
    EXPECT_EQ(form->ZoomPercent->text(), "150%");
    EXPECT_EQ(form->PictureControl->size(), form->DropPanel->viewport()->size()) << "still fitted";
    form->FitCheck->setChecked(false);
    EXPECT_EQ(form->PictureControl->size(), QSize(960, 720));
    form->ZoomSlider->setValue(5);
    ShowAndWait(*form, desktop + "/small.jpg");
    EXPECT_EQ(form->PictureControl->size(), QSize(16, 12));
    form->B_100PercentClick();
    EXPECT_EQ(form->PictureControl->size(), QSize(333, 250));
    EXPECT_EQ(form->ZoomPercent->text(), "100%");
    form->FitCheck->setChecked(true);
    EXPECT_EQ(form->ZoomSlider->value(), 100);
    // The same file is not shown again; a file with another case is another file here.
    form->ResetExifPanel();
    ShowAndWait(*form, desktop + "/small.jpg");
    EXPECT_EQ(form->ExifTable->item(0, 1)->text(), "") << "nothing ran";
    for (const QString& ignored : {desktop + "/p.tif", desktop + "/missing.jpg", desktop + "/p"}) {
        ShowAndWait(*form, ignored);
        EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), desktop + "/small.jpg");
    }
}

TEST_F(Window, DropsShowTheFirstFileAndIgnoreOthers) {
    SavePicture(desktop + "/one.png", 20, 20);
    SavePicture(desktop + "/two.png", 20, 20);
    test::WriteFile((desktop + "/text.txt").toStdString(), test::FromString("hello"));
    Open();
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        QWidget* window = form->DropPanel->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
        SettleShown(*form);
    };
    drop({QUrl::fromLocalFile(desktop + "/two.png"), QUrl::fromLocalFile(desktop + "/one.png"),
          QUrl::fromLocalFile(desktop + "/text.txt")});
    EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), desktop + "/two.png");
    drop({QUrl::fromLocalFile(desktop + "/text.txt")});
    drop({QUrl::fromLocalFile(desktop + "/sub")});
    EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), desktop + "/two.png");
    EXPECT_EQ(form->Thumbnails().size(), 2u) << "a drop changes neither the tree nor the list";
}

TEST_F(Window, TheExifPaneAndTheMapButton) {
    // One picture with GPS, one without, one that fails to load.
    TMemoryStream picture;
    SavePicture(desktop + "/gps.jpg", 64, 48);
    SavePicture(desktop + "/plain.jpg", 64, 48);
    test::WriteFile((desktop + "/broken.jpg").toStdString(), test::FromString("\xFF\xD8\xFF\xE0 broken"));
    {
        TExifInfo info;
        info.SetMake(u"NIKON");
        TEntryItem& ref = info.Entrys().AddTag(0x0001);
        ref.SetIFD(eiGPS);
        ref.SetStringData(u"N");
        TEntryItem& lat = info.Entrys().AddTag(0x0002);
        lat.SetIFD(eiGPS);
        for (auto [n, d] : {std::pair{35, 1}, {39, 1}, {309, 10}})
            lat.AddData(MakeRational(n, d), ftRational);
        TEntryItem& lon = info.Entrys().AddTag(0x0004);
        lon.SetIFD(eiGPS);
        for (auto [n, d] : {std::pair{139, 1}, {44, 1}, {4356, 100}})
            lon.AddData(MakeRational(n, d), ftRational);
        ASSERT_TRUE(info.WriteExif((desktop + "/gps.jpg").toStdString(), false));
    }
    Open();
    EXPECT_EQ(form->ExifTable->rowCount(), 0) << "no rows until a picture is shown";
    EXPECT_FALSE(form->MapButton->isEnabled());
    ShowAndWait(*form, desktop + "/gps.jpg");
    ASSERT_EQ(form->ExifTable->rowCount(), 29);
    EXPECT_EQ(form->ExifTable->item(0, 0)->text(), QString::fromUtf8("メーカー"));
    EXPECT_EQ(form->ExifTable->item(0, 1)->text(), "NIKON");
    EXPECT_EQ(form->ExifTable->item(27, 1)->text(), " 35.65858333");
    EXPECT_TRUE(form->MapButton->isEnabled());
    EXPECT_TRUE(
        form->MapButton->property("address").toString().endsWith("/maps?q=35.65858333,139.74543333&hl=ja"));
    EXPECT_TRUE(form->MapButton->toolTip().isEmpty()) << "the address is never shown";
    // A picture that fails to load changes nothing.
    ShowAndWait(*form, desktop + "/broken.jpg");
    EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), desktop + "/gps.jpg");
    EXPECT_EQ(form->ExifTable->item(0, 1)->text(), "NIKON");
    EXPECT_TRUE(form->MapButton->isEnabled());
    // A picture without EXIF: empty rows, the button disabled and its address gone.
    ShowAndWait(*form, desktop + "/plain.jpg");
    EXPECT_EQ(form->ExifTable->item(0, 1)->text(), "");
    EXPECT_FALSE(form->MapButton->isEnabled());
    EXPECT_TRUE(form->MapButton->property("address").toString().isEmpty());
    // The labels are never cut off; the values take the rest.
    const QAbstractItemView* list = form->ExifTable;
    EXPECT_GE(form->ExifTable->columnWidth(0), list->sizeHintForColumn(0)) << "as wide as the longest label";
    EXPECT_EQ(form->ExifTable->columnWidth(1),
              form->ExifTable->viewport()->width() - form->ExifTable->columnWidth(0))
        << "the values take the rest";
}

TEST_F(Window, ChoosingAnotherFolderDuringAScanRestartsItForTheLastChoice) {
    for (int i = 0; i < 30; ++i)
        SavePicture(QString("%1/p%2.png").arg(desktop).arg(i, 2, 10, QChar('0')), 400, 300);
    QDir().mkpath(desktop + "/other");
    SavePicture(desktop + "/other/x.png", 20, 20);
    form = std::make_unique<TForm1>();
    // Fires while the desktop's scan pumps events after an entry: a nested choice.
    bool chose = false;
    QTimer::singleShot(60, form.get(), [&] {
        ASSERT_EQ(form->Scan().Phase(), TScanPhase::Running) << "the scan is running";
        form->SelectFolder(desktop + "/other");
        form->ListFolderAgain();
        EXPECT_EQ(form->Scan().Phase(), TScanPhase::StopRequested);
        chose = true;
    });
    form->show();
    QElapsedTimer t;
    t.start();
    while (!chose && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    SettleScan(*form);
    EXPECT_EQ(ThumbnailNames(), QStringList{"x.png"});
}

TEST_F(Window, ClosingDuringAScanStopsItAfterTheCurrentEntry) {
    for (int i = 0; i < 30; ++i)
        SavePicture(QString("%1/p%2.png").arg(desktop).arg(i, 2, 10, QChar('0')), 400, 300);
    form = std::make_unique<TForm1>();
    // Each thumbnail a little later than the one before, so that the scan is many steps however
    // many workers make them at once.
    form->SetThumbnailMaker([](const QString& path, qreal) {
        QThread::msleep(10 +
                        20 * static_cast<unsigned long>(QFileInfo(path).completeBaseName().mid(1).toInt()));
        return Made(Qt::darkCyan);
    });
    int placed = 0;
    bool closed = false;
    // After the third thumbnail, a close comes from the event loop the scan turns.
    QObject::connect(form.get(), &TForm1::ThumbnailPlaced, [&] {
        if (++placed != 3) return;
        QTimer::singleShot(0, form.get(), [&] {
            ASSERT_EQ(form->Scan().Phase(), TScanPhase::Running) << "the scan is running";
            form->close();
            closed = true;
        });
    });
    form->show();
    QElapsedTimer t;
    t.start();
    while (!closed && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    // The close returned into the scan, which has ended since.
    ASSERT_TRUE(closed);
    EXPECT_EQ(form->Scan().Phase(), TScanPhase::Idle);
    EXPECT_GT(placed, 0);
    EXPECT_LT(placed, 30) << "the scan stopped at the close";
    // Listed, not controls: those exist only near the view, and a slow run places more than fit.
    EXPECT_EQ(form->ThumbnailList().Count(), placed) << "every placed thumbnail is counted";
}

TEST_F(Window, AScanThatStartsDuringAThumbnailsDragNeverFreesTheDragSource) {
    SavePicture(desktop + "/a.png", 40, 30);
    SavePicture(desktop + "/b.png", 40, 30);
    QDir().mkpath(desktop + "/other");
    SavePicture(desktop + "/other/x.png", 20, 20);
    Open();
    ASSERT_EQ(ThumbnailNames(), (QStringList{"a.png", "b.png"}));
    QPointer<TDDImage> dragged = form->Thumbnails().front();
    // The drag loop runs a folder change (as the delayed change or the scan's timer would),
    // then the button is released over nothing.
    ScriptedDragDropService scripted;
    SetDragDropService(&scripted);
    bool scanned = false;
    scripted.Script({{nullptr,
                      MK_LBUTTON,
                      false,
                      {},
                      [&] {
                          form->SelectFolder(desktop + "/other");
                          form->ListFolderAgain();
                          scanned = true;
                      }},
                     {nullptr, 0}});
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), dragged->mapToGlobal(QPointF(10, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dragged, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 10), dragged->mapToGlobal(QPointF(30, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dragged, &move);
    SetDragDropService(&service);
    EXPECT_EQ(scripted.dragsRun, 1);
    EXPECT_TRUE(scanned);
    ASSERT_FALSE(dragged.isNull()) << "alive until the drag has ended";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dragged.isNull()) << "deleted once the drag has ended";
    // The new folder's scan runs on from the event loop.
    SettleScan(*form);
    EXPECT_EQ(ThumbnailNames(), QStringList{"x.png"}) << "the new folder's list, without the dragged one";
}

TEST_F(Window, StartingWithAFileListsItsFolderAndShowsIt) {
    // A folder outside the desktop's tree: reached through "コンピューター".
    test::TempDir elsewhere;
    const QString folder = QString::fromStdString(elsewhere.Path());
    SavePicture(folder + "/one.png", 40, 30);
    SavePicture(folder + "/two.png", 40, 30);
    SavePicture(desktop + "/desk.png", 40, 30);
    form = std::make_unique<TForm1>();
    ASSERT_TRUE(form->OpenPath(folder + "/two.png"));
    form->show();
    SettleScan(*form);
    SettleShown(*form);
    EXPECT_EQ(form->SelectedFolderPath(), folder);
    EXPECT_EQ(ThumbnailNames(), (QStringList{"one.png", "two.png"}));
    EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), folder + "/two.png");
    EXPECT_EQ(form->ExifTable->rowCount(), 29);
    // A folder alone is listed; what does not exist changes nothing.
    ASSERT_TRUE(form->OpenPath(desktop));
    SettleScan(*form);
    EXPECT_EQ(ThumbnailNames(), QStringList{"desk.png"});
    EXPECT_FALSE(form->OpenPath(folder + "/missing.png"));
    SettleScan(*form);
    EXPECT_EQ(ThumbnailNames(), QStringList{"desk.png"});
    EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), folder + "/two.png");
}

TEST_F(Window, TheListGoesToThePictureItWasStartedWithAndToADroppedOne) {
    for (int i = 0; i < 60; ++i)
        SavePicture(QString("%1/p%2.png").arg(desktop).arg(i, 2, 10, QChar('0')), 20, 20);
    form = std::make_unique<TForm1>();
    ASSERT_TRUE(form->OpenPath(desktop + "/p50.png"));
    form->show();
    SettleScan(*form);
    ASSERT_EQ(form->ThumbnailList().Count(), 60);
    // Thumbnail n is a control wholly inside the list's view, framed by the mark.
    auto markedInView = [&](int n) {
        const TDDImage* control = form->ThumbnailList().Control(n);
        if (!control) return false;
        QWidget* view = form->ThumbnailScroll->viewport();
        const QRect inView(control->mapTo(view, QPoint(0, 0)), control->size());
        return view->rect().contains(inView) && form->ShownMark()->isVisible() &&
               form->ShownMark()->geometry().contains(control->geometry());
    };
    EXPECT_TRUE(markedInView(50)) << "scrolled to " << form->ThumbnailScroll->verticalScrollBar()->value();
    // A listed picture dropped on the pane, far up the list.
    ShowAndWait(*form, desktop + "/p03.png");
    EXPECT_TRUE(markedInView(3)) << "scrolled to " << form->ThumbnailScroll->verticalScrollBar()->value();
}

TEST_F(Window, TheKeysMoveThroughTheListedPicturesAndZoom) {
    for (int i = 1; i <= 5; ++i) SavePicture(QString("%1/p%2.png").arg(desktop).arg(i), 40, 30);
    Open();
    auto shown = [&] {
        return QFileInfo(QString::fromStdU16String(form->PictureControl->FileName())).fileName();
    };
    QWidget* elsewhere = form->ExifTable;  // the keys work wherever the focus is
    Press(*form, elsewhere, Qt::Key_Right);
    EXPECT_EQ(shown(), "p1.png") << "nothing shown yet: the first";
    for (int i = 0; i < 3; ++i) Press(*form, elsewhere, Qt::Key_Right);
    EXPECT_EQ(shown(), "p4.png");
    Press(*form, elsewhere, Qt::Key_Left);
    EXPECT_EQ(shown(), "p3.png");
    Press(*form, elsewhere, Qt::Key_Space);
    Press(*form, elsewhere, Qt::Key_PageDown);
    EXPECT_EQ(shown(), "p5.png");
    Press(*form, elsewhere, Qt::Key_Right);
    EXPECT_EQ(shown(), "p5.png") << "the last stays the last";
    Press(*form, elsewhere, Qt::Key_Backspace);
    Press(*form, elsewhere, Qt::Key_PageUp);
    EXPECT_EQ(shown(), "p3.png");
    Press(*form, elsewhere, Qt::Key_Home);
    EXPECT_EQ(shown(), "p1.png");
    Press(*form, elsewhere, Qt::Key_End);
    EXPECT_EQ(shown(), "p5.png");
    // In the tree the arrows keep moving through folders.
    Press(*form, form->FolderTreeView, Qt::Key_Left);
    EXPECT_EQ(shown(), "p5.png");
    // Zoom: + and - step the bar ("Auto" off), 1 is 100 %, 0 and * turn "Auto" on.
    Press(*form, elsewhere, Qt::Key_Plus);
    EXPECT_FALSE(form->FitCheck->isChecked());
    EXPECT_EQ(form->ZoomSlider->value(), 125);
    Press(*form, elsewhere, Qt::Key_Minus);
    Press(*form, elsewhere, Qt::Key_Minus);
    EXPECT_EQ(form->ZoomSlider->value(), 75);
    Press(*form, elsewhere, Qt::Key_0);
    EXPECT_TRUE(form->FitCheck->isChecked());
    Press(*form, elsewhere, Qt::Key_1);
    EXPECT_FALSE(form->FitCheck->isChecked());
    EXPECT_EQ(form->ZoomSlider->value(), 100);
    Press(*form, elsewhere, Qt::Key_Asterisk);
    EXPECT_TRUE(form->FitCheck->isChecked());
    // F5 lists the folder again.
    SavePicture(desktop + "/p6.png", 40, 30);
    Press(*form, elsewhere, Qt::Key_F5);
    SettleScan(*form);
    EXPECT_EQ(ThumbnailNames().size(), 6);
}

TEST_F(Window, GeometryPanesZoomAndFolderAreKeptBetweenRuns) {
    QDir().mkpath(desktop + "/kept");
    SavePicture(desktop + "/kept/k.png", 40, 30);
    Open();
    form->setGeometry(40, 30, 700, 450);
    form->ColumnSplitter->setSizes({200, 300, 200});
    form->FitCheck->setChecked(false);
    form->ZoomSlider->setValue(150);
    form->SelectFolder(desktop + "/kept");
    SettleScan(*form);
    const QList<int> columns = form->ColumnSplitter->sizes();
    form->close();
    ASSERT_TRUE(QFileInfo(home + "/.config/tarvelo/tarvelo.conf").isFile()) << "under the XDG config folder";
    form = std::make_unique<TForm1>();
    form->show();
    SettleScan(*form);
    EXPECT_EQ(form->geometry(), QRect(40, 30, 700, 450));
    EXPECT_EQ(form->ColumnSplitter->sizes(), columns);
    EXPECT_FALSE(form->FitCheck->isChecked());
    EXPECT_EQ(form->ZoomSlider->value(), 150);
    EXPECT_EQ(form->SelectedFolderPath(), desktop + "/kept");
    EXPECT_EQ(ThumbnailNames(), QStringList{"k.png"});
    form.reset();
    // A place off every screen (a screen since taken away) is not used.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo");
    settings.setValue("window/rect", QRect(20000, 20000, 700, 450));
    settings.sync();
    form = std::make_unique<TForm1>();
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(form->geometry());
    EXPECT_TRUE(onScreen) << form->geometry().x() << "," << form->geometry().y();
}

TEST_F(Window, FullScreenShowsThePictureAloneWithTheSameKeys) {
    for (int i = 1; i <= 3; ++i) SavePicture(QString("%1/p%2.png").arg(desktop).arg(i), 40, 30);
    Open();
    Press(*form, form->ExifTable, Qt::Key_Home);
    Press(*form, form->ExifTable, Qt::Key_1);  // 100 %: full screen fits, and gives it back after
    ASSERT_FALSE(form->FitCheck->isChecked());
    Press(*form, form->ExifTable, Qt::Key_F11);
    EXPECT_TRUE(form->FullScreen());
    EXPECT_TRUE(form->FitCheck->isChecked()) << "fitted";
    EXPECT_TRUE(form->PictureControl->Center());
    for (QWidget* hidden : {form->FolderColumn, form->ExifColumn, form->ZoomBar})
        EXPECT_TRUE(hidden->isHidden());
    Press(*form, form->PictureControl, Qt::Key_Right);
    EXPECT_EQ(QFileInfo(QString::fromStdU16String(form->PictureControl->FileName())).fileName(), "p2.png");
    Press(*form, form->PictureControl, Qt::Key_Escape);
    EXPECT_FALSE(form->FullScreen());
    EXPECT_FALSE(form->FitCheck->isChecked()) << "the zoom as it was";
    EXPECT_FALSE(form->PictureControl->Center());
    for (QWidget* shown : {form->FolderColumn, form->ExifColumn, form->ZoomBar})
        EXPECT_FALSE(shown->isHidden());
    // A double click on the picture toggles it too.
    QTest::mouseDClick(form->PictureControl, Qt::LeftButton);
    EXPECT_TRUE(form->FullScreen());
    QTest::mouseDClick(form->PictureControl, Qt::LeftButton);
    EXPECT_FALSE(form->FullScreen());
}

// Gives a file the modification time `modified`.
void SetModified(const QString& path, const QDateTime& modified) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Puts a file in place the way programs that save do: written under another name, then renamed.
void ReplaceByRename(const QString& path, int w, int h, const QDateTime& modified) {
    const QString temporary = path + ".part";
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(temporary, QFileInfo(path).suffix().toLatin1().constData()));
    SetModified(temporary, modified);
    ASSERT_EQ(::rename(temporary.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
}

TEST_F(Window, TheListFollowsTheFolderAsItChangesWithoutListingItAgain) {
    for (const char* name : {"p1.png", "p3.png", "p5.png"}) SavePicture(desktop + "/" + name, 40, 30);
    Open();
    Press(*form, form->ExifTable, Qt::Key_Right);
    Press(*form, form->ExifTable, Qt::Key_Right);
    ASSERT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), desktop + "/p3.png");
    const std::vector<TDDImage*> before = form->Thumbnails();
    const QPointer<TDDImage> p3 = before[1];
    auto placesInOrder = [&] {
        const std::vector<TDDImage*> thumbs = form->Thumbnails();
        for (size_t i = 0; i < thumbs.size(); ++i) {
            const TSize place = ThumbnailPlace(static_cast<int>(i), 0);
            if (thumbs[i]->pos() != QPoint(place.width, place.height)) return false;
        }
        return true;
    };
    auto markedIs = [&](const QString& name) {
        for (TDDImage* t : form->Thumbnails())
            if (QFileInfo(t->toolTip()).fileName() == name)
                return form->ShownMark()->isVisible() &&
                       form->ShownMark()->geometry().contains(t->geometry()) &&
                       form->ShownMark()->geometry() != t->geometry();
        return false;
    };
    EXPECT_TRUE(markedIs("p3.png")) << "the shown picture is marked";

    // Added: each in its place in the list's order.
    SavePicture(desktop + "/p4.png", 40, 30);
    SavePicture(desktop + "/p2.png", 40, 30);
    test::WriteFile((desktop + "/notes.txt").toStdString(), test::FromString("not a picture"));
    ASSERT_TRUE(WaitFor([&] { return ThumbnailNames().size() == 5; }))
        << ThumbnailNames().join(",").toStdString();
    EXPECT_EQ(ThumbnailNames(), (QStringList{"p1.png", "p2.png", "p3.png", "p4.png", "p5.png"}));
    EXPECT_TRUE(placesInOrder());
    EXPECT_EQ(form->Thumbnails()[2], p3.data()) << "the list was not made again";
    EXPECT_EQ(form->Scan().Phase(), TScanPhase::Idle);
    EXPECT_TRUE(markedIs("p3.png")) << "the mark moves with its thumbnail";

    // Removed and renamed.
    ASSERT_TRUE(QFile::remove(desktop + "/p1.png"));
    ASSERT_TRUE(QFile::rename(desktop + "/p5.png", desktop + "/p0.png"));
    ASSERT_TRUE(WaitFor([&] {
        return ThumbnailNames() == QStringList{"p0.png", "p2.png", "p3.png", "p4.png"};
    })) << ThumbnailNames().join(",").toStdString();
    EXPECT_TRUE(placesInOrder());
    EXPECT_EQ(form->Thumbnails()[2], p3.data());
    EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), desktop + "/p3.png")
        << "still shown";

    // A file still being written when it is first seen is listed once it is whole; a damaged one
    // leaves no gap.
    test::WriteFile((desktop + "/p6.png").toStdString(), {});
    test::WriteFile((desktop + "/p7.png").toStdString(), test::FromString("damaged"));
    QApplication::processEvents(QEventLoop::AllEvents, 400);
    QTest::qWait(400);
    EXPECT_EQ(ThumbnailNames().size(), 4);
    SavePicture(desktop + "/p6.png", 40, 30);
    ASSERT_TRUE(WaitFor([&] { return ThumbnailNames().size() == 5; }));
    EXPECT_EQ(ThumbnailNames(), (QStringList{"p0.png", "p2.png", "p3.png", "p4.png", "p6.png"}));
    EXPECT_TRUE(placesInOrder());

    // Another folder is watched instead.
    form->SelectFolder(desktop + "/sub");
    ASSERT_TRUE(WaitFor([&] { return form->ListedFolder() == desktop + "/sub"; }));
    SettleScan(*form);
    SavePicture(desktop + "/p8.png", 40, 30);
    SavePicture(desktop + "/sub/s.png", 40, 30);
    ASSERT_TRUE(WaitFor([&] { return ThumbnailNames().size() == 1; }));
    QTest::qWait(300);
    EXPECT_EQ(ThumbnailNames(), QStringList{"s.png"});
    EXPECT_FALSE(form->ShownMark()->isVisible()) << "the shown picture is not in this list";
}

TEST_F(Window, TheShownFileIsReadAgainWhenItIsReplaced) {
    SavePicture(desktop + "/edited.jpg", 40, 30);
    Open();
    ShowAndWait(*form, desktop + "/edited.jpg");
    ASSERT_EQ(form->PictureControl->PictureSize(), QSize(40, 30));
    ASSERT_EQ(form->ExifTable->item(0, 1)->text(), "");
    // An editor saves it: another picture, with a maker, under the same name.
    const QDateTime later = QFileInfo(desktop + "/edited.jpg").lastModified().addSecs(5);
    ReplaceByRename(desktop + "/edited.jpg", 80, 60, later.addSecs(-1));
    {
        TExifInfo info;
        info.SetMake(u"EDITOR");
        ASSERT_TRUE(info.WriteExif((desktop + "/edited.jpg").toStdString(), false));
    }
    SetModified(desktop + "/edited.jpg", later);
    ASSERT_TRUE(WaitFor([&] { return form->PictureControl->PictureSize() == QSize(80, 60); }));
    ASSERT_TRUE(WaitFor([&] { return form->ExifTable->item(0, 1)->text() == "EDITOR"; }));
    // Its thumbnail is made again as well.
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<TDDImage*> thumbs = form->Thumbnails();
        return thumbs.size() == 1 && thumbs[0]->PictureSize() == QSize(80, 60);
    }));
    // Written again in place (no rename): still followed.
    SavePicture(desktop + "/edited.jpg", 50, 50);
    SetModified(desktop + "/edited.jpg", later.addSecs(5));
    EXPECT_TRUE(WaitFor([&] { return form->PictureControl->PictureSize() == QSize(50, 50); }));
}

TEST_F(Window, CtrlAndTheWheelZoomAboutThePointerAndTheMiddleButtonPans) {
    SavePicture(desktop + "/big.png", 1600, 1200);
    Open();
    form->resize(900, 600);
    ShowAndWait(*form, desktop + "/big.png");
    Press(*form, form->ExifTable, Qt::Key_1);
    QWidget* viewport = form->DropPanel->viewport();
    QScrollBar* h = form->DropPanel->horizontalScrollBar();
    QScrollBar* v = form->DropPanel->verticalScrollBar();
    h->setValue(300);
    v->setValue(200);
    auto wheel = [&](QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    // The picture's point under the pointer stays under it.
    const QPoint at(120, 90);
    const QPointF point((h->value() + at.x()) / 1.0, (v->value() + at.y()) / 1.0);
    wheel(at, 120, Qt::ControlModifier);
    EXPECT_EQ(form->ZoomSlider->value(), 125);
    EXPECT_NEAR((h->value() + at.x()) / 1.25, point.x(), 1.0);
    EXPECT_NEAR((v->value() + at.y()) / 1.25, point.y(), 1.0);
    wheel(at, -240, Qt::ControlModifier);
    EXPECT_EQ(form->ZoomSlider->value(), 80);
    EXPECT_NEAR((h->value() + at.x()) / 0.8, point.x(), 2.0);
    // Without Ctrl the wheel scrolls as before; from "Auto" it starts from the fitted size.
    wheel(at, 120, Qt::NoModifier);
    EXPECT_EQ(form->ZoomSlider->value(), 80);
    Press(*form, form->ExifTable, Qt::Key_0);
    const int fitted = qRound(form->PictureControl->DestRect().width() * 100.0 / 1600);
    wheel(at, 120, Qt::ControlModifier);
    EXPECT_FALSE(form->FitCheck->isChecked());
    EXPECT_EQ(form->ZoomSlider->value(), qRound(fitted * 1.25));

    // Panning: the middle button, or Shift and the left button.
    Press(*form, form->ExifTable, Qt::Key_1);
    for (auto [button, modifiers] : {std::pair{Qt::MiddleButton, Qt::KeyboardModifiers(Qt::NoModifier)},
                                     std::pair{Qt::LeftButton, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        h->setValue(400);
        v->setValue(300);
        QWidget* picture = form->PictureControl;
        const QPoint from = picture->mapFrom(viewport, QPoint(200, 200));
        const QPoint to = from + QPoint(-50, -30);
        QMouseEvent press(QEvent::MouseButtonPress, from, picture->mapToGlobal(from), button, button,
                          modifiers);
        QApplication::sendEvent(picture, &press);
        QMouseEvent move(QEvent::MouseMove, to, picture->mapToGlobal(to), Qt::NoButton, button, modifiers);
        QApplication::sendEvent(picture, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, picture->mapToGlobal(to), button, Qt::NoButton,
                            modifiers);
        QApplication::sendEvent(picture, &release);
        EXPECT_EQ(h->value(), 450) << button;
        EXPECT_EQ(v->value(), 330) << button;
        EXPECT_FALSE(form->PictureControl->Dragging());
    }
}

// Which quarter of a picture is red (the others are grey): 0 top left, 1 top right, 2 bottom
// left, 3 bottom right; -1 when none is.
int RedQuarter(const QImage& image) {
    int found = -1;
    for (int q = 0; q < 4; ++q) {
        const QColor c = image.pixelColor((q % 2) * image.width() / 2 + image.width() / 4,
                                          (q / 2) * image.height() / 2 + image.height() / 4);
        if (c.red() > 180 && c.green() < 90) found = found == -1 ? q : -2;
    }
    return found;
}

// The eight EXIF orientations: the pane and the thumbnails show the picture upright.
TEST_F(Window, TheExifOrientationTurnsThePictureInThePaneAndInTheThumbnails) {
    // Stored 240 x 120, red in its top left quarter.
    QImage stored(240, 120, QImage::Format_RGB32);
    stored.fill(Qt::gray);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) stored.setPixel(x, y, qRgb(230, 20, 20));
    // Orientation -> where the red quarter is seen, upright.
    const int seen[9] = {-1, 0, 1, 3, 2, 0, 1, 3, 2};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = QString("%1/o%2.jpg").arg(desktop).arg(orientation);
        ASSERT_TRUE(stored.save(path, "JPEG", 95));
        TExifInfo info;
        TEntryItem& entry = info.Entrys().AddTag(0x0112);
        entry.SetIFD(eiTIFF);
        entry.AddData(uint64_t(orientation), ftShort);
        ASSERT_TRUE(info.WriteExif(path.toStdString(), false));
    }
    Open();
    const std::vector<TDDImage*> thumbs = form->Thumbnails();
    ASSERT_EQ(thumbs.size(), 8u);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const bool turned = orientation >= 5;
        const QImage thumb = thumbs[static_cast<size_t>(orientation - 1)]->CurrentImage();
        EXPECT_EQ(thumb.size(), turned ? QSize(50, 100) : QSize(100, 50));
        EXPECT_EQ(RedQuarter(thumb), seen[orientation]);
        ShowAndWait(*form, thumbs[static_cast<size_t>(orientation - 1)]->toolTip());
        EXPECT_EQ(form->PictureControl->PictureSize(), turned ? QSize(120, 240) : QSize(240, 120));
        EXPECT_EQ(RedQuarter(form->PictureControl->CurrentImage()), seen[orientation]);
    }
}

// Pictures of the formats phones and cameras write today are listed, thumbnailed and shown, and
// a HEIF picture's EXIF rows fill as a JPEG's do.
TEST_F(Window, HeifAvifWebpAndTiffPicturesAreListedShownAndTheirRowsFilled) {
    if (!test::HaveProgram("heif-enc") || !test::HaveProgram("exiftool"))
        GTEST_SKIP() << "heif-enc or exiftool missing";
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(QColor(20, 160, 150));
    ASSERT_TRUE(picture.save(desktop + "/source.png"));
    ASSERT_TRUE(picture.save(desktop + "/w.webp", "WEBP", 90));
    ASSERT_TRUE(picture.save(desktop + "/t.tif", "TIFF"));
    for (const auto& [name, avif] : {std::pair{"h.heic", false}, std::pair{"a.avif", true}}) {
        std::vector<std::string> make = {"heif-enc", "-q",
                                         "80",       (desktop + "/source.png").toStdString(),
                                         "-o",       (desktop + "/" + name).toStdString()};
        if (avif) make.insert(make.begin() + 1, "-A");
        ASSERT_EQ(test::Run(make).status, 0) << name;
    }
    ASSERT_TRUE(QFile::remove(desktop + "/source.png"));
    ASSERT_EQ(test::Run({"exiftool", "-q", "-overwrite_original", "-Make=PhoneMaker", "-GPSLatitude=35.25",
                         "-GPSLatitudeRef=N", "-GPSLongitude=139.5", "-GPSLongitudeRef=E",
                         (desktop + "/h.heic").toStdString()})
                  .status,
              0);
    Open();
    EXPECT_EQ(ThumbnailNames(), (QStringList{"a.avif", "h.heic", "t.tif", "w.webp"}));
    for (TDDImage* thumb : form->Thumbnails()) {
        SCOPED_TRACE(thumb->toolTip().toStdString());
        EXPECT_EQ(thumb->PictureSize(), QSize(100, 75));
        ShowAndWait(*form, thumb->toolTip());
        EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), thumb->toolTip());
        EXPECT_EQ(form->PictureControl->PictureSize(), QSize(160, 120));
        const QColor centre = form->PictureControl->CurrentImage().pixelColor(80, 60);
        EXPECT_NEAR(centre.green(), 160, 24);
        EXPECT_NEAR(centre.red(), 20, 24);
    }
    ShowAndWait(*form, desktop + "/h.heic");
    EXPECT_EQ(form->ExifTable->item(0, 1)->text(), "PhoneMaker");
    EXPECT_TRUE(form->MapButton->isEnabled());
}

// Nothing is cut off or covered: the values take the pane's width, a full value shows as a
// tooltip, rows are copied with Ctrl+C; the thumbnails' two columns stay clear of the scroll bar.
TEST_F(Window, TheListsFitTheirPanesAndExifRowsCanBeCopied) {
    for (int i = 0; i < 9; ++i) SavePicture(QString("%1/p%2.jpg").arg(desktop).arg(i), 64, 48);
    {
        TExifInfo info;
        info.SetMake(u"A MAKER WITH A RATHER LONG NAME THAT DOES NOT FIT");
        ASSERT_TRUE(info.WriteExif((desktop + "/p0.jpg").toStdString(), false));
    }
    Open();
    form->resize(984, 512);
    form->ColumnSplitter->setSizes({10, 600, 300});  // as narrow as the left column may be
    QApplication::processEvents();
    // The thumbnails: the vertical bar is there (nine do not fit), the horizontal never.
    EXPECT_TRUE(form->ThumbnailScroll->verticalScrollBar()->isVisible());
    EXPECT_FALSE(form->ThumbnailScroll->horizontalScrollBar()->isVisible());
    for (TDDImage* thumb : form->Thumbnails())
        EXPECT_LE(thumb->geometry().right(), form->ThumbnailScroll->viewport()->width())
            << "covered by the bar";
    // The EXIF list.
    ShowAndWait(*form, desktop + "/p0.jpg");
    QApplication::processEvents();
    const QTableWidget* list = form->ExifTable;
    EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width())
        << "values take the rest";
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_EQ(list->item(0, 1)->toolTip(), "A MAKER WITH A RATHER LONG NAME THAT DOES NOT FIT");
    form->ExifTable->setFocus();  // Ctrl+C copies in the list a person has clicked into
    form->ExifTable->selectRow(0);
    QApplication::clipboard()->clear();
    Press(*form, form->ExifTable, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8("メーカー\tA MAKER WITH A RATHER LONG NAME THAT DOES NOT FIT"));
}

// At a device pixel ratio of 2 (run by ctest with QT_SCALE_FACTOR=2): thumbnails and the picture
// are held for device pixels and laid out in logical ones; 100 % is a picture pixel per device pixel.
TEST_F(Window, AtRatioTwoThumbnailsAndThePictureAreSharp) {
    if (qApp->devicePixelRatio() < 2) GTEST_SKIP() << "run with QT_SCALE_FACTOR=2 (ctest does)";
    SavePicture(desktop + "/p.png", 400, 300);
    SavePicture(desktop + "/small.png", 60, 40);
    Open();
    const std::vector<TDDImage*> thumbs = form->Thumbnails();
    ASSERT_EQ(thumbs.size(), 2u);
    EXPECT_EQ(thumbs[0]->geometry(), QRect(10, 10, 100, 100)) << "logical layout";
    EXPECT_EQ(thumbs[0]->CurrentImage().size(), QSize(200, 150)) << "device pixels";
    EXPECT_EQ(thumbs[0]->PictureSize(), QSize(100, 75));
    EXPECT_EQ(thumbs[1]->PictureSize(), QSize(60, 40)) << "a small picture the size it has at ratio 1";
    const QImage grabbed = thumbs[0]->grab().toImage();
    EXPECT_EQ(grabbed.size(), QSize(200, 200));
    ShowAndWait(*form, desktop + "/p.png");
    Press(*form, form->ExifTable, Qt::Key_1);
    EXPECT_EQ(form->PictureControl->size(), QSize(200, 150)) << "100 %: one picture pixel per device pixel";
    EXPECT_EQ(form->PictureControl->grab().toImage().size(), QSize(400, 300));
}

// The workers finish in any order (here the first pictures are the slowest); the list is placed
// in list order all the same.
TEST_F(Window, ThumbnailsMadeOnWorkersArePlacedInListOrder) {
    for (int i = 1; i <= 6; ++i) SavePicture(QString("%1/p%2.png").arg(desktop).arg(i), 40, 30);
    form = std::make_unique<TForm1>();
    std::mutex mutex;
    QStringList finished;
    form->SetThumbnailMaker([&](const QString& path, qreal) {
        const int n = QFileInfo(path).baseName().mid(1).toInt();
        std::this_thread::sleep_for(std::chrono::milliseconds(40 * (7 - n)));
        std::lock_guard lock(mutex);
        finished << QFileInfo(path).fileName();
        return Made(Qt::darkGreen);
    });
    QStringList placed;
    QObject::connect(form.get(), &TForm1::ThumbnailPlaced, [&] { placed << ThumbnailNames().last(); });
    form->show();
    SettleScan(*form);
    const QStringList inOrder{"p1.png", "p2.png", "p3.png", "p4.png", "p5.png", "p6.png"};
    EXPECT_EQ(placed, inOrder);
    EXPECT_EQ(ThumbnailNames(), inOrder);
    for (size_t i = 0; i < 6; ++i) {
        const TSize at = ThumbnailPlace(static_cast<int>(i), 0);
        EXPECT_EQ(form->Thumbnails()[i]->pos(), QPoint(at.width, at.height));
    }
    if (QThread::idealThreadCount() >= 2) {
        EXPECT_NE(finished, inOrder) << "the race this order is kept through";
    }
}

// Choosing another folder drops the queued work at once, and nothing of the former scan is shown.
TEST_F(Window, AFolderChangeCancelsTheQueuedWorkAndShowsNothingOfTheFormerScan) {
    QDir().mkpath(desktop + "/many");
    for (int i = 0; i < 40; ++i)
        SavePicture(QString("%1/many/m%2.png").arg(desktop).arg(i, 2, 10, QChar('0')), 20, 20);
    SavePicture(desktop + "/sub/s1.png", 20, 20);
    SavePicture(desktop + "/sub/s2.png", 20, 20);
    form = std::make_unique<TForm1>();
    std::atomic<bool> released{false};
    std::atomic<int> manyMade{0};
    form->SetThumbnailMaker([&](const QString& path, qreal) {
        if (path.contains("/many/")) {
            ++manyMade;
            while (!released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return Made(Qt::red);
        }
        return Made(Qt::blue);
    });
    form->show();
    SettleScan(*form);
    // The workers are held inside the first pictures of "many"; the user chooses another folder
    // meanwhile, and the held ones end a moment later.
    int manyWhenChanged = -1;
    QTimer::singleShot(300, [&] {
        manyWhenChanged = manyMade.load();
        form->SelectFolder(desktop + "/sub");
    });
    QTimer::singleShot(700, [&] { released = true; });
    form->SelectFolder(desktop + "/many");
    ASSERT_TRUE(WaitFor([&] {
        return ThumbnailNames() == QStringList{"s1.png", "s2.png"};
    })) << ThumbnailNames().join(",").toStdString();
    SettleScan(*form);
    QTest::qWait(200);
    EXPECT_EQ(ThumbnailNames(), (QStringList{"s1.png", "s2.png"}));
    for (TDDImage* t : form->Thumbnails()) EXPECT_EQ(t->CurrentImage().pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_GT(manyWhenChanged, 0) << "the change came during the scan";
    EXPECT_LE(manyMade.load(), QThread::idealThreadCount()) << "only what had begun ran";
}

// The desktop's shared cache as another program sees it: an entry written the way a GTK file
// manager writes one (GLib's URI, GdkPixbuf's PNG text keys) is used, and the entries Tarvelo
// writes are read back by GdkPixbuf as valid: the URI GLib gives, the modification time, at most
// 128 pixels, mode 0600. Names with spaces and Japanese letters check that both escape the same.
TEST_F(Window, TheSharedCacheIsReadAndWrittenAsOtherProgramsDo) {
    const char* probe =
        "import gi; gi.require_version('GdkPixbuf', '2.0'); from gi.repository import GdkPixbuf, GLib";
    if (test::Run({"/usr/bin/python3", "-c", probe}).status != 0)
        GTEST_SKIP() << "python3-gi with GdkPixbuf missing";
    SavePicture(desktop + "/cached by them.jpg", 400, 300);  // blue
    SavePicture(desktop + "/写真 by us.jpg", 400, 300);
    const QString cacheRoot = home + "/.cache/thumbnails";
    const char* writer = R"(
import gi, hashlib, os, sys
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf, GLib
path, root = sys.argv[1], sys.argv[2]
uri = GLib.filename_to_uri(path, None)
os.makedirs(root + '/normal', mode=0o700, exist_ok=True)
pixbuf = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, 128, 96)
pixbuf.fill(0xff00ffff)
pixbuf.savev(root + '/normal/' + hashlib.md5(uri.encode()).hexdigest() + '.png', 'png',
             ['tEXt::Thumb::URI', 'tEXt::Thumb::MTime'], [uri, str(int(os.stat(path).st_mtime))])
)";
    const test::RunResult wrote =
        test::Run({"/usr/bin/python3", "-c", writer, (desktop + "/cached by them.jpg").toStdString(),
                   cacheRoot.toStdString()});
    ASSERT_EQ(wrote.status, 0) << wrote.err;
    Open();
    ASSERT_EQ(ThumbnailNames(), (QStringList{"cached by them.jpg", "写真 by us.jpg"}));
    const std::vector<TDDImage*> thumbs = form->Thumbnails();
    EXPECT_EQ(thumbs[0]->CurrentImage().pixelColor(50, 37), QColor(255, 0, 255)) << "their entry was used";
    EXPECT_NE(thumbs[1]->CurrentImage().pixelColor(50, 37), QColor(255, 0, 255));
    const char* reader = R"(
import gi, hashlib, os, stat, sys
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf, GLib
path, root = sys.argv[1], sys.argv[2]
uri = GLib.filename_to_uri(path, None)
entry = root + '/normal/' + hashlib.md5(uri.encode()).hexdigest() + '.png'
pixbuf = GdkPixbuf.Pixbuf.new_from_file(entry)
assert pixbuf.get_option('tEXt::Thumb::URI') == uri, pixbuf.get_option('tEXt::Thumb::URI')
assert pixbuf.get_option('tEXt::Thumb::MTime') == str(int(os.stat(path).st_mtime))
assert max(pixbuf.get_width(), pixbuf.get_height()) == 128, (pixbuf.get_width(), pixbuf.get_height())
assert stat.S_IMODE(os.stat(entry).st_mode) == 0o600
assert open(entry, 'rb').read(8) == b'\x89PNG\r\n\x1a\n'
)";
    const test::RunResult valid =
        test::Run({"/usr/bin/python3", "-c", reader, (desktop + "/写真 by us.jpg").toStdString(),
                   cacheRoot.toStdString()});
    EXPECT_EQ(valid.status, 0) << valid.err;
}

// A first start: nothing remembered. The Pictures folder is listed (xdg-user-dirs' name for it,
// else ~/Pictures), else the home folder; the window takes two thirds of the screen, centred; a
// folder without pictures says so in one quiet line.
TEST_F(Window, AFirstStartShowsThePicturesFolderAtTwoThirdsOfTheScreen) {
    QFile::remove(home + "/.config/tarvelo/tarvelo.conf");
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo").clear();
    QDir().mkpath(home + "/Pictures");
    SavePicture(home + "/Pictures/holiday.png", 60, 40);
    Open();
    EXPECT_EQ(form->ListedFolder(), home + "/Pictures");
    EXPECT_EQ(ThumbnailNames(), QStringList{"holiday.png"});
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_NEAR(form->width(), screen.width() * 2 / 3, 2);
    EXPECT_NEAR(form->height(), screen.height() * 2 / 3, 2);
    EXPECT_NEAR(form->geometry().center().x(), screen.center().x(), 2);
    const QLabel* empty = form->findChild<QLabel*>("EmptyListLine");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isVisible());
    // Once a folder has been chosen it is the one remembered; without Pictures, the home folder.
    form.reset();
    QDir(home + "/Pictures").removeRecursively();
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo").clear();
    Open();
    EXPECT_EQ(form->ListedFolder(), QDir(home).absolutePath());
    // The home folder here has no picture of its own: one quiet line says so.
    EXPECT_TRUE(ThumbnailNames().isEmpty());
    const QLabel* line = form->findChild<QLabel*>("EmptyListLine");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QString::fromUtf8("このフォルダには画像がありません"));
    // Whole where the list is seen: inside the list's holder, which the scroll area shows.
    EXPECT_TRUE(QRect(QPoint(), line->parentWidget()->size()).contains(line->geometry()))
        << line->geometry().bottom() << " " << line->parentWidget()->height();
}

}  // namespace
}  // namespace tarvelo
