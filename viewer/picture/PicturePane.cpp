#include "viewer/picture/PicturePane.h"

#include <QCursor>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "viewer/logic/ViewerLogic.h"

namespace tarvelo {

namespace {
constexpr int kZoomBarHeight = 41;
// How far two fingers move sideways, in pixels, to ask for another picture.
constexpr int kSwipePixels = 80;
// The second selector reaches the scroll area's viewport's child, which is the picture control, so
// the margins it leaves around a fitted picture are black too.
constexpr const char* kFullScreenLook =
    "QScrollArea, QScrollArea > QWidget > QWidget { background: black; border: 0; }";
}  // namespace

namespace {
// How long the view's size must hold still before ViewSettled.
constexpr int kSettleDelayMs = 150;
}  // namespace

TPicturePane::TPicturePane(QWidget* parent) : QWidget(parent) {
    setObjectName("PictureColumn");
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    BuildZoomBar();
    column->addWidget(ZoomBar);
    BuildPicture();
    column->addWidget(PictureScroll, 1);
    FSettle = new QTimer(this);
    FSettle->setSingleShot(true);
    FSettle->setInterval(kSettleDelayMs);
    connect(FSettle, &QTimer::timeout, this, &TPicturePane::ViewSettled);
    connect(FitCheck, &QCheckBox::toggled, FSettle, qOverload<>(&QTimer::start));
}

void TPicturePane::BuildZoomBar() {
    ZoomBar = new QWidget(this);
    ZoomBar->setObjectName("ZoomBar");
    ZoomBar->setAutoFillBackground(true);
    ZoomBar->setFixedHeight(kZoomBarHeight);
    ZoomSlider = new QScrollBar(Qt::Horizontal, ZoomBar);
    ZoomSlider->setObjectName("ZoomSlider");
    ZoomSlider->setGeometry(7, 9, 298, 17);
    ZoomSlider->setRange(kZoomMin, kZoomMax);
    ZoomSlider->setSingleStep(kZoomSmallStep);
    ZoomSlider->setPageStep(kZoomPageStep);
    ZoomSlider->setValue(100);
    ZoomPercent = new QLabel("100%", ZoomBar);
    ZoomPercent->setObjectName("ZoomPercent");
    ZoomPercent->setGeometry(306, 6, 29, 13);
    ActualSizeButton = new QPushButton("100%", ZoomBar);
    ActualSizeButton->setObjectName("ActualSizeButton");
    ActualSizeButton->setGeometry(337, 3, 75, 25);
    // The box's own caption in every language ("Auto" in the Japanese window too), through the
    // catalogue like every text of the window.
    FitCheck = new QCheckBox(tr("Auto"), ZoomBar);
    FitCheck->setObjectName("FitCheck");
    FitCheck->setGeometry(418, 5, 55, 17);
    FitCheck->setChecked(true);
    connect(ZoomSlider, &QScrollBar::valueChanged, this, [this] { sc_sizeChange(); });
    connect(ActualSizeButton, &QPushButton::clicked, this, &TPicturePane::B_100PercentClick);
    connect(FitCheck, &QCheckBox::toggled, this, [this] { CB_AutoClick(); });
}

void TPicturePane::BuildPicture() {
    PictureScroll = new QWidget(this);
    PictureScroll->setObjectName("PictureScroll");
    PictureScroll->setAutoFillBackground(true);
    auto* pane = new QVBoxLayout(PictureScroll);
    pane->setContentsMargins(0, 0, 0, 0);
    DropPanel = new TDragAcceptPanel(PictureScroll);
    DropPanel->setObjectName("DropPanel");
    DropPanel->setFrameShape(QFrame::NoFrame);
    DropPanel->setWidgetResizable(true);  // "Auto": the picture fills the pane
    // The pane takes the focus when a picture is chosen, so that the arrows that follow go to
    // the pictures and not to the tree.
    DropPanel->setFocusPolicy(Qt::StrongFocus);
    pane->addWidget(DropPanel);
    PictureControl = new TDDImage(DropPanel);
    PictureControl->setObjectName("PictureControl");
    PictureControl->SetProportional(true);
    PictureControl->SetStretch(true);
    DropPanel->setWidget(PictureControl);
    PictureControl->installEventFilter(this);
    DropPanel->viewport()->installEventFilter(this);
    FDeveloping = new QLabel(tr("RAW を現像しています…"), DropPanel);
    FDeveloping->setObjectName("DevelopingNote");
    FDeveloping->setAttribute(Qt::WA_TransparentForMouseEvents);
    FDeveloping->setStyleSheet(QStringLiteral(
        "background: rgba(0, 0, 0, 170); color: white; padding: 3px 8px; border-radius: 3px;"));
    FDeveloping->hide();
}

void TPicturePane::SayDeveloping(bool on) {
    if (on) {
        FDeveloping->adjustSize();
        FDeveloping->move(8, 8);  // the pane's corner, over the picture
        FDeveloping->raise();
    }
    FDeveloping->setVisible(on);
}

void TPicturePane::ShowNothing() {
    PictureControl->Clear();
}

void TPicturePane::ShowDecoded(const QString& filename, const TDecodedPicture& picture) {
    PictureControl->SetDecoded(picture);
    PictureControl->SetFileName(filename.toStdU16String());
    // The new picture may have other dimensions; when zoomed, the control would otherwise keep the
    // size worked out for the picture before.
    sc_sizeChange();
}

QSize TPicturePane::FitBox() const {
    // A default QSize is (-1, -1), which isEmpty() reports as empty; callers read that as no box.
    if (!FitCheck->isChecked()) return {};
    return ViewSize();
}

QSize TPicturePane::ViewSize() const {
    // Qt gives widget sizes in logical pixels: a viewport of 800 x 600 at a ratio of 1.5 is 1200 x
    // 900 device pixels.
    return (QSizeF(DropPanel->viewport()->size()) * DropPanel->devicePixelRatioF()).toSize();
}

void TPicturePane::sc_sizeChange() {
    const QSize picture = PictureControl->PictureSize();
    const TSize zoomed = ZoomedSize(picture.width(), picture.height(), ZoomSlider->value());
    // With "Auto" the scroll area decides the control's size, so a slider change then alters only
    // the percent text.
    if (!FitCheck->isChecked()) PictureControl->resize(zoomed.width, zoomed.height);
    ZoomPercent->setText(QString::number(ZoomSlider->value()) + "%");
}

void TPicturePane::B_100PercentClick() {
    ZoomSlider->setValue(100);
}

void TPicturePane::CB_AutoClick() {
    if (FitCheck->isChecked()) {
        DropPanel->setWidgetResizable(true);
    } else {
        // Resizing by the scroll area ends first; while it is on, the area would stretch the
        // control back to the viewport. The slider has kept its value during "Auto", and the
        // picture returns to that zoom.
        DropPanel->setWidgetResizable(false);
        sc_sizeChange();
    }
}

void TPicturePane::SetZoom(int percent) {
    // Unchecking runs CB_AutoClick, which already sizes the picture from the slider. That matters
    // when the slider stands at `percent` already: setValue then emits nothing and no second
    // resize follows.
    FitCheck->setChecked(false);
    ZoomSlider->setValue(percent);
}

bool TPicturePane::Act(TWindowAction action) {
    switch (action) {
        case TWindowAction::ZoomIn:
        case TWindowAction::ZoomOut:
            StepZoom(action == TWindowAction::ZoomIn ? 1 : -1);
            return true;
        case TWindowAction::ActualSize:
            SetZoom(100);
            return true;
        case TWindowAction::ZoomAtPointer:
            ToggleActualSizeAtPointer();
            return true;
        case TWindowAction::Fit:
            SetAuto();
            return true;
        default:
            return false;
    }
}

void TPicturePane::StepZoom(int pages) {
    SetZoom(SteppedZoom(ZoomSlider->value(), pages));
}

void TPicturePane::SetAuto() {
    FitCheck->setChecked(true);
}

void TPicturePane::SetFullScreen(bool on) {
    ZoomBar->setVisible(!on);
    if (on) {
        // Read before SetAuto overwrites it. Two calls with `on` and none without between them
        // would record the forced "Auto" in place of the user's choice.
        FAutoBeforeFullScreen = FitCheck->isChecked();
        SetAuto();
        PictureControl->SetCenter(true);
        DropPanel->setStyleSheet(kFullScreenLook);
    } else {
        DropPanel->setStyleSheet(QString());
        PictureControl->SetCenter(false);
        // SetAuto left the slider alone, so unchecking the box here brings the earlier percent
        // back, unless the zoom was changed in full screen.
        FitCheck->setChecked(FAutoBeforeFullScreen);
    }
}

int TPicturePane::ShownZoom() const {
    const QSize picture = PictureControl->PictureSize();
    const QRect shown = PictureControl->DestRect();
    // A picture 4000 wide drawn 1000 wide gives 25. The test for an empty picture also keeps the
    // division from a zero width.
    return FitCheck->isChecked() && !picture.isEmpty() ? qRound(shown.width() * 100.0 / picture.width())
                                                       : ZoomSlider->value();
}

void TPicturePane::ZoomAt(QPoint at, int notches) {
    // Zero notches must stop here, since ZoomTo turns "Auto" off even when the percent would stay
    // the same.
    if (PictureControl->PictureSize().isEmpty() || notches == 0) return;
    // From the zoom on show ("Auto" shows its own).
    ZoomTo(at, WheelZoom(ShownZoom(), notches));
}

void TPicturePane::ToggleActualSizeAtPointer() {
    if (!FitCheck->isChecked()) {
        SetAuto();
        return;
    }
    // The picture as it is shown, in the viewport's coordinates.
    const QRect shown =
        PictureControl->DestRect().translated(PictureControl->mapTo(DropPanel->viewport(), QPoint(0, 0)));
    QPoint at = DropPanel->viewport()->mapFromGlobal(QCursor::pos());
    // The middle of the part in view stands in, so that ZoomTo gets a point on the picture.
    if (!shown.contains(at)) at = shown.intersected(DropPanel->viewport()->rect()).center();
    ZoomTo(at, 100);
}

void TPicturePane::ToggleActualSizeAbout(QPointF point) {
    if (!FitCheck->isChecked()) {
        SetAuto();
        return;
    }
    const QRect shown =
        PictureControl->DestRect().translated(PictureControl->mapTo(DropPanel->viewport(), QPoint(0, 0)));
    ZoomTo(
        QPoint(qRound(shown.x() + point.x() * shown.width()), qRound(shown.y() + point.y() * shown.height())),
        100);
}

void TPicturePane::ZoomTo(QPoint at, int percent) {
    const QSize picture = PictureControl->PictureSize();
    if (picture.isEmpty()) return;
    // Taken before the zoom changes. The control's position turns negative as it is scrolled, so
    // adding it gives the rectangle in viewport coordinates, the same as `at`.
    const QRect before = PictureControl->DestRect().translated(PictureControl->pos());
    if (before.isEmpty()) return;
    // The picture's point under `at`, as a fraction of the picture.
    const double fx = FractionAlong(at.x(), before.x(), before.width());
    const double fy = FractionAlong(at.y(), before.y(), before.height());
    SetZoom(std::clamp(percent, kZoomMin, kZoomMax));
    // SetZoom has resized the control by now, as its signals run directly. The position is left
    // out this time, because a scroll value counts from the control's own corner.
    const QRect after = PictureControl->DestRect();
    // With the picture starting at 0 and 2000 wide, a point at fraction 0.25 lies 500 in; to stay
    // under x = 300 the bar must stand at 200. The bar limits the value to its range, so near an
    // edge the point can move.
    DropPanel->horizontalScrollBar()->setValue(ScrollKeeping(fx, after.x(), after.width(), at.x()));
    DropPanel->verticalScrollBar()->setValue(ScrollKeeping(fy, after.y(), after.height(), at.y()));
}

bool TPicturePane::PictureGesture(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::NativeGesture) return false;
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    const QPoint at =
        DropPanel->viewport()->mapFrom(static_cast<QWidget*>(watched), gesture->position().toPoint());
    switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture: {
            // The scale the fingers ask for since the last event, gathered until it makes a percent.
            FPinch += gesture->value();
            // At 40 %, a step of 0.01 gives 40.4, which rounds to 40 and is only gathered; a
            // second makes 40.8, which rounds to 41 and is applied. The sum then starts again from
            // the new zoom.
            const int from = ShownZoom();
            const int to = qRound(from * (1 + FPinch));
            if (to != from) {
                ZoomTo(at, to);
                FPinch = 0;
            }
            return true;
        }
        case Qt::SmartZoomNativeGesture:
            if (FitCheck->isChecked())
                ZoomTo(at, 100);
            else
                SetAuto();
            return true;
        case Qt::SwipeNativeGesture: {
            // Its angle: 0 to the right, 180 to the left; to the left shows the next picture.
            const double angle = gesture->value();
            // 170 or -170 asks for the next picture and 10 for the previous one; 90, an upright
            // swipe, asks for neither but is still consumed.
            if (std::abs(angle - 180) < 45 || std::abs(angle + 180) < 45) emit StepAsked(1);
            if (std::abs(angle) < 45) emit StepAsked(-1);
            return true;
        }
        case Qt::BeginNativeGesture:
        case Qt::EndNativeGesture:
            // What one pinch left over must not count towards the next.
            FPinch = 0;
            return true;
        default:
            return false;
    }
}

bool TPicturePane::PictureMouse(QEvent* event) {
    QScrollBar* h = DropPanel->horizontalScrollBar();
    QScrollBar* v = DropPanel->verticalScrollBar();
    switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            emit FullScreenAsked();
            return true;
        case QEvent::MouseButtonPress: {
            // The middle button, or the left one with Shift, pans; a plain left drag stays the
            // file's drag.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool pan = mouse->button() == Qt::MiddleButton ||
                             (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ShiftModifier));
            // Left unhandled, the press goes on to the picture control, which can begin its drag.
            if (!pan) return false;
            FPanning = true;
            // Global coordinates, because the control itself moves under the pointer while it is
            // panned and its local ones would shift with it.
            FPanFrom = mouse->globalPosition().toPoint();
            FPanScrollFrom = QPoint(h->value(), v->value());
            PictureControl->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        case QEvent::MouseMove: {
            if (!FPanning) return false;
            const QPoint moved = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - FPanFrom;
            // Counted from where the pan began, not from the last move: from 200, a move of 30 to
            // the right gives 170. Movement past an edge therefore adds up to no offset when the
            // pointer comes back.
            h->setValue(FPanScrollFrom.x() - moved.x());
            v->setValue(FPanScrollFrom.y() - moved.y());
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!FPanning) return false;
            // The release of any button ends the pan.
            FPanning = false;
            PictureControl->unsetCursor();
            return true;
        default:
            return false;
    }
}

bool TPicturePane::PictureWheel(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Two fingers moved sideways on a touchpad over a fitted picture (nothing to scroll): a swipe,
    // one picture a movement, to the left the next.
    if (!(wheel->modifiers() & Qt::ControlModifier) && FitCheck->isChecked() &&
        !wheel->pixelDelta().isNull()) {
        // A device that reports no phases has each event treated as a scroll of its own, which
        // must reach kSwipePixels alone.
        if (wheel->phase() == Qt::ScrollBegin || wheel->phase() == Qt::NoScrollPhase) {
            FSwipe = 0;
            FSwiped = false;
        }
        const QPoint d = wheel->pixelDelta();
        // Only clearly sideways movement counts: (-50, 10) is added, (-50, 30) is not. Two of the
        // first make -100, past the 80 needed, and ask for the next picture; FSwiped then holds
        // back further requests until a new scroll begins.
        if (std::abs(d.x()) > 2 * std::abs(d.y())) FSwipe += d.x();
        if (!FSwiped && std::abs(FSwipe) >= kSwipePixels) {
            FSwiped = true;
            emit StepAsked(FSwipe < 0 ? 1 : -1);
        }
        if (wheel->phase() == Qt::ScrollEnd) FSwipe = 0;
        return std::abs(d.x()) > 2 * std::abs(d.y());
    }
    // Without Ctrl the wheel is left to the scroll area, which scrolls a zoomed picture.
    if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
    FWheelDelta += wheel->angleDelta().y();
    const int notches = FWheelDelta / kWheelNotch;
    // The remainder waits for the next event: with a notch of 120, three steps of 50 give 0, 0 and
    // 1 notch and leave 30. Division and remainder both keep the sign, so -150 gives -1 and leaves
    // -30.
    FWheelDelta %= kWheelNotch;
    const QPoint at =
        DropPanel->viewport()->mapFrom(static_cast<QWidget*>(watched), wheel->position().toPoint());
    ZoomAt(at, notches);
    // Consumed even when no full notch was reached, or the picture would scroll between zoom
    // steps.
    return true;
}

bool TPicturePane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DropPanel->viewport() && event->type() == QEvent::Resize) FSettle->start();
    if (watched == PictureControl && PictureMouse(event)) return true;
    if ((watched == PictureControl || watched == DropPanel->viewport()) && PictureGesture(watched, event))
        return true;
    if ((watched == PictureControl || watched == DropPanel->viewport()) && PictureWheel(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarvelo
