#include "viewer/app/Slideshow.h"

#include "viewer/acting/PictureActing.h"
#include "viewer/app/Settings.h"
#include "viewer/browse/ThumbnailList.h"
#include "viewer/picture/PictureSession.h"

namespace tarvelo {

TSlideshow::TSlideshow(QObject* parent, TPictureSession& picture, const TThumbnailList& list,
                       const TSettings& settings)
    : QObject(parent), FPicture(picture), FList(list), FSettings(settings), FTimer(new QTimer(this)) {
    connect(FTimer, &QTimer::timeout, this, [this] {
        if (FList.Count() == 0) FTimer->stop();
        FPicture.StepLooping();  // in list order, from the last picture back to the first
    });
}

void TSlideshow::Set(bool on) {
    if (!on) {
        FTimer->stop();
        return;
    }
    if (FList.Count() == 0 || Active()) return;
    FTimer->start(qRound(FSettings.SlideshowSeconds() * 1000));
    // Nothing of the list on show yet: the first picture now.
    if (FList.IndexOf(FPicture.Shown()) < 0) FPicture.StepLooping();
}

bool TSlideshow::Act(TWindowAction action) {
    if (action == TWindowAction::Slideshow) {
        Set(!Active());
        return true;
    }
    // A key that moves through the list, or acts on the picture, takes over from the slideshow.
    if (action == TWindowAction::Next || action == TWindowAction::Previous ||
        action == TWindowAction::First || action == TWindowAction::Last || TPictureActing::ActsOn(action))
        Set(false);
    return false;
}

}  // namespace tarvelo
