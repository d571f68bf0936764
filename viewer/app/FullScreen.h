// Full screen: the picture alone on black, fitted, with the same keys (F11, a double click on the
// picture, Esc to leave); everything else as it was when it ends.
#pragma once

#include <QObject>
#include <QWidget>
#include <vector>

#include "viewer/app/WindowActions.h"

namespace tarvelo {

class TPicturePane;

class TFullScreen : public QObject {
    Q_OBJECT

  public:
    // `window` goes full screen; `hidden` are the columns beside the picture.
    TFullScreen(QWidget* window, std::vector<QWidget*> hidden, TPicturePane& pane, TWindowActions& actions);
    void Set(bool on);
    bool On() const { return FOn; }
    // F11 and Esc; true when the action was its own.
    bool Act(TWindowAction action);

  private:
    QWidget* FWindow;
    std::vector<QWidget*> FHidden;
    std::vector<bool> FWasShown = std::vector<bool>(FHidden.size(), true);  // before full screen
    TPicturePane& FPane;
    TWindowActions& FActions;
    bool FOn = false;
};

}  // namespace tarvelo
