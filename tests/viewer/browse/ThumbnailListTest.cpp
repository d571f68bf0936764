// The thumbnail list of a long folder: controls only near the view, bitmaps held within a budget
// and made again when they come back into view, the keys reaching pictures far down the list.
#include <gtest/gtest.h>

#include <QFrame>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <mutex>

#include "support/AnimatedGif.h"
#include "viewer/WindowFixture.h"
#include "viewer/app/Look.h"

namespace tarvelo {
namespace {

class LongList : public Window {
  protected:
    static constexpr int kCount = 60;
    void SetUp() override {
        Window::SetUp();
        for (int i = 0; i < kCount; ++i)
            SavePicture(QString("%1/p%2.png").arg(desktop).arg(i, 2, 10, QChar('0')), 20, 20);
        form = std::make_unique<TForm1>();
        // Each picture its own colour; every making counted.
        form->SetThumbnailMaker([this](const QString& path, qreal) {
            const int n = QFileInfo(path).baseName().mid(1).toInt();
            std::lock_guard lock(mutex);
            ++made[n];
            return Made(Colour(n));
        });
        form->show();
        SettleScan(*form);
    }
    static QColor Colour(int n) { return QColor(4 * n, 255 - 4 * n, 128); }
    int MadeCount(int n) {
        std::lock_guard lock(mutex);
        return made[n];
    }
    // Whether picture n is a control showing its own bitmap.
    bool Shows(int n) const {
        const TDDImage* control = form->ThumbnailList().Control(n);
        return control && !control->CurrentImage().isNull() &&
               control->CurrentImage().pixelColor(5, 5) == Colour(n);
    }
    QScrollBar* Bar() const { return form->ThumbnailScroll->verticalScrollBar(); }
    std::mutex mutex;
    int made[kCount] = {};
};

TEST_F(LongList, OnlyTheThumbnailsNearTheViewAreControlsAtTheirPlaces) {
    TThumbnailList& list = form->ThumbnailList();
    ASSERT_EQ(list.Count(), kCount);
    const std::vector<TDDImage*> controls = form->Thumbnails();
    ASSERT_FALSE(controls.empty());
    EXPECT_LT(controls.size(), size_t{kCount}) << "a folder far longer than the view";
    for (TDDImage* control : controls) {
        const int i = list.IndexOf(control->toolTip());
        ASSERT_GE(i, 0);
        EXPECT_EQ(control->geometry(), list.Place(i));
        EXPECT_EQ(control, list.Control(i));
    }
    EXPECT_TRUE(Shows(0));
    EXPECT_EQ(list.Control(kCount - 1), nullptr);
    EXPECT_EQ(form->ThumbnailScroll->widget()->height(), ThumbnailListHeight(kCount))
        << "the bar scrolls the whole list";
    // Every picture made once by the scan, none again.
    for (int n = 0; n < kCount; ++n) EXPECT_EQ(MadeCount(n), 1) << n;
}

TEST_F(LongList, BitmapsOutOfTheBudgetAreDroppedAndMadeAgainWhenTheyComeBackIntoView) {
    TThumbnailList& list = form->ThumbnailList();
    // No budget beyond the controls: only the bitmaps near the view are held.
    list.SetHeldBudget(0);
    EXPECT_TRUE(list.Held(0));
    EXPECT_FALSE(list.Held(kCount - 1));
    qint64 shown = 0;
    for (TDDImage* control : form->Thumbnails()) shown += control->CurrentImage().sizeInBytes();
    EXPECT_LE(list.HeldBytes(), shown);

    // To the end: its bitmaps are made again and shown, those of the top are let go unmade.
    Bar()->setValue(Bar()->maximum());
    ASSERT_TRUE(WaitFor([&] { return Shows(kCount - 1) && Shows(kCount - 2); }));
    EXPECT_EQ(MadeCount(kCount - 1), 2);
    EXPECT_EQ(list.Control(0), nullptr);
    EXPECT_FALSE(list.Held(0));
    EXPECT_EQ(MadeCount(0), 1);

    // And back to the top.
    Bar()->setValue(0);
    ASSERT_TRUE(WaitFor([&] { return Shows(0) && Shows(1); }));
    EXPECT_EQ(MadeCount(0), 2);
    EXPECT_EQ(list.Control(kCount - 1), nullptr);
}

TEST_F(LongList, TheKeysReachPicturesFarDownTheListAndScrollToThem) {
    TThumbnailList& list = form->ThumbnailList();
    Press(*form, form.get(), Qt::Key_End);
    EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), list.Path(kCount - 1));
    ASSERT_TRUE(WaitFor([&] { return Shows(kCount - 1); }));
    const QRect view(QPoint(0, Bar()->value()), form->ThumbnailScroll->viewport()->size());
    EXPECT_TRUE(view.contains(list.Place(kCount - 1))) << "scrolled into view";
    EXPECT_TRUE(form->ShownMark()->isVisible());
    EXPECT_TRUE(form->ShownMark()->geometry().contains(list.Place(kCount - 1)));
    Press(*form, form.get(), Qt::Key_Left);
    EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), list.Path(kCount - 2));
    // A click on a control brought into view shows its picture.
    TDDImage* control = list.Control(kCount - 3);
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(20, 20));
    SettleShown(*form);
    EXPECT_EQ(QString::fromStdU16String(form->PictureControl->FileName()), list.Path(kCount - 3));
}

// An animated GIF plays in its thumbnail; its first frame is the bitmap the list holds, so that it
// shows like any other when it comes into view.
// The selection, by clicks on the thumbnails and by the keys, step after step: a click selects
// one and shows it, Shift+click a range from the last one clicked, Ctrl+click adds or takes away
// one (never the shown one), Ctrl+A all, Esc back to the shown one alone, and a key that moves
// outside the selection makes the new picture the selection. Selected thumbnails carry a frame,
// and a drag from one hands over the whole selection.
TEST_F(LongList, ClicksAndKeysMakeTheSelectionEveryActionTakes) {
    TThumbnailList& list = form->ThumbnailList();
    const auto click = [&](int n, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        list.EnsureVisible(n);
        QApplication::processEvents();
        TDDImage* control = list.Control(n);
        ASSERT_NE(control, nullptr) << n;
        QTest::mouseClick(control, Qt::LeftButton, modifiers, QPoint(20, 20));
        SettleShown(*form);
    };
    const auto names = [&] {
        QStringList out;
        for (const QString& path : list.Selection()) out << QFileInfo(path).baseName();
        return out;
    };
    const auto range = [](int first, int last) {
        QStringList out;
        for (int i = first; i <= last; ++i) out << QString("p%1").arg(i, 2, 10, QChar('0'));
        return out;
    };
    const auto framed = [&](int n) {
        return list.Control(n) && list.Control(n)->findChild<QFrame*>("SelectedMark") != nullptr;
    };

    click(2);
    EXPECT_EQ(names(), range(2, 2));
    EXPECT_EQ(form->Picture().Shown(), desktop + "/p02.png");
    EXPECT_FALSE(framed(2)) << "one picture alone is marked as the shown one only";
    click(11, Qt::ShiftModifier);
    EXPECT_EQ(names(), range(2, 11)) << "Shift+click: the range from the last one clicked";
    EXPECT_EQ(form->Picture().Shown(), desktop + "/p11.png") << "and the clicked one shown";
    EXPECT_TRUE(framed(2) && framed(7) && framed(11));
    EXPECT_FALSE(framed(12));
    EXPECT_TRUE(form->windowTitle().contains(QString::fromUtf8("10 枚を選択")))
        << form->windowTitle().toStdString();
    click(5, Qt::ControlModifier);
    EXPECT_EQ(names(), range(2, 4) + range(6, 11)) << "Ctrl+click takes one away";
    EXPECT_FALSE(framed(5));
    click(5, Qt::ControlModifier);
    EXPECT_EQ(names(), range(2, 11)) << "and adds it again";
    click(11, Qt::ControlModifier);
    EXPECT_TRUE(names().contains("p11")) << "the shown picture stays selected";
    click(14, Qt::ShiftModifier);
    EXPECT_EQ(names(), range(11, 14)) << "a range from the last one clicked";

    form->Actions().Action(TWindowAction::SelectAll)->trigger();
    EXPECT_EQ(names(), range(0, kCount - 1));
    form->Actions().Action(TWindowAction::ClearSelection)->trigger();
    EXPECT_EQ(names(), range(14, 14)) << "Esc: the shown picture alone";
    click(3, Qt::ShiftModifier);
    ASSERT_EQ(names(), range(3, 14));
    // A drag from a selected thumbnail hands over the selection's files, in list order; one from
    // another thumbnail its own file.
    const TStrings dragged = list.Control(3)->DragFileNames();
    ASSERT_EQ(dragged.size(), 12u);
    EXPECT_EQ(dragged.front(), (desktop + "/p03.png").toStdU16String());
    EXPECT_EQ(dragged.back(), (desktop + "/p14.png").toStdU16String());
    EXPECT_EQ(list.Control(1)->DragFileNames(), TStrings{(desktop + "/p01.png").toStdU16String()});
    Press(*form, form->ExifTable, Qt::Key_Right);
    EXPECT_EQ(form->Picture().Shown(), desktop + "/p04.png");
    EXPECT_EQ(names(), range(3, 14)) << "moving within the selection keeps it";
    Press(*form, form->ExifTable, Qt::Key_End);
    EXPECT_EQ(names(), range(kCount - 1, kCount - 1)) << "moving outside it makes the new one the selection";
}

TEST_F(Window, AnAnimatedGifPlaysInItsThumbnail) {
    test::WriteFile((desktop + "/anim.gif").toStdString(),
                    test::FromString(test::AnimatedGif(40, 20, {0, 1, 2}, 2)));
    Open();
    TThumbnailList& list = form->ThumbnailList();
    ASSERT_EQ(list.Count(), 1);
    TDDImage* control = list.Control(0);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->Animated());
    EXPECT_TRUE(list.Held(0));
    QSet<QRgb> seen;
    QElapsedTimer t;
    t.start();
    while (seen.size() < 3 && t.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        seen.insert(control->CurrentImage().pixel(5, 5));
    }
    EXPECT_EQ(seen, (QSet<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)})) << "its three frames";
}

// The program's look keeps a vertical bar's handle long enough to see and take, and between its
// arrows, however long the list: a folder of ten thousand is 600,000 pixels high.
TEST(Look, AVerticalBarsHandleCanBeSeenAndStaysBetweenItsArrowsHoweverLongTheList) {
    ApplyLook(*qApp);
    struct Restore {
        ~Restore() { qApp->setStyleSheet(QString()); }
    } restore;
    QScrollBar bar(Qt::Vertical);
    bar.resize(17, 280);
    bar.setRange(0, ThumbnailListHeight(10000) - 270);
    bar.setPageStep(270);
    bar.show();
    for (const int value : {0, bar.maximum() / 2, bar.maximum()}) {
        SCOPED_TRACE(value);
        bar.setValue(value);
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = option.sliderValue = bar.value();
        option.pageStep = bar.pageStep();
        option.singleStep = bar.singleStep();
        option.subControls = QStyle::SC_All;
        const auto rect = [&](QStyle::SubControl part) {
            return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
        };
        const QRect handle = rect(QStyle::SC_ScrollBarSlider);
        EXPECT_GE(handle.height(), 20);
        EXPECT_GE(handle.top(), rect(QStyle::SC_ScrollBarSubLine).bottom()) << "clear of the up arrow";
        EXPECT_LE(handle.bottom(), rect(QStyle::SC_ScrollBarAddLine).top()) << "clear of the down arrow";
    }
}

}  // namespace
}  // namespace tarvelo
