// The window's keys as one table: each row names an action, the keys that run it, where they are
// live and what the action does. TWindowActions turns the rows into QActions on the window, so
// that the keys work wherever the focus is in it; the folder tree keeps its own arrows, and Esc
// is live only in full screen. The README's key table names the same keys (a test holds them
// together).
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <span>

class QAction;
class QWidget;

namespace tarvelo {

enum class TWindowAction {
    Next,
    Previous,
    First,
    Last,
    ZoomIn,
    ZoomOut,
    ActualSize,
    Fit,
    Reload,
    FullScreen,
    LeaveFullScreen,
    Slideshow,
    Close,
    CopyRows,
    TurnClockwise,
    TurnCounterClockwise,
    Trash,
    DeleteForGood,
    Rename,
    CopyTo,
    MoveTo,
    Undo,
    Rate1,
    Rate2,
    Rate3,
    Rate4,
    Rate5,
    RateNone,
    Reject,
    Label1,
    Label2,
    Label3,
    Label4,
    Label5,
    LabelNone,
    EditCaptions,
    ZoomAtPointer,
    ShowFocus,
    ShowFacts,
    ShowHistogram,
    ShowClipping,
    Compare,
    SelectAll,
    SearchList,
    ClearSelection,
    ShowMenuBar,
    Help,
};

// The menu bar's menu a row stands in (and the context menus' part).
enum class TMenu { File, Edit, View, Go, Marks, Help };

// Where a row's keys are live.
enum class TActionScope {
    Window,        // anywhere in the window
    InFullScreen,  // anywhere in the window, in full screen only (and in compare)
    Browsing,      // anywhere in the window, but not in full screen or compare: their keys win
    ExifList,      // in the EXIF list
};

struct TActionRow {
    TWindowAction action;
    const char* name;  // the QAction's object name
    const char* keys;  // key sequences in portable text, "; " between them
    TActionScope scope;
    const char* does;   // what it does, in English: the README's table and the manual page
    const char* label;  // its menu entry, as the window says it (translated)
    TMenu menu;
};

// Every row, in the order the README lists them.
std::span<const TActionRow> ActionTable();
// A row's menu entry in the window's language, and its keys as the desktop writes them.
QString Label(const TActionRow& row);
QString KeysText(const TActionRow& row);

class TWindowActions : public QObject {
    Q_OBJECT

  public:
    // Makes the table's actions: the window's on `window`, the EXIF list's on `exifList`.
    TWindowActions(QWidget* window, QWidget* exifList);

    QAction* Action(TWindowAction action) const { return FActions.at(action); }
    // Turns the rows live only in full screen on or off, and the browsing rows the other way.
    void SetFullScreen(bool on);
    // `widget` keeps the arrow keys Left and Right for itself (the folder tree moves through its
    // folders with them) instead of running the actions they stand for.
    void LetKeepArrows(QWidget* widget);

  signals:
    void Triggered(TWindowAction action);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::map<TWindowAction, QAction*> FActions;
    QWidget* FExifList;
    QWidget* FArrowKeeper = nullptr;
};

}  // namespace tarvelo
