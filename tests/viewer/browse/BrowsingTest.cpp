// Moving through a folder: the neighbours of the shown picture are prepared ahead in the direction
// of travel, showing a prepared one is only drawing it, a jump or another folder lets go of what
// is no longer near, fast presses never queue stale work, and a JPEG is decoded at the pane's size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <mutex>
#include <optional>

#include "exif/ExifInfo.h"
#include "viewer/WindowFixture.h"

namespace tarvelo {
namespace {

class Browsing : public Window {
  protected:
    static constexpr int kCount = 10;
    void SetUp() override {
        Window::SetUp();
        for (int i = 0; i < kCount; ++i) {
            QImage image(200, 150, QImage::Format_RGB32);
            image.fill(Colour(i));
            ASSERT_TRUE(image.save(Path(i)));
        }
        QDir().mkpath(desktop + "/other");
        SavePicture(desktop + "/other/x.png", 20, 20);
        form = std::make_unique<TForm1>();
        // A scripted decoder, a little slow, every decoding noted: it gives the file's picture in
        // another colour, so that the pane's pixels say whether a picture was prepared ahead.
        form->SetPictureDecoder([this](const QString& path, QSize fit, const TColourDescription& colours) {
            QThread::msleep(delayMs);
            {
                std::lock_guard lock(mutex);
                decoded << QFileInfo(path).fileName();
            }
            TDecodedPicture picture = DecodePicture(path, fit, colours);
            const int n = QFileInfo(path).baseName().mid(1).toInt();
            if (!picture.IsNull()) picture.image.fill(Prepared(n));
            picture.fitted = QImage();
            return picture;
        });
        form->show();
        SettleScan(*form);
        ASSERT_EQ(form->ThumbnailList().Count(), kCount);
    }
    QString Path(int i) const { return QString("%1/p%2.png").arg(desktop).arg(i); }
    static QColor Colour(int i) { return QColor(20 * i + 10, 200 - 15 * i, 90); }
    static QColor Prepared(int i) { return QColor(255 - (20 * i + 10), 15 * i + 55, 165); }
    QStringList Names(const QStringList& paths) const {
        QStringList names;
        for (const QString& p : paths) names << QFileInfo(p).fileName();
        return names;
    }
    QStringList Held() const { return Names(form->Preparer().Held()); }
    QStringList Decoded() {
        std::lock_guard lock(mutex);
        return decoded;
    }
    // Waits until nothing is pending, then gives what is held, in the order asked.
    QStringList SettledHeld() {
        WaitFor([&] { return form->Preparer().Pending().isEmpty(); });
        return Held();
    }
    QString Shown() const {
        return QFileInfo(QString::fromStdU16String(form->PictureControl->FileName())).fileName();
    }
    QColor ShownColour() const {
        const QImage shot = form->PictureControl->grab().toImage();
        const QRect dest = form->PictureControl->DestRect();
        return shot.pixelColor(dest.center() * shot.devicePixelRatio());
    }
    std::mutex mutex;
    QStringList decoded;
    int delayMs = 5;
};

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

TEST_F(Browsing, TheNextTwoAndThePreviousArePreparedAndShowingOneIsOnlyDrawingIt) {
    QTest::keyClick(form->ExifTable, Qt::Key_Right);
    EXPECT_EQ(form->Awaited(), Path(0)) << "nothing prepared yet: decoded on the worker";
    EXPECT_EQ(Shown(), "") << "the window free meanwhile";
    ASSERT_TRUE(SettleShown(*form));
    ASSERT_EQ(Shown(), "p0.png");
    EXPECT_TRUE(Near(ShownColour(), Prepared(0)));
    EXPECT_EQ(SettledHeld(), (QStringList{"p1.png", "p2.png"})) << "nothing before the first";
    Press(*form, form->ExifTable, Qt::Key_Right);
    EXPECT_EQ(Shown(), "p1.png");
    EXPECT_TRUE(Near(ShownColour(), Prepared(1))) << "shown as prepared";
    EXPECT_EQ(form->ExifTable->rowCount(), 29) << "its EXIF rows were read with it";
    EXPECT_EQ(Decoded().count("p1.png"), 1);
    EXPECT_EQ(SettledHeld(), (QStringList{"p2.png", "p3.png", "p0.png"}));
    // Going back: two ahead the other way, one behind.
    Press(*form, form->ExifTable, Qt::Key_Left);
    EXPECT_EQ(Shown(), "p0.png");
    EXPECT_EQ(SettledHeld(), (QStringList{"p1.png"}));
    Press(*form, form->ExifTable, Qt::Key_End);
    EXPECT_EQ(SettledHeld(), (QStringList{"p8.png", "p7.png"})) << "from the last, backwards";
    EXPECT_LE(form->Preparer().Held().size(), TPicturePreparer::kMostPictures);
}

TEST_F(Browsing, AJumpLetsGoOfWhatIsNoLongerNearAndAnotherFolderOfEverything) {
    Press(*form, form->ExifTable, Qt::Key_Right);
    Press(*form, form->ExifTable, Qt::Key_Right);
    ASSERT_EQ(SettledHeld(), (QStringList{"p2.png", "p3.png", "p0.png"}));
    Press(*form, form->ExifTable, Qt::Key_End);
    EXPECT_EQ(Shown(), "p9.png");
    for (const QString& near : form->Preparer().Held() + form->Preparer().Pending())
        EXPECT_TRUE(near.endsWith("p8.png") || near.endsWith("p7.png")) << near.toStdString();
    form->SelectFolder(desktop + "/other");
    ASSERT_TRUE(WaitFor([&] { return form->ListedFolder() == desktop + "/other"; }));
    SettleScan(*form);
    EXPECT_TRUE(form->Preparer().Held().isEmpty());
    EXPECT_TRUE(form->Preparer().Pending().isEmpty());
}

TEST_F(Browsing, FastPressesShowTheLatestPictureAndQueueNothingStale) {
    delayMs = 60;
    for (int i = 0; i < 8; ++i) QTest::keyClick(form->ExifTable, Qt::Key_Right);
    EXPECT_EQ(form->Awaited(), Path(7)) << "each press moves on from the one asked for before";
    ASSERT_TRUE(SettleShown(*form));
    EXPECT_EQ(Shown(), "p7.png");
    EXPECT_TRUE(Near(ShownColour(), Prepared(7))) << "decoded on the worker";
    // Only the neighbours of the latest are asked for; at most one decoding of the way there can
    // still be running, and it is dropped when it ends.
    for (const QString& p : form->Preparer().Pending())
        EXPECT_TRUE(p.endsWith("p8.png") || p.endsWith("p9.png") || p.endsWith("p6.png")) << p.toStdString();
    EXPECT_EQ(SettledHeld(), (QStringList{"p8.png", "p9.png", "p6.png"}));
    // Each press let go of the picture asked for before (one being decoded is dropped when it
    // ends): at most the pictures passed and the last one's neighbours were decoded, the latest
    // once.
    const QStringList decodedNow = Decoded();
    EXPECT_LE(decodedNow.size(), 8 + 3) << decodedNow.join(",").toStdString();
    EXPECT_LE(decodedNow.count("p7.png"), 1) << "the latest is made once";
}

TEST_F(Browsing, TheWindowAnswersWhileAPictureIsDecodedSlowly) {
    delayMs = 800;
    QTest::keyClick(form->ExifTable, Qt::Key_Right);
    ASSERT_EQ(form->Awaited(), Path(0));
    // The window goes on with other keys while the worker decodes: full screen and back.
    QTest::keyClick(form->ExifTable, Qt::Key_F11);
    EXPECT_TRUE(form->FullScreen());
    QTest::keyClick(form->PictureControl, Qt::Key_Escape);
    EXPECT_FALSE(form->FullScreen());
    EXPECT_EQ(form->Awaited(), Path(0)) << "still being decoded";
    EXPECT_TRUE(Decoded().isEmpty());
    ASSERT_TRUE(WaitFor([&] { return Shown() == "p0.png"; }));
}

TEST_F(Browsing, APictureWrittenSinceItWasPreparedIsReadAgain) {
    Press(*form, form->ExifTable, Qt::Key_Right);
    ASSERT_TRUE(SettledHeld().contains("p1.png"));
    QImage changed(200, 150, QImage::Format_RGB32);
    changed.fill(QColor(250, 250, 0));
    const QDateTime before = QFileInfo(Path(1)).lastModified();
    ASSERT_TRUE(changed.save(Path(1)));
    QFile file(Path(1));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(before.addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    Press(*form, form->ExifTable, Qt::Key_Right);
    EXPECT_EQ(Shown(), "p1.png");
    EXPECT_EQ(Decoded().count("p1.png"), 2) << "decoded again, not shown as prepared";
    EXPECT_EQ(form->Picture().ShownModified(), before.addSecs(5)) << "from the file as it is now";
}

TEST_F(Browsing, AJpegIsDecodedAtThePanesSizeAndAZoomShowsItsOwnPixels) {
    const QString big = desktop + "/big.jpg";
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 200));
    ASSERT_TRUE(image.save(big, "JPEG", 90));
    form->resize(984, 512);
    QApplication::processEvents();
    ShowAndWait(*form, big);
    ASSERT_EQ(Shown(), "big.jpg");
    EXPECT_EQ(form->PictureControl->PictureSize(), QSize(4000, 3000));
    const QSize held = form->PictureControl->CurrentImage().size();
    const QSize fitted = form->PictureControl->DestRect().size() * form->PictureControl->devicePixelRatioF();
    EXPECT_LE(held.width(), 4000 / 4) << "reduced to the pane, not to 16 megapixels";
    EXPECT_GE(held.width(), fitted.width()) << "a picture pixel for every device pixel";
    EXPECT_GE(held.height(), fitted.height());
    Press(*form, form->ExifTable, Qt::Key_1);
    QApplication::processEvents();
    EXPECT_TRUE(Near(ShownColour(), QColor(30, 60, 200))) << "at 100 %, decoded from the file";
}

TEST_F(Browsing, TheSlideshowGoesThroughTheListLoopsAndStopsAtAKeyOrAClick) {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo")
        .setValue("view/slideshowSeconds", 0.05);
    form = std::make_unique<TForm1>();
    form->show();
    SettleScan(*form);
    Press(*form, form->ExifTable, Qt::Key_End);
    Press(*form, form->ExifTable, Qt::Key_S);
    EXPECT_TRUE(form->Slideshow());
    EXPECT_TRUE(WaitFor([&] { return Shown() == "p0.png"; })) << "after the last, the first";
    EXPECT_TRUE(WaitFor([&] { return Shown() == "p2.png"; })) << "in list order";
    // Full screen stays full screen, and the slideshow goes on in it.
    Press(*form, form->ExifTable, Qt::Key_F11);
    ASSERT_TRUE(form->FullScreen());
    const QString before = Shown();
    EXPECT_TRUE(WaitFor([&] { return Shown() != before; }));
    EXPECT_TRUE(form->FullScreen());
    EXPECT_TRUE(form->Slideshow());
    // A key that moves through the list stops it, and moves.
    Press(*form, form->PictureControl, Qt::Key_Left);
    EXPECT_FALSE(form->Slideshow());
    const QString stopped = Shown();
    QTest::qWait(300);
    EXPECT_EQ(Shown(), stopped);
    // S starts it again, and stops it; so does a click on the picture.
    Press(*form, form->PictureControl, Qt::Key_S);
    EXPECT_TRUE(form->Slideshow());
    Press(*form, form->PictureControl, Qt::Key_S);
    EXPECT_FALSE(form->Slideshow());
    Press(*form, form->PictureControl, Qt::Key_S);
    ASSERT_TRUE(form->Slideshow());
    QTest::mouseClick(form->PictureControl, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(form->Slideshow());
    EXPECT_TRUE(form->FullScreen());
}

TEST_F(Browsing, TheCaptionNamesTheShownPictureAndItsPlaceInTheList) {
    EXPECT_EQ(form->windowTitle(), "Tarvelo") << "alone while nothing is shown";
    Press(*form, form->ExifTable, Qt::Key_Right);
    Press(*form, form->ExifTable, Qt::Key_Right);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Tarvelo \u2014 p1.png (2/10)"));
    ASSERT_TRUE(QFile::remove(Path(0)));
    EXPECT_TRUE(WaitFor([&] {
        return form->windowTitle() == QString::fromUtf8("Tarvelo \u2014 p1.png (1/9)");
    })) << form->windowTitle().toStdString();
    // A picture from elsewhere: its name alone.
    ShowAndWait(*form, desktop + "/other/x.png");
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Tarvelo \u2014 x.png"));
}

// The picture the program starts with, prepared on its own (a scripted decoder that notes the
// order it is asked in): it goes before the neighbours queued, and other requests do not let go of
// it until it is taken.
TEST(FirstPicture, GoesBeforeTheNeighboursAndIsKeptThroughOtherRequestsUntilTaken) {
    // Before the preparer: its workers may still use them while it is destroyed.
    std::mutex mutex;
    QStringList begun, order;
    TPicturePreparer preparer;
    preparer.SetDecoder([&](const QString& path, QSize, const TColourDescription&) {
        {
            std::lock_guard lock(mutex);
            begun << path;
        }
        // Long enough to ask for another first meanwhile.
        QThread::msleep(path == "n1" || path == "n9" ? 300 : 30);
        std::lock_guard lock(mutex);
        order << path;
        TDecodedPicture picture;
        if (path != "unreadable") picture.image = QImage(8, 8, QImage::Format_RGB32);
        return picture;
    });
    QStringList ended;
    QObject::connect(&preparer, &TPicturePreparer::Ended, [&](const QString& path) { ended << path; });
    const QSize fit(400, 300);
    preparer.Prepare({"n1", "n2", "n3"}, fit);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(mutex);
        return begun.contains("n1");
    }));
    preparer.PrepareFirst("first", QSize(800, 600));
    // Another folder, another pane size: the neighbours are let go of, the first is not.
    preparer.Clear();
    preparer.Prepare({"m1"}, QSize(200, 100));
    EXPECT_TRUE(preparer.Pending().contains("first"));
    ASSERT_TRUE(WaitFor([&] { return ended.contains("first") && preparer.Pending().isEmpty(); }));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(order.value(0), "n1") << "the one running when it was asked ends first";
        EXPECT_EQ(order.value(1), "first") << order.join(",").toStdString();
        EXPECT_FALSE(order.contains("n2")) << "let go of before it began";
    }
    EXPECT_EQ(preparer.Held(), (QStringList{"first", "m1"}));
    preparer.Prepare({"m2"}, QSize(200, 100));
    EXPECT_TRUE(preparer.Held().contains("first")) << "kept until it is taken";
    // Taken for a smaller pane: it covers it. Then it is an ordinary picture again.
    const std::optional<TPreparedPicture> taken = preparer.Take("first", QDateTime(), QSize(600, 400));
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->fit, QSize(800, 600));
    // One that cannot be read ends too, held with a null picture: unchanged, it serves (the
    // window shows it empty when it is listed), and taken it is gone.
    preparer.PrepareFirst("unreadable", fit);
    ASSERT_TRUE(WaitFor([&] { return ended.contains("unreadable"); }));
    EXPECT_TRUE(preparer.Held().contains("unreadable"));
    const std::optional<TPreparedPicture> unread = preparer.Take("unreadable", QDateTime(), fit);
    ASSERT_TRUE(unread.has_value());
    EXPECT_TRUE(unread->picture.IsNull());
    EXPECT_FALSE(preparer.Held().contains("unreadable"));
    // Another first picture: the one before is an ordinary one again, let go of unless asked for.
    preparer.Prepare({}, fit);
    preparer.PrepareFirst("a", fit);
    preparer.PrepareFirst("b", fit);
    EXPECT_EQ(preparer.Pending(), QStringList{"b"});
    ASSERT_TRUE(WaitFor([&] { return ended.contains("b") && preparer.Pending().isEmpty(); }));
    EXPECT_EQ(preparer.Held(), QStringList{"b"});
    // A neighbour being decoded when it is asked for first is kept as it is (not decoded again),
    // and no longer let go of by another request.
    preparer.Prepare({"n9"}, fit);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(mutex);
        return begun.contains("n9");
    }));
    preparer.PrepareFirst("n9", fit);
    preparer.Clear();
    EXPECT_EQ(preparer.Pending(), QStringList{"n9"});
    ASSERT_TRUE(WaitFor([&] { return ended.contains("n9"); }));
    EXPECT_EQ(preparer.Held(), QStringList{"n9"});
    std::lock_guard lock(mutex);
    EXPECT_EQ(order.count("n9"), 1);
}

// Started with a JPEG: it is decoded while the window is made, for the pane's size as it was last
// kept; a pane that turns out larger than that has it decoded again, never shown blurred. Its
// folder is listed once it shows.
TEST_F(Window, TheFirstPictureIsDecodedWhileTheWindowIsMadeForThePaneSizeLastKept) {
    const QString big = desktop + "/big.jpg";
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 200));
    ASSERT_TRUE(image.save(big, "JPEG", 90));
    struct Case {
        QSize kept;
        bool forKept;  // decoded for the kept size (at least 1000 wide), else again for the pane
    };
    for (const Case& c : {Case{QSize(1000, 750), true}, Case{QSize(50, 40), false}}) {
        SCOPED_TRACE(c.kept.width());
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo")
            .setValue("view/paneSize", c.kept);
        form = std::make_unique<TForm1>(nullptr, big);
        EXPECT_EQ(form->Preparer().Pending(), QStringList{big}) << "begun before the window shows";
        ASSERT_TRUE(form->OpenPath(big));
        form->show();
        // Its decoding is reported through the event loop, which has not run yet.
        EXPECT_EQ(form->Awaited(), big) << "shown when its decoding ends";
        EXPECT_FALSE(form->ScanTimer->isActive()) << "its folder is listed once it shows";
        EXPECT_EQ(form->Scan().Phase(), TScanPhase::Idle);
        ASSERT_TRUE(
            WaitFor([&] { return QString::fromStdU16String(form->PictureControl->FileName()) == big; }));
        const QSize held = form->PictureControl->CurrentImage().size();
        const QSize fitted =
            form->PictureControl->DestRect().size() * form->PictureControl->devicePixelRatioF();
        ASSERT_LT(fitted.width(), 1000) << "the pane is smaller than the first kept size";
        ASSERT_GT(fitted.width(), 200) << "and larger than an eighth of the picture";
        if (c.forKept)
            EXPECT_GE(held.width(), 1000);
        else
            EXPECT_LT(held.width(), 1000);
        EXPECT_GE(held.width(), fitted.width()) << "a picture pixel for every device pixel";
        EXPECT_EQ(form->ExifTable->rowCount(), 29);
        EXPECT_FALSE(form->Preparer().Held().contains(big)) << "taken, not held twice";
        ASSERT_TRUE(WaitFor([&] { return form->ThumbnailList().Count() == 1; })) << "and its folder listed";
        SettleScan(*form);
        form->close();
        form.reset();
    }
    // The pane's size is kept for the next start.
    const QSize kept = QSettings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo")
                           .value("view/paneSize")
                           .toSize();
    EXPECT_GT(kept.width(), 300);
    EXPECT_LE(kept.width(), 500);
}

// Gives a file the modification time `modified`.
void Touch(const QString& path, const QDateTime& modified) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// A JPEG of `w` x `h` noise (its size in bytes grows with its pixels), taken at `original` or
// digitised at `digitized` (EXIF text; empty: none), with the file time `modified`.
void Photo(const QString& path, int w, int h, const std::u16string& original, const std::u16string& digitized,
           const QDateTime& modified) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * y) & 255, (x ^ y) & 255));
    ASSERT_TRUE(image.save(path, "JPEG", 90));
    if (!original.empty() || !digitized.empty()) {
        TExifInfo info;
        if (!original.empty()) info.SetDateTimeOriginalText(original);
        if (!digitized.empty()) info.SetDateTimeDigitizedText(digitized);
        ASSERT_TRUE(info.WriteExif(path.toStdString(), false));
    }
    Touch(path, modified);
}

TEST_F(Window, TheListIsOrderedByDateTakenTimeOrSizeFromItsMenuAndTheOrderIsKept) {
    const QDateTime y2019(QDate(2019, 3, 1), QTime(12, 0)), y2022(QDate(2022, 6, 1), QTime(12, 0)),
        y2023(QDate(2023, 1, 1), QTime(12, 0));
    Photo(desktop + "/a.jpg", 40, 30, u"2024:05:01 10:00:00", u"", y2019);   // taken last, written first
    Photo(desktop + "/b.jpg", 120, 90, u"", u"2020:01:01 09:00:00", y2023);  // only digitised: 2020
    Photo(desktop + "/c.jpg", 200, 150, u"", u"", y2022);                    // no EXIF: its file time
    Open();
    ASSERT_EQ(ThumbnailNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    // From the list's context menu.
    QMenu* menu = OpenListMenu();
    ASSERT_NE(menu, nullptr);
    QAction* byDate = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QString::fromUtf8("撮影日時順")) byDate = action;
    ASSERT_NE(byDate, nullptr);
    byDate->trigger();
    menu->close();
    SettleScan(*form);
    EXPECT_EQ(ThumbnailNames(), (QStringList{"b.jpg", "c.jpg", "a.jpg"})) << "by date taken";
    struct Case {
        TSortKey key;
        bool descending;
        QStringList names;
    };
    for (const Case& c : {Case{TSortKey::DateTaken, true, {"a.jpg", "c.jpg", "b.jpg"}},
                          Case{TSortKey::Modified, false, {"a.jpg", "c.jpg", "b.jpg"}},
                          Case{TSortKey::Size, true, {"c.jpg", "b.jpg", "a.jpg"}},
                          Case{TSortKey::Name, true, {"c.jpg", "b.jpg", "a.jpg"}},
                          Case{TSortKey::DateTaken, false, {"b.jpg", "c.jpg", "a.jpg"}}}) {
        form->SetListOrder(c.key, c.descending);
        SettleScan(*form);
        EXPECT_EQ(ThumbnailNames(), c.names)
            << static_cast<int>(c.key) << (c.descending ? " descending" : "");
    }
    // A picture added to the folder takes its place in the order.
    Photo(desktop + "/d.jpg", 40, 30, u"2021:07:01 08:00:00", u"", y2023);
    ASSERT_TRUE(WaitFor([&] { return ThumbnailNames().size() == 4; }));
    EXPECT_EQ(ThumbnailNames(), (QStringList{"b.jpg", "d.jpg", "c.jpg", "a.jpg"}));
    // Kept for the next start.
    form.reset();
    Open();
    EXPECT_EQ(ThumbnailNames(), (QStringList{"b.jpg", "d.jpg", "c.jpg", "a.jpg"}));
}

}  // namespace
}  // namespace tarvelo
