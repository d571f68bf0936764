#include "viewer/app/WindowActions.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace tarvelo {

namespace {

using enum TWindowAction;
using enum TActionScope;

constexpr TActionRow kRows[] = {
    {Next, "next", "Right; Space; PgDown", Window, "the next picture of the list"},
    {Previous, "previous", "Left; Backspace; PgUp", Window, "the previous picture"},
    {First, "first", "Home", Window, "the first picture"},
    {Last, "last", "End", Window, "the last picture"},
    {ZoomIn, "zoomIn", "+", Window, "zoom in by 25 %"},
    {ZoomOut, "zoomOut", "-", Window, "zoom out by 25 %"},
    {ActualSize, "actualSize", "1", Window, "100 %"},
    {Fit, "fit", "0; *", Window, "\"Auto\": fitted to the pane"},
    {Reload, "reload", "F5", Window, "list the folder again"},
    {FullScreen, "fullScreen", "F11", Window, "full screen on or off"},
    {LeaveFullScreen, "leaveFullScreen", "Esc", InFullScreen, "leave full screen"},
    {Slideshow, "slideshow", "S", Window, "start or stop a slideshow of the listed pictures"},
    {TurnClockwise, "turnClockwise", "Ctrl+R", Window, "turn the shown picture clockwise, without loss"},
    {TurnCounterClockwise, "turnCounterClockwise", "Ctrl+Shift+R", Window,
     "turn the shown picture counter-clockwise, without loss"},
    {Trash, "trash", "Del", Window, "move the shown picture to the trash"},
    {DeleteForGood, "deleteForGood", "Shift+Del", Window,
     "delete the shown picture for good, once confirmed"},
    {Rename, "rename", "F2", Window, "rename the shown picture"},
    {CopyTo, "copyTo", "Ctrl+Shift+C", Window, "copy the shown picture to a folder"},
    {MoveTo, "moveTo", "Ctrl+Shift+M", Window, "move the shown picture to a folder"},
    {Undo, "undo", "Ctrl+Z", Window,
     "undo the last turn, deletion to the trash, rename, copy, move, EXIF edit, rating or label"},
    {Rate1, "rate1", "Ctrl+1", Window, "rate the shown picture 1 star"},
    {Rate2, "rate2", "Ctrl+2", Window, "rate it 2 stars"},
    {Rate3, "rate3", "Ctrl+3", Window, "rate it 3 stars"},
    {Rate4, "rate4", "Ctrl+4", Window, "rate it 4 stars"},
    {Rate5, "rate5", "Ctrl+5", Window, "rate it 5 stars"},
    {RateNone, "rateNone", "Ctrl+0", Window, "take its rating away"},
    {Reject, "reject", "X", Window, "reject it (rating -1)"},
    {Label1, "label1", "Alt+1", Window, "its colour label red"},
    {Label2, "label2", "Alt+2", Window, "its colour label yellow"},
    {Label3, "label3", "Alt+3", Window, "its colour label green"},
    {Label4, "label4", "Alt+4", Window, "its colour label blue"},
    {Label5, "label5", "Alt+5", Window, "its colour label purple"},
    {LabelNone, "labelNone", "Alt+0", Window, "take its colour label away"},
    {ZoomAtPointer, "zoomAtPointer", "Z", Window, "100 % around the pointer, or back to the fit"},
    {Compare, "compare", "C", Window,
     "the shown picture beside the one Ctrl+clicked in the list, or back to one picture"},
    {SelectAll, "selectAll", "Ctrl+A", Window, "select every listed picture: the actions take them all"},
    {ClearSelection, "clearSelection", "Esc", Browsing, "back to the shown picture alone"},
    {Close, "close", "Ctrl+Q; Ctrl+W", Window, "close the window"},
    {CopyRows, "copyRows", "Ctrl+C", ExifList, "copy the selected EXIF rows"},
};

}  // namespace

std::span<const TActionRow> ActionTable() {
    return kRows;
}

TWindowActions::TWindowActions(QWidget* window, QWidget* exifList) : QObject(window), FExifList(exifList) {
    // An item view claims Ctrl+C for its current cell's text: the list's rows go instead.
    exifList->installEventFilter(this);
    for (const TActionRow& row : kRows) {
        QWidget* owner = row.scope == ExifList ? exifList : window;
        auto* action = new QAction(QString::fromUtf8(row.does), owner);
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
    FArrowKeeper = widget;
    widget->installEventFilter(this);
}

bool TWindowActions::eventFilter(QObject* watched, QEvent* event) {
    // A shortcut is looked up only when the widget with the focus does not claim the key first.
    if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == FExifList && key->matches(QKeySequence::Copy)) {
        key->ignore();
        return true;
    }
    if (watched == FArrowKeeper) {
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarvelo
