// Acting on the shown picture from the window's keys: a turn on disk and on the screen, the trash
// with the next picture shown and the list following, undo, a rename refused with its reason on
// the status line or done, and a deletion for good only once confirmed.
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "exif/ExifInfo.h"
#include "viewer/WindowFixture.h"
#include "viewer/acting/FolderDialog.h"

namespace tarvelo {
namespace {

class Acting : public Window {
  protected:
    void SetUp() override {
        Window::SetUp();
        QDir().mkpath(home + "/.local/share");  // where the desktop's trash is made
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) SavePicture(desktop + "/" + name, 64, 48, "JPG");
        Open();
        ASSERT_EQ(ThumbnailNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
        Press(*form, form->ExifTable, Qt::Key_Home);
        ASSERT_EQ(Shown(), "a.jpg");
    }
    QString Shown() const {
        return QFileInfo(QString::fromStdU16String(form->PictureControl->FileName())).fileName();
    }
    // An action, and the picture it shows afterwards (the next one, or the file again) waited for.
    void Run(TWindowAction action) {
        form->Actions().Action(action)->trigger();
        SettleShown(*form);
    }
};

// What the status line drew, one text a paint.
class PaintedTexts : public QObject {
  public:
    QStringList texts;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) texts << static_cast<QLabel*>(watched)->text();
        return false;
    }
};

TEST_F(Acting, ATurnChangesTheFileAndThePaneAndUndoTurnsItBack) {
    PaintedTexts painted;
    form->findChild<QLabel*>("StatusLine")->installEventFilter(&painted);
    Run(TWindowAction::TurnClockwise);
    EXPECT_TRUE(painted.texts.contains(QString::fromUtf8("回転しています…")))
        << "the turn says it works while it does";
    EXPECT_EQ(QImage(desktop + "/a.jpg").size(), QSize(48, 64)) << "turned on disk";
    EXPECT_EQ(form->PictureControl->FullSize(), QSize(48, 64)) << "and on the screen";
    EXPECT_TRUE(form->Acting().StatusText().contains("回転")) << form->Acting().StatusText().toStdString();
    Run(TWindowAction::Undo);
    EXPECT_EQ(QImage(desktop + "/a.jpg").size(), QSize(64, 48));
    EXPECT_EQ(form->PictureControl->FullSize(), QSize(64, 48));
}

TEST_F(Acting, TheTrashShowsTheNextPictureAndUndoBringsTheFileBack) {
    Run(TWindowAction::Trash);
    EXPECT_FALSE(QFileInfo::exists(desktop + "/a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(home + "/.local/share/Trash/files/a.jpg"));
    EXPECT_EQ(Shown(), "b.jpg");
    EXPECT_TRUE(WaitFor([&] {
        return ThumbnailNames() == QStringList{"b.jpg", "c.jpg"};
    })) << "its thumbnail leaves";
    Run(TWindowAction::Undo);
    EXPECT_TRUE(QFileInfo::exists(desktop + "/a.jpg"));
    EXPECT_EQ(Shown(), "a.jpg");
    EXPECT_TRUE(WaitFor([&] { return ThumbnailNames() == QStringList{"a.jpg", "b.jpg", "c.jpg"}; }));
    // The last picture trashed shows the one before it.
    Press(*form, form->ExifTable, Qt::Key_Home);
    Press(*form, form->ExifTable, Qt::Key_End);
    ASSERT_EQ(Shown(), "c.jpg");
    Run(TWindowAction::Trash);
    EXPECT_EQ(Shown(), "b.jpg");
}

TEST_F(Acting, ARenameIsRefusedOnTheStatusLineOrDone) {
    QString answer = "b.jpg";
    form->Acting().SetAskName([&](const QString& name) {
        EXPECT_EQ(name, "a.jpg") << "the name is offered to be changed";
        return answer;
    });
    Run(TWindowAction::Rename);
    EXPECT_TRUE(form->Acting().StatusText().contains("同じ名前"))
        << form->Acting().StatusText().toStdString();
    // The status line is one line at the bottom; the menu bar on top, the columns keep the rest
    // of the window.
    QApplication::processEvents();
    const auto* status = form->findChild<QLabel*>("StatusLine");
    ASSERT_TRUE(status);
    EXPECT_LT(status->height(), 3 * status->fontMetrics().height());
    const auto* bar = form->findChild<QWidget*>("MenuBar");
    ASSERT_TRUE(bar);
    EXPECT_GE(form->ColumnSplitter->height() + status->height() + bar->height(), form->height() - 2);
    EXPECT_TRUE(QFileInfo::exists(desktop + "/a.jpg"));
    answer = "";  // cancelled
    Run(TWindowAction::Rename);
    EXPECT_TRUE(QFileInfo::exists(desktop + "/a.jpg"));
    answer = "z.jpg";
    Run(TWindowAction::Rename);
    EXPECT_TRUE(QFileInfo::exists(desktop + "/z.jpg"));
    EXPECT_EQ(Shown(), "z.jpg");
    EXPECT_TRUE(WaitFor([&] { return ThumbnailNames() == QStringList{"b.jpg", "c.jpg", "z.jpg"}; }));
    Run(TWindowAction::Undo);
    EXPECT_TRUE(QFileInfo::exists(desktop + "/a.jpg"));
    EXPECT_EQ(Shown(), "a.jpg");
}

// F2's own dialog offers the name with its base selected, so that typing keeps the extension.
TEST_F(Window, TheRenameDialogSelectsTheNameWithoutItsExtension) {
    SavePicture(desktop + "/IMG_0001.JPG", 40, 30, "JPEG");
    Open();
    ShowAndWait(*form, desktop + "/IMG_0001.JPG");
    QString offered, selected;
    QTimer::singleShot(300, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        offered = edit->text();
        selected = edit->selectedText();
        QTest::keyClicks(edit, "beach");
        dialog->accept();
    });
    form->Actions().Action(TWindowAction::Rename)->trigger();
    SettleShown(*form);
    EXPECT_EQ(offered, "IMG_0001.JPG");
    EXPECT_EQ(selected, "IMG_0001");
    EXPECT_TRUE(QFileInfo::exists(desktop + "/beach.JPG")) << "typing replaced the base alone";
}

TEST_F(Acting, DeletingForGoodWaitsForTheConfirmation) {
    bool confirm = false;
    form->Acting().SetConfirmDelete([&](const QString&) { return confirm; });
    Run(TWindowAction::DeleteForGood);
    EXPECT_TRUE(QFileInfo::exists(desktop + "/a.jpg"));
    confirm = true;
    Run(TWindowAction::DeleteForGood);
    EXPECT_FALSE(QFileInfo::exists(desktop + "/a.jpg"));
    EXPECT_FALSE(QFileInfo::exists(home + "/.local/share/Trash/files/a.jpg")) << "not in the trash";
    EXPECT_EQ(Shown(), "b.jpg");
}

TEST_F(Acting, AMoveShowsTheNextPictureAndTheFolderIsOfferedNextTime) {
    const QString kept = home + "/kept";
    QDir().mkpath(kept);
    QStringList offered;
    TPictureActing::TFolderAsk asked;
    form->Acting().SetAskFolder([&](const TPictureActing::TFolderAsk& ask) {
        asked = ask;
        offered = ask.recent;
        return kept;
    });
    bool replace = false;
    form->Acting().SetConfirmReplace([&](const QString&) { return replace; });
    Run(TWindowAction::CopyTo);
    EXPECT_TRUE(QFileInfo::exists(kept + "/a.jpg"));
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(asked.title, QString::fromUtf8("「a.jpg」をコピーするフォルダ"))
        << "the action and the file named";
    EXPECT_EQ(asked.start, desktop) << "the first time beside the picture";
    EXPECT_EQ(Shown(), "a.jpg") << "a copy leaves the picture where it is";
    // The same name there: left as it is unless replacing is confirmed.
    Run(TWindowAction::MoveTo);
    EXPECT_EQ(offered, QStringList{kept}) << "the folder used last is offered first";
    EXPECT_EQ(asked.title, QString::fromUtf8("「a.jpg」を移動するフォルダ"));
    EXPECT_EQ(asked.start, kept) << "then at the last folder used";
    EXPECT_TRUE(QFileInfo::exists(desktop + "/a.jpg"));
    EXPECT_TRUE(form->Acting().StatusText().contains(kept + "/a.jpg"))
        << form->Acting().StatusText().toStdString();
    replace = true;
    Run(TWindowAction::MoveTo);
    EXPECT_FALSE(QFileInfo::exists(desktop + "/a.jpg"));
    EXPECT_EQ(Shown(), "b.jpg");
    EXPECT_TRUE(WaitFor([&] { return ThumbnailNames() == QStringList{"b.jpg", "c.jpg"}; }));
    Run(TWindowAction::Undo);
    EXPECT_TRUE(QFileInfo::exists(desktop + "/a.jpg"));
    EXPECT_EQ(Shown(), "a.jpg");
}

// The window's own question: Enter in the folder's field never copies by itself; only the
// action's button does, and only once the field names a folder that is there.
TEST_F(Acting, EnterInTheFolderFieldDoesNotCopyOnlyTheActionsButtonDoes) {
    const QString kept = home + "/kept";
    QDir().mkpath(kept);
    struct Seen {
        QString title, field;
        bool openAfterEnter = false, actForHalfTyped = true, actForFolder = false;
    } seen;
    const auto answer = [&](bool act) {
        QTimer::singleShot(0, [&, act] {
            auto* dialog = qobject_cast<TFolderDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                // Another question: closed, so that the test ends.
                if (QWidget* other = QApplication::activeModalWidget()) other->close();
                FAIL() << "the folder's question is not the window's own";
            }
            seen.title = dialog->windowTitle();
            seen.field = dialog->Field()->text();
            dialog->Field()->setText(kept + "/not-y");
            seen.actForHalfTyped = dialog->ActButton()->isEnabled();
            dialog->Field()->setText(kept);
            seen.actForFolder = dialog->ActButton()->isEnabled();
            QTest::keyClick(dialog->Field(), Qt::Key_Return);
            seen.openAfterEnter = dialog->isVisible();
            if (act)
                QTest::mouseClick(dialog->ActButton(), Qt::LeftButton);
            else
                dialog->reject();
        });
    };
    answer(false);
    Run(TWindowAction::CopyTo);
    EXPECT_EQ(seen.title, QString::fromUtf8("「a.jpg」をコピーするフォルダ"));
    EXPECT_EQ(seen.field, desktop) << "the first time beside the picture";
    EXPECT_TRUE(seen.openAfterEnter) << "Enter left the question open";
    EXPECT_FALSE(seen.actForHalfTyped);
    EXPECT_TRUE(seen.actForFolder);
    EXPECT_FALSE(QFileInfo::exists(kept + "/a.jpg")) << "cancelled after Enter: nothing copied";
    answer(true);
    Run(TWindowAction::CopyTo);
    EXPECT_TRUE(seen.openAfterEnter);
    EXPECT_TRUE(QFileInfo::exists(kept + "/a.jpg")) << "the button copies";
    EXPECT_TRUE(QFileInfo::exists(desktop + "/a.jpg"));
}

TEST_F(Acting, AnExifRowEditedInThePaneIsWrittenOrRefusedAndUndone) {
    const auto read = [&] {
        TExifInfo info;
        info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
        info.SetImageFileName((desktop + "/a.jpg").toStdString());
        return QString::fromStdU16String(info.Artist());
    };
    // Only the rows the engine writes can be edited.
    EXPECT_TRUE(form->ExifTable->item(3, 1)->flags() & Qt::ItemIsEditable) << "撮影者";
    EXPECT_FALSE(form->ExifTable->item(6, 1)->flags() & Qt::ItemIsEditable) << "実効画像幅";
    EXPECT_FALSE(form->ExifTable->item(3, 0)->flags() & Qt::ItemIsEditable) << "a label";
    form->ExifTable->item(3, 1)->setText("Hanako");
    EXPECT_EQ(read(), "Hanako");
    EXPECT_EQ(form->ExifTable->item(3, 1)->text(), "Hanako") << "the row shows what the file has";
    // A date that is not one: refused on the status line, the row back to the file's value.
    form->ExifTable->item(9, 1)->setText("2023/13/45 99:00:00");
    EXPECT_FALSE(form->Acting().StatusText().isEmpty());
    EXPECT_EQ(form->ExifTable->item(9, 1)->text(), "");
    Run(TWindowAction::Undo);
    EXPECT_EQ(read(), "");
}

}  // namespace
}  // namespace tarvelo

namespace tarvelo {
namespace {

TEST_F(Window, AnOperationAKillCutShortIsPutRightAtTheNextStartAndSaid) {
    // A rename of a pair that a kill stopped halfway: a.jpg is c.jpg already, its RAW twin not.
    struct TStateHome {
        explicit TStateHome(const QString& folder) { qputenv("XDG_STATE_HOME", folder.toUtf8()); }
        ~TStateHome() { qunsetenv("XDG_STATE_HOME"); }
    } state(home + "/.local/state");
    SavePicture(desktop + "/c.jpg", 64, 48, "JPG");
    QFile raw(desktop + "/a.nef");
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("II*\0", 4);
    raw.close();
    ASSERT_TRUE(QDir().mkpath(home + "/.local/state/tarvelo"));
    QFile record(home + "/.local/state/tarvelo/journal-0-1");
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(("move " + desktop + "/a.jpg " + desktop + "/c.jpg\n").toUtf8());
    record.close();
    Open();
    EXPECT_TRUE(QFileInfo::exists(desktop + "/a.jpg")) << "the rename taken back";
    EXPECT_FALSE(QFileInfo::exists(desktop + "/c.jpg"));
    EXPECT_FALSE(record.exists()) << "the record ended";
    const QString said = form->Acting().StatusText();
    EXPECT_TRUE(said.contains("中断されていた操作を直しました") && said.contains("a.jpg"))
        << said.toStdString();
    EXPECT_EQ(ThumbnailNames(), QStringList{"a.jpg"});
}

// The status line is a fixed line: a message coming and going neither refits a fitted picture
// nor moves the list.
TEST_F(Window, AMessageOnTheStatusLineTakesNoRoomFromThePicture) {
    SavePicture(desktop + "/large.jpg", 1600, 1200, "JPEG");
    Open();
    ShowAndWait(*form, desktop + "/large.jpg");
    const auto drawn = [&] {
        QApplication::processEvents();
        const QRect dest = form->PictureControl->DestRect();
        return QRect(form->PictureControl->mapTo(form.get(), dest.topLeft()), dest.size());
    };
    const QRect fitted = drawn();
    const QRect list = form->ThumbnailScroll->geometry();
    ASSERT_LT(fitted.width(), 1600) << "fitted, smaller than the picture";
    form->Acting().Say("a message");
    EXPECT_EQ(drawn(), fitted);
    EXPECT_EQ(form->ThumbnailScroll->geometry(), list);
    form->Acting().Say("");
    EXPECT_EQ(drawn(), fitted);
}

}  // namespace
}  // namespace tarvelo
