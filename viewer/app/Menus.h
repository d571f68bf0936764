// The keys in sight: the menu bar (Ctrl+M hides or shows it, and that is kept), the context menus
// of the picture, the thumbnail list and the EXIF list, the zoom bar's tooltips and the table of
// keys (F1 or ?), all made from the one actions table (WindowActions.cpp): every row has its
// entry, and each entry shows its keys. Nothing is added by hand beside the table.
#pragma once

#include <QObject>
#include <QString>

#include "viewer/app/WindowActions.h"

class QDialog;
class QLayout;
class QMenu;
class QMenuBar;
class QWidget;

namespace tarvelo {

class TFolderSession;
class TPicturePane;
class TSettings;

class TMenus : public QObject {
    Q_OBJECT

  public:
    struct TPlaces {
        QWidget* window;
        QLayout* layout;  // the window's own: the menu bar goes on top of it
        TPicturePane& pane;
        QWidget* exifList;
        TFolderSession& session;
    };
    TMenus(const TPlaces& places, TWindowActions& actions, TSettings& settings);

    // Ctrl+M and F1; false for any other action.
    bool Act(TWindowAction action);

    // The menu bar (a QMenuBar).
    QWidget* MenuBar() const;
    // The picture's and the EXIF list's context menus (the list's is the folder session's, with
    // the same entries on top).
    QMenu* PictureMenu() const { return FPictureMenu; }
    QMenu* ExifMenu() const { return FExifMenu; }
    // The key table, once asked for (null before).
    QDialog* KeyTable() const { return FKeyTable; }
    // A menu's title in the window's language.
    static QString Title(TMenu menu);

  private:
    void ShowKeyTable();
    QMenu* MenuOf(TMenu menu, QWidget* parent) const;

    TWindowActions& FActions;
    TSettings& FSettings;
    QWidget* FWindow;
    QMenuBar* FBar;
    QMenu* FPictureMenu;
    QMenu* FExifMenu;
    QDialog* FKeyTable = nullptr;
};

}  // namespace tarvelo
