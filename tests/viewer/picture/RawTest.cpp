// RAW files in the window: listed, a RAW file and its JPEG twin once; shown at once by the
// preview the camera embedded, upright, and developed on a worker when the view needs more pixels
// than the preview has. The DNG files are made by tests/support/make-raw-fixture.py: a preview of
// one colour over sensor data of another, so the pixels tell which one is on show.
#include <QLabel>
#include <QSettings>

#include "viewer/WindowFixture.h"

namespace tarvelo {
namespace {

class Raw : public Window {
  protected:
    void SetUp() override {
        Window::SetUp();
        if (!test::HaveProgram("python3") || !test::HaveProgram("convert"))
            GTEST_SKIP() << "python3 or ImageMagick missing";
    }
    // A DNG on the desktop: a red preview of `preview` pixels (none: "none") over green sensor
    // data of `raw` pixels, stored turned by `orientation`.
    void Dng(const QString& name, const char* preview, const char* raw = "1200x800", int orientation = 1) {
        const test::RunResult r =
            test::Run({"python3", TARVELO_SOURCE_DIR "/tests/support/make-raw-fixture.py",
                       (desktop + "/" + name).toStdString(), "--preview", preview, "--raw", raw,
                       "--orientation", std::to_string(orientation)});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    QColor Centre() const {
        const QImage shown = form->PictureControl->CurrentImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    }
    // Waits for the developed picture (seconds under the sanitizers for a whole one).
    bool Developed() const {
        QElapsedTimer t;
        t.start();
        while (!Green(Centre()) && t.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return Green(Centre());
    }
    // Red is the preview, green the developed sensor data.
    static bool Red(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
    static bool Green(const QColor& c) { return c.green() > 150 && c.red() < 100 && c.blue() < 100; }
};

TEST_F(Raw, PairsAreListedOnceByTheirJpegWithABadgeUnlessAskedApart) {
    Dng("a.dng", "300x200");
    Dng("b.DNG", "300x200");
    SavePicture(desktop + "/b.jpg", 60, 40);
    SavePicture(desktop + "/c.png", 60, 40);
    Dng("c.dng", "300x200");  // a PNG makes no pair
    Open();
    EXPECT_EQ(ThumbnailNames(), (QStringList{"a.dng", "b.jpg", "c.dng", "c.png"}));
    const TThumbnailList& list = form->ThumbnailList();
    EXPECT_TRUE(list.IsPaired(desktop + "/b.jpg"));
    EXPECT_FALSE(list.IsPaired(desktop + "/a.dng"));
    EXPECT_FALSE(list.IsPaired(desktop + "/c.png"));
    const TDDImage* pair = list.Control(list.IndexOf(desktop + "/b.jpg"));
    ASSERT_NE(pair, nullptr);
    EXPECT_NE(pair->findChild<QLabel*>("RawBadge"), nullptr);
    EXPECT_EQ(list.Control(0)->findChild<QLabel*>("RawBadge"), nullptr);

    form.reset();
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo")
        .setValue("browse/rawApart", true);
    Open();
    EXPECT_EQ(ThumbnailNames(), (QStringList{"a.dng", "b.DNG", "b.jpg", "c.dng", "c.png"}));
    EXPECT_TRUE(form->ThumbnailList().Paired().isEmpty());
}

TEST_F(Raw, APreviewShowsAtOnceUprightAndTheRawIsDevelopedWhenAZoomNeedsMore) {
    // A preview of half the sensor's size, stored turned a quarter clockwise.
    Dng("a.dng", "600x400", "1200x800", 6);
    Open();
    ShowAndWait(*form, desktop + "/a.dng");
    ASSERT_EQ(form->Picture().Shown(), desktop + "/a.dng");
    // Fitted, the preview has pixels enough: it stays, upright, and the picture's size is the RAW's.
    EXPECT_EQ(form->PictureControl->FullSize(), QSize(800, 1200));
    // Decoded for the fitted size (the offscreen pane is smaller than the preview).
    EXPECT_LT(form->PictureControl->CurrentImage().height(), 600);
    EXPECT_TRUE(Red(Centre())) << Centre().name().toStdString();
    QApplication::processEvents(QEventLoop::AllEvents, 300);
    EXPECT_TRUE(Red(Centre())) << "not developed for a fitted view it fills";
    // At 50 % the preview has pixels enough, decoded whole: still the preview.
    form->FitCheck->setChecked(false);
    form->ZoomSlider->setValue(50);
    ASSERT_TRUE(WaitFor([&] { return form->PictureControl->CurrentImage().size() == QSize(400, 600); }))
        << form->PictureControl->CurrentImage().width();
    EXPECT_TRUE(Red(Centre())) << Centre().name().toStdString();
    const auto* note = form->findChild<QLabel*>("DevelopingNote");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    // At 100 % it has too few: the RAW is developed whole and takes the preview's place, at the
    // same zoom; the picture says it is being developed until then.
    form->B_100PercentClick();
    ASSERT_TRUE(WaitFor([&] { return note->isVisible() || Green(Centre()); }));
    EXPECT_TRUE(note->isVisible() || Green(Centre()));
    const bool saidWhileDeveloping = note->isVisible() && Red(Centre());
    ASSERT_TRUE(Developed()) << Centre().name().toStdString();
    EXPECT_TRUE(saidWhileDeveloping) << "the enlarged preview was shown without a word";
    EXPECT_FALSE(note->isVisible()) << "and no longer once developed";
    EXPECT_EQ(form->PictureControl->CurrentImage().size(), QSize(800, 1200));
    EXPECT_EQ(form->ZoomSlider->value(), 100);
    EXPECT_FALSE(form->FitCheck->isChecked());
}

TEST_F(Raw, ASmallPreviewIsReplacedByAHalfSizeDevelopmentAndNoPreviewIsDevelopedAtOnce) {
    Dng("small.dng", "60x40", "1200x800");
    Dng("none.dng", "none", "1200x800");
    Open();
    ShowAndWait(*form, desktop + "/small.dng");
    ASSERT_EQ(form->Picture().Shown(), desktop + "/small.dng");
    // Fitted in the pane, 60 pixels are too few: half the sensor's arrives in their place.
    ASSERT_TRUE(Developed()) << Centre().name().toStdString();
    EXPECT_EQ(form->PictureControl->CurrentImage().size(), QSize(600, 400));
    EXPECT_EQ(form->PictureControl->FullSize(), QSize(1200, 800));
    ShowAndWait(*form, desktop + "/none.dng");
    ASSERT_EQ(form->Picture().Shown(), desktop + "/none.dng");
    EXPECT_TRUE(Green(Centre())) << Centre().name().toStdString();
}

// A card read that stopped halfway: the large (red) preview is cut, the small (blue) one whole.
// The small one shows, and stays when the sensor data it would be developed from is not there.
TEST_F(Raw, AFileCutShortShowsItsWholePreviewAndKeepsItWhenItCannotBeDeveloped) {
    const test::RunResult r = test::Run({"python3", TARVELO_SOURCE_DIR "/tests/support/make-raw-fixture.py",
                                         (desktop + "/cut.dng").toStdString(), "--preview", "1200x800",
                                         "--small-preview", "120x80", "--camera-layout", "--cut", "large"});
    ASSERT_EQ(r.status, 0) << r.err;
    Open();
    ShowAndWait(*form, desktop + "/cut.dng");
    ASSERT_EQ(form->Picture().Shown(), desktop + "/cut.dng");
    const auto blue = [&] {
        const QColor c = Centre();
        return c.blue() > 180 && c.red() < 60 && c.green() < 60;
    };
    EXPECT_TRUE(blue()) << Centre().name().toStdString();
    // Fitted in the pane, 120 pixels are too few: a development is asked for, and fails.
    const auto* note = form->findChild<QLabel*>("DevelopingNote");
    ASSERT_NE(note, nullptr);
    WaitFor([&] { return note->isVisible(); });
    ASSERT_TRUE(WaitFor([&] { return !note->isVisible(); }));
    QApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_FALSE(form->PictureControl->Empty()) << "the failed development took the preview away";
    EXPECT_TRUE(blue()) << Centre().name().toStdString();
}

// With the clipped parts on, a RAW file's shares come from its sensor values once it is shown:
// its thumbnail, a grey preview with nothing clipped, gets the mark its sensor data calls for.
TEST_F(Raw, TheSensorValuesMarkAThumbnailWhosePreviewHidTheClipping) {
    const test::RunResult r = test::Run({"python3", TARVELO_SOURCE_DIR "/tests/support/make-raw-fixture.py",
                                         (desktop + "/bright.dng").toStdString(), "--preview", "300x200",
                                         "--preview-colour", "rgb(128,128,128)", "--over", "0.3"});
    ASSERT_EQ(r.status, 0) << r.err;
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo")
        .setValue("view/showClipping", true);
    Open();
    const TThumbnailList& list = form->ThumbnailList();
    const auto mark = [&] {
        const TDDImage* cell = list.Control(list.IndexOf(desktop + "/bright.dng"));
        const auto* badge = cell ? cell->findChild<QLabel*>("ClippedBadge") : nullptr;
        return badge ? badge->text() : QString();
    };
    EXPECT_EQ(mark(), QString()) << "the preview shows nothing clipped";
    ShowAndWait(*form, desktop + "/bright.dng");
    ASSERT_TRUE(WaitFor([&] { return !mark().isEmpty(); })) << form->windowTitle().toStdString();
    EXPECT_EQ(mark(), QString::fromUtf8("▲"));
    EXPECT_TRUE(form->windowTitle().contains("30.0 %")) << form->windowTitle().toStdString();
}

TEST_F(Raw, APairIsTurnedByItsJpegAloneAndGoesToTheTrashAndBackWhole) {
    SavePicture(desktop + "/b.jpg", 64, 48, "JPEG");
    Dng("b.dng", "300x200");
    QFile sidecar(desktop + "/b.dng.xmp");
    ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
    sidecar.write("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    sidecar.close();
    SavePicture(desktop + "/c.jpg", 64, 48, "JPEG");
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray raw = bytes(desktop + "/b.dng");
    const QByteArray xmp = bytes(desktop + "/b.dng.xmp");
    Open();
    ASSERT_EQ(ThumbnailNames(), (QStringList{"b.jpg", "c.jpg"}));
    ShowAndWait(*form, desktop + "/b.jpg");
    auto run = [&](TWindowAction action) {
        form->Actions().Action(action)->trigger();
        SettleShown(*form);
    };
    run(TWindowAction::TurnClockwise);
    EXPECT_EQ(QImage(desktop + "/b.jpg").size(), QSize(48, 64));
    EXPECT_TRUE(form->Acting().StatusText().contains("RAW")) << form->Acting().StatusText().toStdString();
    EXPECT_EQ(bytes(desktop + "/b.dng"), raw) << "the RAW file is never written";
    run(TWindowAction::Trash);
    EXPECT_FALSE(QFileInfo::exists(desktop + "/b.jpg"));
    EXPECT_FALSE(QFileInfo::exists(desktop + "/b.dng"));
    EXPECT_FALSE(QFileInfo::exists(desktop + "/b.dng.xmp"));
    EXPECT_EQ(form->Picture().Shown(), desktop + "/c.jpg");
    run(TWindowAction::Undo);
    EXPECT_EQ(bytes(desktop + "/b.dng"), raw);
    EXPECT_EQ(bytes(desktop + "/b.dng.xmp"), xmp);
    EXPECT_EQ(form->Picture().Shown(), desktop + "/b.jpg");
    // Back in the list once, as a pair.
    EXPECT_TRUE(WaitFor([&] {
        return ThumbnailNames() == QStringList({"b.jpg", "c.jpg"});
    })) << ThumbnailNames().join(",").toStdString();
    EXPECT_TRUE(WaitFor([&] { return form->ThumbnailList().IsPaired(desktop + "/b.jpg"); }));
}

// A RAW file of which nothing can be shown is listed all the same, marked, and shown empty with
// the caption's mark: a photograph on a card read halfway is not to look as if it were not there.
// Other files that cannot be read stay out of the list unless asked for.
TEST_F(Raw, AnUnreadableRawFileIsListedMarkedAndShownEmptySayingNothing) {
    QFile bad(desktop + "/broken.nef");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(200, '\xff'));
    bad.close();
    QFile badJpeg(desktop + "/damaged.jpg");
    ASSERT_TRUE(badJpeg.open(QIODevice::WriteOnly));
    badJpeg.write(QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(200, '\x01'));
    badJpeg.close();
    SavePicture(desktop + "/ok.jpg", 60, 40);
    Open();
    ASSERT_TRUE(WaitFor([&] {
        return ThumbnailNames() == QStringList({"broken.nef", "ok.jpg"});
    })) << ThumbnailNames().join(",").toStdString();
    const TThumbnailList& list = form->ThumbnailList();
    EXPECT_TRUE(list.IsUnreadable(desktop + "/broken.nef"));
    const TDDImage* cell = list.Control(list.IndexOf(desktop + "/broken.nef"));
    ASSERT_NE(cell, nullptr);
    EXPECT_NE(cell->findChild<QLabel*>("UnreadableBadge"), nullptr);
    ShowAndWait(*form, desktop + "/broken.nef");
    EXPECT_EQ(form->Picture().Shown(), desktop + "/broken.nef");
    EXPECT_TRUE(form->PictureControl->Empty());
    EXPECT_TRUE(form->windowTitle().contains(QString::fromUtf8("読めません")))
        << form->windowTitle().toStdString();
}

}  // namespace
}  // namespace tarvelo
