// What the window keeps between runs, bound to its controls: the window's place and size (of the
// normal window: a maximised or full-screen one keeps the place it came from), the splitters, the
// pane's size, "Auto" and the zoom, the list's order and filter, the last folder. Each is written
// to TSettings as it changes, and all of them when the window closes; Restore puts them back at
// start.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

#include "viewer/logic/ViewerLogic.h"

class QSplitter;

namespace tarvelo {

class TFolderSession;
class TPicturePane;
class TSettings;

class TSettingsBinding : public QObject {
    Q_OBJECT

  public:
    struct TParts {
        QWidget* window;
        QSplitter* columns;
        QSplitter* leftColumn;
        TPicturePane* pane;
        TFolderSession* session;
        std::function<QString()> selectedFolder;
        std::function<bool()> fullScreen;
        std::function<void()> listAgain;  // the folder listed again
    };
    TSettingsBinding(TSettings& settings, TParts parts);

    // Puts back what was kept; `open` opens the last folder (or, the first time, the Pictures
    // folder, else the home folder).
    void Restore(const std::function<bool(const QString&)>& open);
    // Everything kept, as it is now.
    void KeepAll();
    // The list's order, kept; the folder is listed again in it.
    void SetListOrder(TSortKey key, bool descending);

    // What the picture the program starts with is decoded for before the window is laid out: the
    // pane's size as it was last kept, else the screen's (the pane is within it); no box when
    // zoomed. A pane that turns out larger has the picture decoded again for it.
    static QSize FirstFitBox(const TSettings& settings);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void KeepGeometry();

    TSettings& FSettings;
    TParts F;
};

}  // namespace tarvelo
