#include "viewer/app/WindowActions.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace tarvelo {

namespace {

using enum TWindowAction;
using enum TActionScope;

constexpr TActionRow kRows[] = {
    {Next, "next", "Right; Space; PgDown", Window, "the next picture of the list",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "次の写真"), TMenu::Go},
    {Previous, "previous", "Left; Backspace; PgUp", Window, "the previous picture",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "前の写真"), TMenu::Go},
    {First, "first", "Home", Window, "the first picture",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "最初の写真"), TMenu::Go},
    {Last, "last", "End", Window, "the last picture",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "最後の写真"), TMenu::Go},
    {ZoomIn, "zoomIn", "+", Window, "zoom in by 25 %", QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "拡大"),
     TMenu::View},
    {ZoomOut, "zoomOut", "-", Window, "zoom out by 25 %",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "縮小"), TMenu::View},
    {ActualSize, "actualSize", "1", Window, "100 %", QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "100 %"),
     TMenu::View},
    {Fit, "fit", "0; *", Window, "\"Auto\": fitted to the pane",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "ペインに合わせる（Auto）"), TMenu::View},
    {Reload, "reload", "F5", Window, "list the folder again",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "フォルダを読み直す"), TMenu::File},
    {FullScreen, "fullScreen", "F11", Window, "full screen on or off",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "全画面表示"), TMenu::View},
    {LeaveFullScreen, "leaveFullScreen", "Esc", InFullScreen, "leave full screen",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "全画面表示を終える"), TMenu::View},
    {Slideshow, "slideshow", "S", Window, "start or stop a slideshow of the listed pictures",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "スライドショー"), TMenu::View},
    {TurnClockwise, "turnClockwise", "Ctrl+R", Window, "turn the shown picture clockwise, without loss",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "右に回転"), TMenu::Edit},
    {TurnCounterClockwise, "turnCounterClockwise", "Ctrl+Shift+R", Window,
     "turn the shown picture counter-clockwise, without loss",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "左に回転"), TMenu::Edit},
    {Trash, "trash", "Del", Window, "move the shown picture to the trash",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "ごみ箱に移す"), TMenu::File},
    {DeleteForGood, "deleteForGood", "Shift+Del", Window, "delete the shown picture for good, once confirmed",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "完全に削除…"), TMenu::File},
    {Rename, "rename", "F2", Window, "rename the shown picture",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "名前の変更…"), TMenu::File},
    {CopyTo, "copyTo", "Ctrl+Shift+C", Window, "copy the shown picture to a folder",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "フォルダにコピー…"), TMenu::File},
    {MoveTo, "moveTo", "Ctrl+Shift+M", Window, "move the shown picture to a folder",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "フォルダに移動…"), TMenu::File},
    {Undo, "undo", "Ctrl+Z", Window,
     "undo the last turn, deletion to the trash, rename, copy, move, EXIF edit, rating or label",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "元に戻す"), TMenu::Edit},
    {Rate1, "rate1", "Ctrl+1", Window, "rate the shown picture 1 star",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "★"), TMenu::Marks},
    {Rate2, "rate2", "Ctrl+2", Window, "rate it 2 stars", QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "★★"),
     TMenu::Marks},
    {Rate3, "rate3", "Ctrl+3", Window, "rate it 3 stars", QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "★★★"),
     TMenu::Marks},
    {Rate4, "rate4", "Ctrl+4", Window, "rate it 4 stars",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "★★★★"), TMenu::Marks},
    {Rate5, "rate5", "Ctrl+5", Window, "rate it 5 stars",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "★★★★★"), TMenu::Marks},
    {RateNone, "rateNone", "Ctrl+0", Window, "take its rating away",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "評価を外す"), TMenu::Marks},
    {Reject, "reject", "X", Window, "reject it (rating -1)",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "不採用"), TMenu::Marks},
    {Label1, "label1", "Alt+1", Window, "its colour label red",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "ラベル: 赤"), TMenu::Marks},
    {Label2, "label2", "Alt+2", Window, "its colour label yellow",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "ラベル: 黄"), TMenu::Marks},
    {Label3, "label3", "Alt+3", Window, "its colour label green",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "ラベル: 緑"), TMenu::Marks},
    {Label4, "label4", "Alt+4", Window, "its colour label blue",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "ラベル: 青"), TMenu::Marks},
    {Label5, "label5", "Alt+5", Window, "its colour label purple",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "ラベル: 紫"), TMenu::Marks},
    {LabelNone, "labelNone", "Alt+0", Window, "take its colour label away",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "ラベルを外す"), TMenu::Marks},
    {EditCaptions, "editCaptions", "Ctrl+K", Window,
     "the selection's title, caption, keywords and credits, written to IPTC and XMP; templates",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "キャプションとキーワード…"), TMenu::Edit},
    {ZoomAtPointer, "zoomAtPointer", "Z", Window, "100 % around the pointer, or back to the fit",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "ポインタの位置で 100 %"), TMenu::View},
    {ShowFocus, "showFocus", "F", Window,
     "the camera's focus areas over the picture, on or off (kept); Z then zooms to them",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "合焦位置を表示"), TMenu::View},
    {ShowFacts, "showFacts", "I", Window,
     "the shooting facts over the picture's foot: camera, lens, exposure, ISO, date, marks (kept)",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "撮影情報を表示"), TMenu::View},
    {ShowHistogram, "showHistogram", "H", Window,
     "the histogram over the picture, on or off (kept; a click moves it to the next corner)",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "ヒストグラムを表示"), TMenu::View},
    {ShowClipping, "showClipping", "J", Window,
     "the clipped parts over the picture, red over and blue under, the shares in the caption (kept)",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "白飛び・黒つぶれを表示"), TMenu::View},
    {Compare, "compare", "C", Window,
     "the shown picture beside the one Ctrl+clicked in the list, or back to one picture",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "並べて比べる"), TMenu::View},
    {SearchList, "searchList", "Ctrl+F", Window,
     "search the list's titles, captions, keywords and names (a field above the list; Esc ends it)",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "リストを検索…"), TMenu::Go},
    {SelectAll, "selectAll", "Ctrl+A", Window, "select every listed picture: the actions take them all",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "すべて選択"), TMenu::Edit},
    {ClearSelection, "clearSelection", "Esc", Browsing, "back to the shown picture alone",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "選択を解除"), TMenu::Edit},
    {ShowMenuBar, "showMenuBar", "Ctrl+M", Window, "show or hide the menu bar (kept)",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "メニューバー"), TMenu::View},
    {Help, "help", "F1; ?", Window, "the table of keys",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "キーの一覧"), TMenu::Help},
    {Close, "close", "Ctrl+Q; Ctrl+W", Window, "close the window",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "閉じる"), TMenu::File},
    {CopyRows, "copyRows", "Ctrl+C", ExifList, "copy the selected EXIF rows",
     QT_TRANSLATE_NOOP("tarvelo::TWindowActions", "行をコピー"), TMenu::Edit},
};

}  // namespace

std::span<const TActionRow> ActionTable() {
    // The span views a static array, so it stays valid for the whole run.
    return kRows;
}

QString Label(const TActionRow& row) {
    return QCoreApplication::translate("tarvelo::TWindowActions", row.label);
}

QString KeysText(const TActionRow& row) {
    QStringList keys;
    for (const QKeySequence& sequence :
         QKeySequence::listFromString(QString::fromLatin1(row.keys), QKeySequence::PortableText))
        keys << sequence.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral(", "));
}

TWindowActions::TWindowActions(QWidget* window, QWidget* exifList) : QObject(window), FExifList(exifList) {
    // An item view claims Ctrl+C for its current cell's text: the list's rows go instead.
    exifList->installEventFilter(this);
    for (const TActionRow& row : kRows) {
        QWidget* owner = row.scope == ExifList ? exifList : window;
        auto* action = new QAction(Label(row), owner);
        action->setObjectName(row.name);
        action->setShortcuts(
            QKeySequence::listFromString(QString::fromLatin1(row.keys), QKeySequence::PortableText));
        action->setShortcutContext(row.scope == ExifList ? Qt::WidgetWithChildrenShortcut
                                                         : Qt::WindowShortcut);
        action->setEnabled(row.scope != InFullScreen);
        owner->addAction(action);
        const TWindowAction which = row.action;
        connect(action, &QAction::triggered, this, [this, which] { emit Triggered(which); });
        FActions[row.action] = action;
    }
}

void TWindowActions::SetFullScreen(bool on) {
    for (const TActionRow& row : kRows)
        if (row.scope == InFullScreen || row.scope == Browsing)
            FActions.at(row.action)->setEnabled(row.scope == InFullScreen ? on : !on);
}

void TWindowActions::LetKeepArrows(QWidget* widget) {
    // One widget is remembered: after a second call the first one's filter stays installed but no
    // longer matches, and its arrows run the actions again.
    FArrowKeeper = widget;
    widget->installEventFilter(this);
}

bool TWindowActions::eventFilter(QObject* watched, QEvent* event) {
    // A shortcut is looked up only when the widget with the focus does not claim the key first.
    if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning true keeps the event from the view, which would accept it; leaving it ignored
    // tells Qt that the key is unclaimed, so the lookup goes on and finds CopyRows. Both are
    // needed.
    if (watched == FExifList && key->matches(QKeySequence::Copy)) {
        key->ignore();
        return true;
    }
    if (watched == FArrowKeeper) {
        // The keypad flag is masked out, so Left on the keypad counts as plain Left, while
        // Ctrl+Left keeps a modifier and passes on. Up and Down need no claim, as no row uses
        // them.
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            // Accepting claims the key: Qt skips the shortcuts and sends the widget an ordinary
            // key press.
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarvelo
