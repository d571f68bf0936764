#include "viewer/app/FullScreen.h"

#include "viewer/picture/PicturePane.h"

namespace tarvelo {

TFullScreen::TFullScreen(QWidget* window, std::vector<QWidget*> hidden, TPicturePane& pane,
                         TWindowActions& actions)
    : QObject(window), FWindow(window), FHidden(std::move(hidden)), FPane(pane), FActions(actions) {
    connect(&FPane, &TPicturePane::FullScreenAsked, this, [this] { Set(!FOn); });
}

void TFullScreen::Set(bool on) {
    if (on == FOn) return;
    FOn = on;
    // What was hidden before (a menu bar put away) stays hidden afterwards.
    if (on) {
        FWasShown.clear();
        for (QWidget* w : FHidden) FWasShown.push_back(!w->isHidden());
    }
    for (size_t i = 0; i < FHidden.size(); ++i) FHidden[i]->setVisible(!on && FWasShown[i]);
    FPane.SetFullScreen(on);
    FActions.SetFullScreen(on);
    if (on)
        FWindow->showFullScreen();
    else
        FWindow->showNormal();
}

bool TFullScreen::Act(TWindowAction action) {
    if (action != TWindowAction::FullScreen && action != TWindowAction::LeaveFullScreen) return false;
    Set(action == TWindowAction::FullScreen && !FOn);
    return true;
}

}  // namespace tarvelo
