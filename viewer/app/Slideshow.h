// The slideshow: the listed pictures in list order, looping, one every SlideshowSeconds; any key
// that moves through the list or acts on the picture, a click or another folder stops it.
#pragma once

#include <QObject>
#include <QTimer>

#include "viewer/app/WindowActions.h"

namespace tarvelo {

class TPictureSession;
class TSettings;
class TThumbnailList;

class TSlideshow : public QObject {
    Q_OBJECT

  public:
    TSlideshow(QObject* parent, TPictureSession& picture, const TThumbnailList& list,
               const TSettings& settings);
    void Set(bool on);
    bool Active() const { return FTimer->isActive(); }
    // Its key (S) turns it on or off, and the keys that move or act stop it; true when the action
    // was its own.
    bool Act(TWindowAction action);

  private:
    TPictureSession& FPicture;
    const TThumbnailList& FList;
    const TSettings& FSettings;
    QTimer* FTimer;
};

}  // namespace tarvelo
