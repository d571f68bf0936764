// Culling in the window: ratings, rejects and colour labels set by their keys, written where
// editors read them, shown on the thumbnail and in the caption, undone by Ctrl+Z; a RAW+JPEG
// pair's RAW file marked too; Z between the fit and 100 % around the pointer.
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <algorithm>

#include "viewer/WindowFixture.h"
#include "viewer/picture/PicturePane.h"

namespace tarvelo {
namespace {

// Each test drives the real window through its actions, then checks the result twice: what the
// window shows (title, badge, list), and what exiftool or a plain read finds in the files. The two
// views are independent, so a mark shown but not written fails, and so does one written but not
// shown.
class Culling : public Window {
  protected:
    // The base fixture is set up first, because gtest still runs TearDown when SetUp skips. The
    // skip covers every test of this fixture, those that start neither program included.
    void SetUp() override {
        Window::SetUp();
        if (!test::HaveProgram("exiftool") || !test::HaveProgram("python3"))
            GTEST_SKIP() << "exiftool or python3 missing";
    }
    // An action, and what it writes or shows waited for.
    void Run(TWindowAction action) {
        form->Actions().Action(action)->trigger();
        // Marks reach the file after trigger() has returned. Without this wait exiftool could read
        // the file before the new rating is in it.
        WaitFor([&] { return !form->Acting().MarksPending(); });
        SettleShown(*form);
    }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The -s3 option prints the bare value without the tag's name. A tag that is absent prints
    // nothing, so "" here means "not set", which the pair's test relies on after its undo.
    static std::string Exiftool(const char* tag, const QString& file) {
        std::string out = test::Run({"exiftool", "-s3", std::string("-") + tag, file.toStdString()}).out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // Empty when the thumbnail has no control, no badge label or no text, so an empty result does
    // not tell these apart.
    QString Badge(const QString& path) const {
        const TThumbnailList& list = form->ThumbnailList();
        const TDDImage* control = list.Control(list.IndexOf(path));
        const QLabel* badge = control ? control->findChild<QLabel*>("MarksBadge") : nullptr;
        return badge ? badge->text() : QString();
    }
};

TEST_F(Culling, RatingsLabelsAndRejectsAreWrittenShownAndUndone) {
    SavePicture(desktop + "/a.jpg", 64, 48, "JPEG");
    SavePicture(desktop + "/b.jpg", 64, 48, "JPEG");
    const QString a = desktop + "/a.jpg";
    const QByteArray original = Bytes(a);
    Open();
    ShowAndWait(*form, a);
    Run(TWindowAction::Rate3);
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", a), "3");
    EXPECT_TRUE(form->windowTitle().endsWith(QString::fromUtf8("(1/2) ★★★")))
        << form->windowTitle().toStdString();
    EXPECT_EQ(Badge(a), QString::fromUtf8("★★★"));
    EXPECT_TRUE(form->Acting().StatusText().contains(QString::fromUtf8("★★★")));
    EXPECT_EQ(form->Picture().Shown(), a) << "the picture stays on show";
    Run(TWindowAction::Label1);
    EXPECT_EQ(Exiftool("XMP-xmp:Label", a), "Red");
    // Matching the end of the title fixes the order too: count, stars, then the label in brackets.
    EXPECT_TRUE(form->windowTitle().endsWith(QString::fromUtf8("★★★ [Red]")))
        << form->windowTitle().toStdString();
    Run(TWindowAction::Reject);
    // A reject is stored as rating -1 in the same tag as the stars, so it replaces the 3 and the
    // first undo has to bring the 3 back.
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", a), "-1");
    EXPECT_EQ(Badge(a), QString::fromUtf8("✕"));
    // Undone one after another, back to the file as it was.
    Run(TWindowAction::Undo);
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", a), "3");
    Run(TWindowAction::Undo);
    // The three undos run in reverse: -1 back to 3, then Red removed, then the rating removed.
    Run(TWindowAction::Undo);
    // Comparing bytes is stricter than reading the tags: an empty XMP block left behind would fail
    // here.
    EXPECT_EQ(Bytes(a), original);
    EXPECT_TRUE(form->windowTitle().endsWith("(1/2)")) << form->windowTitle().toStdString();
    EXPECT_TRUE(Badge(a).isEmpty());
    // The folder's watch does not take the window's own writes for another file: the list stays.
    QApplication::processEvents(QEventLoop::AllEvents, 1200);
    EXPECT_EQ(ThumbnailNames(), (QStringList{"a.jpg", "b.jpg"}));
}

TEST_F(Culling, APairsRawFileIsRatedInItsSidecarAndTheRawStaysByteForByte) {
    SavePicture(desktop + "/p.jpg", 64, 48, "JPEG");
    const test::RunResult made =
        test::Run({"python3", TARVELO_SOURCE_DIR "/tests/support/make-raw-fixture.py",
                   (desktop + "/p.dng").toStdString(), "--preview", "300x200"});
    ASSERT_EQ(made.status, 0) << made.err;
    // Read before the window opens, so a change made at any later point shows up in the
    // comparison.
    const QByteArray raw = Bytes(desktop + "/p.dng");
    Open();
    ShowAndWait(*form, desktop + "/p.jpg");
    Run(TWindowAction::Rate4);
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", desktop + "/p.jpg"), "4");
    // The sidecar's name is the RAW file's full name plus .xmp, not p.xmp. One key press marks
    // both files, and one undo below takes both marks back.
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", desktop + "/p.dng.xmp"), "4");
    EXPECT_EQ(Bytes(desktop + "/p.dng"), raw);
    Run(TWindowAction::Undo);
    EXPECT_FALSE(QFileInfo::exists(desktop + "/p.dng.xmp")) << "the sidecar it made is gone";
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", desktop + "/p.jpg"), "");
}

// What a mark leaves is told from the edit and what the write replaced, as a reader reads the file
// afterwards: a label set on a picture rated only by Windows' EXIF stars keeps those stars.
TEST_F(Culling, ALabelKeepsTheStarsWindowsWroteAndTheCaptionSaysBoth) {
    const QString a = desktop + "/w.jpg";
    SavePicture(a, 64, 48, "JPEG");
    ASSERT_EQ(test::Run({"exiftool", "-q", "-overwrite_original", "-IFD0:Rating=4", a.toStdString()}).status,
              0);
    Open();
    ShowAndWait(*form, a);
    ASSERT_TRUE(WaitFor([&] { return Badge(a) == QString::fromUtf8("★★★★"); })) << "read from the EXIF block";
    Run(TWindowAction::Label2);
    EXPECT_EQ(Exiftool("XMP-xmp:Label", a), "Yellow");
    EXPECT_TRUE(form->windowTitle().endsWith(QString::fromUtf8("★★★★ [Yellow]")))
        << form->windowTitle().toStdString();
    EXPECT_EQ(form->ThumbnailList().Marks(a), (TMarks{4, "Yellow"}));
    EXPECT_EQ(ReadMarks(a.toStdString()), (TMarks{4, "Yellow"})) << "what a reader reads now";
}

TEST_F(Culling, TheListShowsWhatItsFilterLetsThroughAndMovesThroughThoseAlone) {
    const struct {
        const char* name;
        std::vector<std::string> tags;
    } files[] = {
        {"a.jpg", {"-XMP-xmp:Rating=4"}},
        {"b.jpg", {"-XMP-xmp:Rating=2"}},
        {"c.jpg", {"-XMP-xmp:Rating=-1"}},
        {"d.jpg", {}},
        {"e.jpg", {"-XMP-xmp:Rating=5", "-XMP-xmp:Label=Red"}},
        {"f.jpg", {"-EXIF:Rating=3"}},  // as Windows rates
    };
    for (const auto& f : files) {
        SavePicture(desktop + "/" + f.name, 64, 48, "JPEG");
        if (f.tags.empty()) continue;
        std::vector<std::string> argv = {"exiftool", "-q", "-overwrite_original"};
        argv.insert(argv.end(), f.tags.begin(), f.tags.end());
        argv.push_back((desktop + "/" + f.name).toStdString());
        ASSERT_EQ(test::Run(argv).status, 0);
    }
    const struct {
        int minimumRating;
        const char* label;
        bool hideRejects;
        QStringList listed;
    } cases[] = {
        {0, "", false, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}},
        {3, "", true, {"a.jpg", "e.jpg", "f.jpg"}},
        {0, "", true, {"a.jpg", "b.jpg", "d.jpg", "e.jpg", "f.jpg"}},
        {0, "Red", false, {"e.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimumRating);
        form.reset();
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo");
        settings.setValue("view/minimumRating", c.minimumRating);
        settings.setValue("view/label", c.label);
        settings.setValue("view/hideRejects", c.hideRejects);
        settings.sync();
        Open();
        EXPECT_EQ(ThumbnailNames(), c.listed);
    }
    // The count and the moves follow the filtered list.
    ShowAndWait(*form, desktop + "/e.jpg");
    EXPECT_TRUE(form->windowTitle().contains("(1/1)")) << form->windowTitle().toStdString();
    form.reset();
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo")
        .setValue("view/minimumRating", 3);
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo").setValue("view/label", "");
    Open();
    ShowAndWait(*form, desktop + "/a.jpg");
    Run(TWindowAction::Next);
    EXPECT_EQ(form->Picture().Shown(), desktop + "/e.jpg");
    EXPECT_TRUE(form->windowTitle().contains("(2/3)")) << form->windowTitle().toStdString();
    // The filter is said in the caption and in the list's line: never taken for the folder.
    const auto* line = form->findChild<QLabel*>("ListLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QString::fromUtf8("6 枚中 3 枚を表示: ★★★ 以上"));
    EXPECT_TRUE(form->windowTitle().endsWith(QString::fromUtf8("［★★★ 以上］")))
        << form->windowTitle().toStdString();
    // Rated below the filter, the picture stays while it is shown and leaves the list once the
    // next one is.
    Run(TWindowAction::Rate1);
    EXPECT_EQ(ThumbnailNames(), (QStringList{"a.jpg", "e.jpg", "f.jpg"}));
    Run(TWindowAction::Next);
    EXPECT_EQ(form->Picture().Shown(), desktop + "/f.jpg");
    EXPECT_EQ(ThumbnailNames(), (QStringList{"a.jpg", "f.jpg"}));
    EXPECT_EQ(line->text(), QString::fromUtf8("6 枚中 2 枚を表示: ★★★ 以上"));
}

// Blown highlights and black at a glance: a thumbnail with much of it clipped is marked (▲ over,
// ▼ under), and the list's menu hides the pictures with more than a share clipped, kept.
TEST_F(Culling, MuchClippedPicturesAreMarkedAndCanBeHidden) {
    const auto banded = [&](const QString& name, QColor band, int rows) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 200; ++x) image.setPixelColor(x, y, band);
        ASSERT_TRUE(image.save(desktop + "/" + name, "PNG"));
    };
    banded("blown.png", Qt::white, 20);  // 20 % over
    banded("dark.png", Qt::black, 10);   // 10 % under
    banded("fine.png", Qt::white, 1);    // 1 %: no mark
    Open();
    ASSERT_EQ(ThumbnailNames(), (QStringList{"blown.png", "dark.png", "fine.png"}));
    const TThumbnailList& list = form->ThumbnailList();
    const auto mark = [&](const char* name) {
        const TDDImage* cell = list.Control(list.IndexOf(desktop + "/" + name));
        const auto* badge = cell ? cell->findChild<QLabel*>("ClippedBadge") : nullptr;
        return badge ? badge->text() : QString();
    };
    EXPECT_EQ(mark("blown.png"), QString::fromUtf8("▲"));
    EXPECT_EQ(mark("dark.png"), QString::fromUtf8("▼"));
    EXPECT_EQ(mark("fine.png"), QString());

    QMenu* menu = OpenListMenu();
    ASSERT_NE(menu, nullptr);
    auto* clipped = menu->findChild<QMenu*>("ClippedFilter");
    ASSERT_NE(clipped, nullptr);
    QAction* hide = nullptr;
    for (QAction* a : clipped->actions())
        if (a->text() == QString::fromUtf8("5 % を超えるものを隠す")) hide = a;
    ASSERT_NE(hide, nullptr);
    hide->trigger();
    menu->close();
    SettleScan(*form);
    EXPECT_EQ(ThumbnailNames(), QStringList{"fine.png"});
    EXPECT_EQ(form->findChild<QLabel*>("ListLine")->text(),
              QString::fromUtf8("3 枚中 1 枚を表示: 白飛び・黒つぶれ 5 % 以下"));
    // Kept for the next start.
    form.reset();
    Open();
    EXPECT_EQ(ThumbnailNames(), QStringList{"fine.png"});
}

// A file damaged on the card does not just disappear: the list's line counts what could not be
// read.
TEST_F(Culling, TheFilesThatCannotBeReadAreCountedInTheListsLine) {
    SavePicture(desktop + "/good.jpg", 64, 48, "JPEG");
    for (const char* bad : {"cut.jpg", "noise.png"}) {
        QFile file(desktop + "/" + bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xFF\xD8\xFF\xE0") + " not a picture at all");
    }
    Open();
    EXPECT_EQ(ThumbnailNames(), QStringList{"good.jpg"});
    EXPECT_EQ(form->ProbedUnreadable(), 2);
    EXPECT_EQ(form->findChild<QLabel*>("ListLine")->text(), QString::fromUtf8("1 枚、2 枚は読めません"));

    // The list's menu lists them too, marked, and keeps that for the next start.
    QMenu* menu = OpenListMenu();
    ASSERT_NE(menu, nullptr);
    auto* showThem = menu->findChild<QAction*>("ShowUnreadable");
    ASSERT_NE(showThem, nullptr);
    EXPECT_EQ(showThem->text(), QString::fromUtf8("読めないファイルも表示（2 枚）"));
    showThem->trigger();
    menu->close();
    SettleScan(*form);
    form.reset();
    Open();
    EXPECT_EQ(ThumbnailNames(), (QStringList{"cut.jpg", "good.jpg", "noise.png"}));
    EXPECT_EQ(form->ProbedUnreadable(), 2) << "still counted";
    EXPECT_EQ(form->findChild<QLabel*>("ListLine")->text(), QString::fromUtf8("1 枚、2 枚は読めません"))
        << "counted once";
    const TThumbnailList& list = form->ThumbnailList();
    for (const char* name : {"cut.jpg", "noise.png"}) {
        const TDDImage* control = list.Control(list.IndexOf(desktop + "/" + name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_NE(control->findChild<QLabel*>("UnreadableBadge"), nullptr) << name;
    }
    EXPECT_EQ(list.Control(list.IndexOf(desktop + "/good.jpg"))->findChild<QLabel*>("UnreadableBadge"),
              nullptr);

    // Moving through the list shows each, empty and said in the caption, and goes on past it.
    ShowAndWait(*form, desktop + "/good.jpg");
    Run(TWindowAction::Next);
    EXPECT_EQ(form->Picture().Shown(), desktop + "/noise.png");
    EXPECT_TRUE(form->windowTitle().contains(QString::fromUtf8("［読めません］")))
        << form->windowTitle().toStdString();
    EXPECT_TRUE(form->PictureControl->Empty());
    Run(TWindowAction::First);
    EXPECT_EQ(form->Picture().Shown(), desktop + "/cut.jpg");
    Run(TWindowAction::Next);
    EXPECT_EQ(form->Picture().Shown(), desktop + "/good.jpg")
        << "a file that cannot be read does not stop the moves";
    EXPECT_FALSE(form->windowTitle().contains(QString::fromUtf8("［読めません］")));

    // Selected with the others, it goes to the trash like any picture, and comes back.
    QTest::mouseClick(list.Control(list.IndexOf(desktop + "/cut.jpg")), Qt::LeftButton);
    SettleShown(*form);
    QTest::mouseClick(list.Control(list.IndexOf(desktop + "/noise.png")), Qt::LeftButton, Qt::ShiftModifier);
    SettleShown(*form);
    ASSERT_EQ(list.SelectedCount(), 3);
    Run(TWindowAction::Trash);
    EXPECT_FALSE(QFile::exists(desktop + "/cut.jpg"));
    EXPECT_FALSE(QFile::exists(desktop + "/noise.png"));
    EXPECT_EQ(QDir(home + "/.local/share/Trash/files").entryList(QDir::Files).size(), 3);
    Run(TWindowAction::Undo);
    EXPECT_TRUE(QFile::exists(desktop + "/cut.jpg"));
    EXPECT_TRUE(QFile::exists(desktop + "/noise.png"));
}

TEST_F(Culling, TwoPicturesAreComparedSideBySideWithZoomAndPanTogether) {
    for (const auto& [name, colour] :
         {std::pair{"a.png", Qt::red}, std::pair{"b.png", Qt::blue}, std::pair{"c.png", Qt::green}}) {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(desktop + "/" + name));
    }
    Open();
    ShowAndWait(*form, desktop + "/a.png");
    // C without a second picture chosen says what to do.
    Run(TWindowAction::Compare);
    EXPECT_FALSE(form->Comparing());
    EXPECT_FALSE(form->Acting().StatusText().isEmpty());
    // Ctrl+click on a thumbnail chooses the second; the one on show stays.
    const TThumbnailList& list = form->ThumbnailList();
    QTest::mouseClick(list.Control(list.IndexOf(desktop + "/b.png")), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(form->SecondPicture(), desktop + "/b.png");
    EXPECT_EQ(form->Picture().Shown(), desktop + "/a.png");
    Run(TWindowAction::Compare);
    ASSERT_TRUE(form->Comparing());
    TComparePane& pane = form->ComparePane();
    ASSERT_TRUE(WaitFor([&] { return pane.Ready(); }));
    auto colourAt = [&](int side) {
        const QImage shot = pane.grab().toImage();
        return shot.pixelColor(pane.PictureRect(side).center());
    };
    EXPECT_EQ(colourAt(0), QColor(Qt::red));
    EXPECT_EQ(colourAt(1), QColor(Qt::blue));
    EXPECT_LE(pane.PictureRect(0).width(), pane.SideRect(0).width()) << "each fitted to its half";
    // The rows follow the picture under the pointer: onto the right half from outside the pane,
    // then after Right, without a move, the picture that came there.
    QSignalSpy hovered(&pane, &TComparePane::Hovered);
    QTest::mouseMove(&pane, pane.SideRect(1).center());
    ASSERT_FALSE(hovered.isEmpty());
    EXPECT_EQ(hovered.last().at(0).toString(), desktop + "/b.png");
    QTest::mouseMove(&pane, pane.SideRect(1).center() + QPoint(3, 3));
    EXPECT_EQ(hovered.size(), 1) << "told once a picture";
    // Zoom and pan move both together; with Shift a drag moves one alone.
    const QRect left = pane.PictureRect(0);
    pane.ZoomAt(pane.SideRect(0).center(), 2);
    EXPECT_GT(pane.Zoom(), 0);
    EXPECT_EQ(pane.PictureRect(0).size(), pane.PictureRect(1).size());
    EXPECT_GT(pane.PictureRect(0).width(), left.width());
    const QRect zoomedLeft = pane.PictureRect(0), zoomedRight = pane.PictureRect(1);
    pane.Pan(QPoint(12, 5), false, 0);
    EXPECT_EQ(pane.PictureRect(0), zoomedLeft.translated(12, 5));
    EXPECT_EQ(pane.PictureRect(1), zoomedRight.translated(12, 5));
    pane.Pan(QPoint(-7, 0), true, 1);
    EXPECT_EQ(pane.PictureRect(0), zoomedLeft.translated(12, 5));
    EXPECT_EQ(pane.PictureRect(1), zoomedRight.translated(5, 5));
    // Right puts the next picture in the second's place.
    Run(TWindowAction::Next);
    EXPECT_EQ(pane.Path(1), desktop + "/c.png");
    ASSERT_TRUE(WaitFor([&] { return pane.Ready(); }));
    EXPECT_EQ(colourAt(1), QColor(Qt::green));
    EXPECT_EQ(hovered.last().at(0).toString(), desktop + "/c.png")
        << "the rows of the picture now under the pointer";
    QTest::mouseMove(&pane, pane.SideRect(0).center());
    EXPECT_EQ(hovered.last().at(0).toString(), desktop + "/a.png");
    EXPECT_EQ(form->Picture().Shown(), desktop + "/a.png");
    // Z: 100 % in both, and back to the fit.
    Run(TWindowAction::ZoomAtPointer);
    EXPECT_EQ(pane.Zoom(), 0) << "zoomed: back to the fit";
    Run(TWindowAction::ZoomAtPointer);
    EXPECT_EQ(pane.Zoom(), 100);
    EXPECT_EQ(pane.PictureRect(0).size(), QSize(300, 200));
    EXPECT_EQ(pane.PictureRect(1).size(), QSize(300, 200));
    // Esc goes back to one picture.
    Run(TWindowAction::LeaveFullScreen);
    EXPECT_FALSE(form->Comparing());
    EXPECT_FALSE(form->FullScreen());

    // Three selected: three side by side, the shown one first; Right replaces the last.
    TThumbnailList& pick = form->ThumbnailList();
    pick.Pick(desktop + "/a.png", TThumbnailList::TPick::Alone);
    pick.Pick(desktop + "/c.png", TThumbnailList::TPick::Range);
    ASSERT_EQ(pick.SelectedCount(), 3);
    Run(TWindowAction::Compare);
    ASSERT_TRUE(form->Comparing());
    ASSERT_TRUE(WaitFor([&] { return pane.Ready(); }));
    EXPECT_EQ(pane.Count(), 3);
    EXPECT_EQ(colourAt(0), QColor(Qt::red));
    EXPECT_EQ(colourAt(1), QColor(Qt::blue));
    EXPECT_EQ(colourAt(2), QColor(Qt::green));
    EXPECT_LT(pane.SideRect(2).left(), pane.width()) << "the third beside the other two";
    Run(TWindowAction::Compare);
    EXPECT_FALSE(form->Comparing());
}

TEST_F(Culling, ZShowsOneHundredPercentAroundThePointerAndBack) {
    SavePicture(desktop + "/big.png", 3000, 2000, "PNG");
    Open();
    ShowAndWait(*form, desktop + "/big.png");
    ASSERT_TRUE(form->FitCheck->isChecked());
    QScrollArea* pane = form->findChild<TPicturePane*>()->DropPanel;
    // The picture's rectangle in the viewport's coordinates, so scrolling counts: its left edge
    // goes negative once the picture is scrolled to the right.
    auto shown = [&] {
        return form->PictureControl->DestRect().translated(
            form->PictureControl->mapTo(pane->viewport(), QPoint(0, 0)));
    };
    // The pointer is not over the picture here: its middle stays where it was on the screen.
    const QPoint middle = shown().center();
    Run(TWindowAction::ZoomAtPointer);
    EXPECT_FALSE(form->FitCheck->isChecked());
    EXPECT_EQ(form->ZoomSlider->value(), 100);
    EXPECT_EQ(shown().size(), QSize(3000, 2000));
    // The share of the picture's width left of the old middle point. If that point is at x = 400,
    // the left edge must be near -1100: 1500 / 3000 = 0.5. The tolerance of 0.01 allows 30 pixels
    // across and 20 down.
    EXPECT_NEAR(double(middle.x() - shown().x()) / 3000, 0.5, 0.01);
    EXPECT_NEAR(double(middle.y() - shown().y()) / 2000, 0.5, 0.01);
    Run(TWindowAction::ZoomAtPointer);
    EXPECT_TRUE(form->FitCheck->isChecked());
}

// A card written by another system: a picture whose name is no UTF-8 (Latin-1 "café.jpg") is
// listed with its thumbnail, shown with its EXIF rows, named in the caption with U+FFFD for the
// byte, rated into the very file, and trashed and brought back, as a file of any name.
TEST_F(Culling, APictureWhoseNameIsNoUtf8IsListedShownRatedAndTrashed) {
    QDir().mkpath(home + "/.local/share");
    SavePicture(desktop + "/a.jpg", 64, 48, "JPEG");
    SavePicture(desktop + "/made.jpg", 64, 48, "JPEG");
    ASSERT_EQ(test::Run({"exiftool", "-q", "-overwrite_original", "-Make=CardMaker",
                         NativeFileName(desktop + "/made.jpg")})
                  .status,
              0);
    const std::string bytes = NativeFileName(desktop) + "/caf\xE9.jpg";
    ASSERT_EQ(::rename(NativeFileName(desktop + "/made.jpg").c_str(), bytes.c_str()), 0);
    const QString odd = PathFromNative(bytes);
    Open();
    EXPECT_EQ(ThumbnailNames(), (QStringList{"a.jpg", PathFromNative("caf\xE9.jpg")}))
        << "listed with its thumbnail";
    ShowAndWait(*form, odd);
    ASSERT_EQ(form->Picture().Shown(), odd);
    EXPECT_EQ(form->PictureControl->FullSize(), QSize(64, 48)) << "its pixels on show";
    const auto& rows = form->Summary().Rows();
    EXPECT_TRUE(std::ranges::any_of(rows, [](const TSummaryRow& row) { return row.value == u"CardMaker"; }))
        << "its EXIF rows";
    EXPECT_TRUE(form->windowTitle().contains(QString::fromUtf8("caf\uFFFD.jpg")))
        << form->windowTitle().toStdString();

    Run(TWindowAction::Rate3);
    EXPECT_EQ(test::Run({"exiftool", "-s3", "-XMP-xmp:Rating", bytes}).out, "3\n")
        << "written into the file itself";
    EXPECT_TRUE(form->windowTitle().endsWith(QString::fromUtf8("★★★"))) << form->windowTitle().toStdString();
    EXPECT_FALSE(QFileInfo::exists(desktop + "/caf\uFFFD.jpg")) << "no file of the shown name was made";

    Run(TWindowAction::Trash);
    struct stat st {};
    EXPECT_NE(::stat(bytes.c_str(), &st), 0) << "gone to the trash";
    EXPECT_EQ(::stat((NativeFileName(home) + "/.local/share/Trash/files/caf\xE9.jpg").c_str(), &st), 0);
    Run(TWindowAction::Undo);
    EXPECT_EQ(::stat(bytes.c_str(), &st), 0) << "and back";
    EXPECT_TRUE(WaitFor([&] { return form->ThumbnailList().IndexOf(odd) >= 0; }));
}

// A selection is one step: ten pictures rated at once (one of them, with another name, refused
// and named, the others rated), one undo takes all back; five trashed at once come back at once.
TEST_F(Culling, ASelectionIsRatedAndTrashedAsOneStepAndUndoneAsOne) {
    QDir().mkpath(home + "/.local/share");
    QStringList all;
    for (int i = 0; i < 12; ++i) {
        all << QString("%1/s%2.jpg").arg(desktop).arg(i, 2, 10, QChar('0'));
        SavePicture(all.back(), 32, 24, "JPEG");
    }
    // s05 has a second name: its content is never rewritten under one of them.
    ASSERT_EQ(::link(NativeFileName(all[5]).c_str(), NativeFileName(home + "/other-name.jpg").c_str()), 0);
    Open();
    ShowAndWait(*form, all[1]);
    TThumbnailList& list = form->ThumbnailList();
    list.Pick(all[1], TThumbnailList::TPick::Alone);
    list.Pick(all[10], TThumbnailList::TPick::Range);
    ASSERT_EQ(list.Selection(), all.mid(1, 10));
    // The picture on show drags the selection out, as its thumbnails do.
    TStrings selected;
    for (const QString& path : all.mid(1, 10)) selected.push_back(path.toStdU16String());
    EXPECT_EQ(form->PictureControl->DragFileNames(), selected);
    const auto ratings = [&](const QStringList& files) {
        std::vector<std::string> argv{"exiftool", "-T", "-f", "-XMP-xmp:Rating"};  // a line a file
        for (const QString& f : files) argv.push_back(NativeFileName(f));
        return QString::fromStdString(test::Run(argv).out).split('\n', Qt::SkipEmptyParts);
    };

    Run(TWindowAction::Rate3);
    EXPECT_EQ(ratings(all), (QStringList{"-", "3", "3", "3", "3", "-", "3", "3", "3", "3", "3", "-"}))
        << "the ten but the one with another name";
    const QString said = form->Acting().StatusText();
    EXPECT_TRUE(said.contains(QString::fromUtf8("10 枚")) && said.contains("s05.jpg")) << said.toStdString();
    EXPECT_EQ(list.Marks(all[7]).rating, 3) << "the list knows";
    Run(TWindowAction::Undo);
    EXPECT_EQ(ratings(all), QStringList(12, "-")) << "one undo, all of them";
    EXPECT_TRUE(form->Acting().StatusText().contains(
        QString::fromUtf8("元に戻しました: 「s10.jpg ほか 8 枚」の評価")))
        << "what was undone: " << form->Acting().StatusText().toStdString();

    list.Pick(all[2], TThumbnailList::TPick::Alone);
    ShowAndWait(*form, all[2]);
    list.Pick(all[6], TThumbnailList::TPick::Range);
    ShowAndWait(*form, all[6]);
    ASSERT_EQ(list.Selection(), all.mid(2, 5));
    Run(TWindowAction::Trash);
    for (int i = 2; i <= 6; ++i) EXPECT_FALSE(QFileInfo::exists(all[i])) << i;
    EXPECT_EQ(QDir(home + "/.local/share/Trash/files").entryList(QDir::Files).size(), 5);
    EXPECT_EQ(form->Picture().Shown(), all[7]) << "the first picture after the selection shows";
    EXPECT_TRUE(form->Acting().StatusText().contains(QString::fromUtf8("ほか 4 枚")))
        << form->Acting().StatusText().toStdString();
    Run(TWindowAction::Undo);
    for (int i = 2; i <= 6; ++i) EXPECT_TRUE(QFileInfo::exists(all[i])) << i;
    EXPECT_TRUE(form->Acting().StatusText().contains(QString::fromUtf8("ほか 4 枚」のごみ箱への移動")))
        << form->Acting().StatusText().toStdString();
    EXPECT_TRUE(QDir(home + "/.local/share/Trash/files").entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace tarvelo
