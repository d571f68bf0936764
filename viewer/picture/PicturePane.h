// The picture pane, the window's middle column: the zoom bar ("Auto", the bar from 5 % to 800 %
// with its percent, the 100 % button) above the picture, which is fitted to the pane or zoomed.
// Ctrl and the wheel zoom about the pointer, the middle button (or Shift and the left button)
// pans, a double click asks for full screen; on a touchpad a pinch zooms about the fingers, a
// smart zoom (two-finger double tap) goes between the fit and 100 %, and a horizontal swipe asks
// for the next or previous picture; in full screen the pane shows the picture alone on
// black, fitted and centred. Files dropped on the pane are the window's business (`DropPanel`).
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include "dragdrop/DragPanelImage.h"
#include "viewer/app/WindowActions.h"

namespace tarvelo {

class TPicturePane : public QWidget {
    Q_OBJECT

  public:
    explicit TPicturePane(QWidget* parent = nullptr);

    QWidget* ZoomBar = nullptr;  // the zoom bar
    QScrollBar* ZoomSlider = nullptr;
    QLabel* ZoomPercent = nullptr;
    QPushButton* ActualSizeButton = nullptr;
    QCheckBox* FitCheck = nullptr;
    QWidget* PictureScroll = nullptr;
    TDragAcceptPanel* DropPanel = nullptr;
    TDDImage* PictureControl = nullptr;

    // Shows a picture decoded already (on a worker, for FitBox), at the zoom on show.
    void ShowDecoded(const QString& filename, const TDecodedPicture& picture);
    // Shows no picture.
    void ShowNothing();
    // Says on the picture that its RAW file is being developed (a preview enlarged meanwhile
    // would look out of focus), or stops saying so. A label named "DevelopingNote".
    void SayDeveloping(bool on);
    // The device pixels a picture is shown fitted in now: the pane's, with "Auto"; none when
    // zoomed (the picture is then held as large as a zoom may need).
    QSize FitBox() const;
    // The pane's size in device pixels (what "Auto" fits in).
    QSize ViewSize() const;

    void sc_sizeChange();
    void B_100PercentClick();
    void CB_AutoClick();
    // Sets the zoom (turning "Auto" off), steps it by pages of 25 %, or turns "Auto" on.
    void SetZoom(int percent);
    void StepZoom(int pages);
    void SetAuto();
    // Zooms by `notches` wheel notches keeping the picture's point under `at` (in the pane's
    // viewport) where it is; from "Auto" it starts from the fitted size.
    void ZoomAt(QPoint at, int notches);
    // Z: fitted, the picture at 100 % with the picture's pixel under the pointer kept under it
    // (the picture's middle when the pointer is not over it); zoomed, back to the fit.
    void ToggleActualSizeAtPointer();
    // The same about a point of the picture (a fraction of its width and height): fitted, 100 %
    // with that point kept where it is on the screen; zoomed, back to the fit.
    void ToggleActualSizeAbout(QPointF point);
    // The picture alone on black, fitted and centred; off gives back the zoom as it was.
    void SetFullScreen(bool on);
    // The zoom keys (+, -, 1, Z, 0); true when the action was one of them.
    bool Act(TWindowAction action);

  signals:
    // The picture's view has another size (the window or the columns resized, "Auto" turned), and
    // has held it for a moment: what is prepared is to be made for it.
    void ViewSettled();
    // A double click on the picture.
    void FullScreenAsked();
    // A horizontal swipe: the next (+1) or previous (-1) picture.
    void StepAsked(int step);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* FDeveloping = nullptr;
    void BuildZoomBar();
    void BuildPicture();
    bool PictureMouse(QEvent* event);
    bool PictureWheel(QObject* watched, QEvent* event);
    bool PictureGesture(QObject* watched, QEvent* event);
    // The zoom on show now: the bar's, or with "Auto" the fitted picture's.
    int ShownZoom() const;
    // Zooms to `percent` keeping the picture's point under `at` (in the viewport) where it is.
    void ZoomTo(QPoint at, int percent);

    bool FAutoBeforeFullScreen = true;
    QTimer* FSettle = nullptr;  // a resize settles before ViewSettled
    bool FPanning = false;
    QPoint FPanFrom;
    QPoint FPanScrollFrom;
    int FWheelDelta = 0;   // a touchpad's small steps, until they add up to a notch
    double FPinch = 0;     // a pinch's scale not applied yet (too small for a percent)
    int FSwipe = 0;        // a two-finger horizontal scroll's pixels, until they make a swipe
    bool FSwiped = false;  // that scroll has asked for its picture
};

}  // namespace tarvelo
