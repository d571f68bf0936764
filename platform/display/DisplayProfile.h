// The display's colour profile as the desktop's colour manager publishes it on X11 (the root
// window's _ICC_PROFILE property, _ICC_PROFILE_n for the n-th screen), followed as it changes, and
// handed to the picture decoders.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

class QWindow;

namespace tarvelo {

// The display's profile from the X server for the screen of index `screen` (empty where there is
// none, or on another platform than X11).
QByteArray ReadDisplayProfile(int screen);

// Keeps the decoders' display profile (SetDisplayProfile) that of the screen the window is on,
// and says when it changed. With `managed` false, colours are not managed at all.
class TDisplayProfileWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

  public:
    TDisplayProfileWatch(QObject* parent, bool managed);
    ~TDisplayProfileWatch() override;
    // The screen (its index among the application's screens) the window is on now.
    void SetScreen(int screen);
    // Follows the screen of `window` (a shown window's handle; null does nothing) from now on;
    // more calls change nothing.
    void Follow(QWindow* window);
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  signals:
    // The display's profile (or colour management) changed: what is shown is to be made again.
    void Changed();

  private:
    void Listen();
    void Read();

    int FScreen = 0;
    bool FFollowing = false;
    unsigned FAtom = 0;  // the property's atom, for the screen
    bool FManaged = true;
};

}  // namespace tarvelo
