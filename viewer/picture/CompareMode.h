// Compare as a part of the window: Ctrl+click in the list chooses the second picture, C puts the
// shown picture beside it (TComparePane over the picture pane) and back. While comparing, the
// moves through the list replace the second picture, Z toggles 100 % around the pointer in both,
// Esc goes back to one picture, and the EXIF rows are those of the picture under the pointer.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "viewer/app/WindowActions.h"

namespace tarvelo {

class TComparePane;
class TExifPane;
class TPictureActing;
class TPicturePane;
class TPictureSession;
class TThumbnailList;

class TCompareMode : public QObject {
    Q_OBJECT

  public:
    // `fullScreen` says whether the window is full screen (Esc then leaves that first).
    TCompareMode(QObject* parent, TPicturePane& pane, TExifPane& exif, TPictureSession& picture,
                 TThumbnailList& list, TPictureActing& acting, TWindowActions& actions,
                 std::function<bool()> fullScreen);

    // The shown picture beside the second one, or back to one.
    void Toggle();
    bool On() const;
    TComparePane& Pane() const { return *FCompare; }
    // The picture chosen to compare with the shown one (empty: none).
    QString Second() const { return FSecond; }
    // The keys while comparing, and C; true when the action was its own.
    bool Act(TWindowAction action);

  signals:
    // Two pictures are side by side now.
    void Entered();

  private:
    TPicturePane& FPane;
    TExifPane& FExif;
    TPictureSession& FPicture;
    TThumbnailList& FList;
    TPictureActing& FActing;
    TWindowActions& FActions;
    std::function<bool()> FFullScreen;
    TComparePane* FCompare;
    QString FSecond;
};

}  // namespace tarvelo
