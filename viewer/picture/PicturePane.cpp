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
constexpr const char* kFullScreenLook =
    "QScrollArea, QScrollArea > QWidget > QWidget { background: black; border: 0; }";
}  // namespace

TPicturePane::TPicturePane(QWidget* parent) : QWidget(parent) {
    setObjectName("Panel1");
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    BuildZoomBar();
    column->addWidget(Panel3);
    BuildPicture();
    column->addWidget(P_MainImg, 1);
}

void TPicturePane::BuildZoomBar() {
    Panel3 = new QWidget(this);
    Panel3->setObjectName("Panel3");
    Panel3->setAutoFillBackground(true);
    Panel3->setFixedHeight(kZoomBarHeight);
    sc_size = new QScrollBar(Qt::Horizontal, Panel3);
    sc_size->setObjectName("sc_size");
    sc_size->setGeometry(7, 9, 298, 17);
    sc_size->setRange(kZoomMin, kZoomMax);
    sc_size->setSingleStep(kZoomSmallStep);
    sc_size->setPageStep(kZoomPageStep);
    sc_size->setValue(100);
    L_wari = new QLabel("100%", Panel3);
    L_wari->setObjectName("L_wari");
    L_wari->setGeometry(306, 6, 29, 13);
    B_100Percent = new QPushButton("100%", Panel3);
    B_100Percent->setObjectName("B_100Percent");
    B_100Percent->setGeometry(337, 3, 75, 25);
    CB_Auto = new QCheckBox("Auto", Panel3);
    CB_Auto->setObjectName("CB_Auto");
    CB_Auto->setGeometry(418, 5, 55, 17);
    CB_Auto->setChecked(true);
    connect(sc_size, &QScrollBar::valueChanged, this, [this] { sc_sizeChange(); });
    connect(B_100Percent, &QPushButton::clicked, this, &TPicturePane::B_100PercentClick);
    connect(CB_Auto, &QCheckBox::toggled, this, [this] { CB_AutoClick(); });
}

void TPicturePane::BuildPicture() {
    P_MainImg = new QWidget(this);
    P_MainImg->setObjectName("P_MainImg");
    P_MainImg->setAutoFillBackground(true);
    auto* pane = new QVBoxLayout(P_MainImg);
    pane->setContentsMargins(0, 0, 0, 0);
    dap = new TDragAcceptPanel(P_MainImg);
    dap->setObjectName("dap");
    dap->setFrameShape(QFrame::NoFrame);
    dap->setWidgetResizable(true);  // "Auto": the picture fills the pane
    // The pane takes the focus when a picture is chosen, so that the arrows that follow go to
    // the pictures and not to the tree.
    dap->setFocusPolicy(Qt::StrongFocus);
    pane->addWidget(dap);
    ImageMain = new TDDImage(dap);
    ImageMain->setObjectName("ImageMain");
    ImageMain->SetProportional(true);
    ImageMain->SetStretch(true);
    dap->setWidget(ImageMain);
    ImageMain->installEventFilter(this);
    dap->viewport()->installEventFilter(this);
}

void TPicturePane::ShowNothing() {
    ImageMain->Clear();
}

void TPicturePane::ShowDecoded(const QString& filename, const TDecodedPicture& picture) {
    ImageMain->SetDecoded(picture);
    ImageMain->SetFileName(filename.toStdU16String());
    sc_sizeChange();
}

QSize TPicturePane::FitBox() const {
    if (!CB_Auto->isChecked()) return {};
    return ViewSize();
}

QSize TPicturePane::ViewSize() const {
    return (QSizeF(dap->viewport()->size()) * dap->devicePixelRatioF()).toSize();
}

void TPicturePane::sc_sizeChange() {
    const QSize picture = ImageMain->PictureSize();
    const TSize zoomed = ZoomedSize(picture.width(), picture.height(), sc_size->value());
    if (!CB_Auto->isChecked()) ImageMain->resize(zoomed.width, zoomed.height);
    L_wari->setText(QString::number(sc_size->value()) + "%");
}

void TPicturePane::B_100PercentClick() {
    sc_size->setValue(100);
}

void TPicturePane::CB_AutoClick() {
    if (CB_Auto->isChecked()) {
        dap->setWidgetResizable(true);
    } else {
        dap->setWidgetResizable(false);
        sc_sizeChange();
    }
}

void TPicturePane::SetZoom(int percent) {
    CB_Auto->setChecked(false);
    sc_size->setValue(percent);
}

void TPicturePane::StepZoom(int pages) {
    SetZoom(SteppedZoom(sc_size->value(), pages));
}

void TPicturePane::SetAuto() {
    CB_Auto->setChecked(true);
}

void TPicturePane::SetFullScreen(bool on) {
    Panel3->setVisible(!on);
    if (on) {
        FAutoBeforeFullScreen = CB_Auto->isChecked();
        SetAuto();
        ImageMain->SetCenter(true);
        dap->setStyleSheet(kFullScreenLook);
    } else {
        dap->setStyleSheet(QString());
        ImageMain->SetCenter(false);
        CB_Auto->setChecked(FAutoBeforeFullScreen);
    }
}

int TPicturePane::ShownZoom() const {
    const QSize picture = ImageMain->PictureSize();
    const QRect shown = ImageMain->DestRect();
    return CB_Auto->isChecked() && !picture.isEmpty() ? qRound(shown.width() * 100.0 / picture.width())
                                                      : sc_size->value();
}

void TPicturePane::ZoomAt(QPoint at, int notches) {
    if (ImageMain->PictureSize().isEmpty() || notches == 0) return;
    // From the zoom on show ("Auto" shows its own).
    ZoomTo(at, WheelZoom(ShownZoom(), notches));
}

void TPicturePane::ToggleActualSizeAtPointer() {
    if (!CB_Auto->isChecked()) {
        SetAuto();
        return;
    }
    // The picture as it is shown, in the viewport's coordinates.
    const QRect shown = ImageMain->DestRect().translated(ImageMain->mapTo(dap->viewport(), QPoint(0, 0)));
    QPoint at = dap->viewport()->mapFromGlobal(QCursor::pos());
    if (!shown.contains(at)) at = shown.intersected(dap->viewport()->rect()).center();
    ZoomTo(at, 100);
}

void TPicturePane::ZoomTo(QPoint at, int percent) {
    const QSize picture = ImageMain->PictureSize();
    if (picture.isEmpty()) return;
    const QRect before = ImageMain->DestRect().translated(ImageMain->pos());
    if (before.isEmpty()) return;
    // The picture's point under `at`, as a fraction of the picture.
    const double fx = FractionAlong(at.x(), before.x(), before.width());
    const double fy = FractionAlong(at.y(), before.y(), before.height());
    SetZoom(std::clamp(percent, kZoomMin, kZoomMax));
    const QRect after = ImageMain->DestRect();
    dap->horizontalScrollBar()->setValue(ScrollKeeping(fx, after.x(), after.width(), at.x()));
    dap->verticalScrollBar()->setValue(ScrollKeeping(fy, after.y(), after.height(), at.y()));
}

bool TPicturePane::PictureGesture(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::NativeGesture) return false;
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    const QPoint at = dap->viewport()->mapFrom(static_cast<QWidget*>(watched), gesture->position().toPoint());
    switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture: {
            // The scale the fingers ask for since the last event, gathered until it makes a percent.
            FPinch += gesture->value();
            const int from = ShownZoom();
            const int to = qRound(from * (1 + FPinch));
            if (to != from) {
                ZoomTo(at, to);
                FPinch = 0;
            }
            return true;
        }
        case Qt::SmartZoomNativeGesture:
            if (CB_Auto->isChecked())
                ZoomTo(at, 100);
            else
                SetAuto();
            return true;
        case Qt::SwipeNativeGesture: {
            // Its angle: 0 to the right, 180 to the left; to the left shows the next picture.
            const double angle = gesture->value();
            if (std::abs(angle - 180) < 45 || std::abs(angle + 180) < 45) emit StepAsked(1);
            if (std::abs(angle) < 45) emit StepAsked(-1);
            return true;
        }
        case Qt::BeginNativeGesture:
        case Qt::EndNativeGesture:
            FPinch = 0;
            return true;
        default:
            return false;
    }
}

bool TPicturePane::PictureMouse(QEvent* event) {
    QScrollBar* h = dap->horizontalScrollBar();
    QScrollBar* v = dap->verticalScrollBar();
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
            if (!pan) return false;
            FPanning = true;
            FPanFrom = mouse->globalPosition().toPoint();
            FPanScrollFrom = QPoint(h->value(), v->value());
            ImageMain->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        case QEvent::MouseMove: {
            if (!FPanning) return false;
            const QPoint moved = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - FPanFrom;
            h->setValue(FPanScrollFrom.x() - moved.x());
            v->setValue(FPanScrollFrom.y() - moved.y());
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!FPanning) return false;
            FPanning = false;
            ImageMain->unsetCursor();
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
    if (!(wheel->modifiers() & Qt::ControlModifier) && CB_Auto->isChecked() &&
        !wheel->pixelDelta().isNull()) {
        if (wheel->phase() == Qt::ScrollBegin || wheel->phase() == Qt::NoScrollPhase) {
            FSwipe = 0;
            FSwiped = false;
        }
        const QPoint d = wheel->pixelDelta();
        if (std::abs(d.x()) > 2 * std::abs(d.y())) FSwipe += d.x();
        if (!FSwiped && std::abs(FSwipe) >= kSwipePixels) {
            FSwiped = true;
            emit StepAsked(FSwipe < 0 ? 1 : -1);
        }
        if (wheel->phase() == Qt::ScrollEnd) FSwipe = 0;
        return std::abs(d.x()) > 2 * std::abs(d.y());
    }
    if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
    FWheelDelta += wheel->angleDelta().y();
    const int notches = FWheelDelta / kWheelNotch;
    FWheelDelta %= kWheelNotch;
    const QPoint at = dap->viewport()->mapFrom(static_cast<QWidget*>(watched), wheel->position().toPoint());
    ZoomAt(at, notches);
    return true;
}

bool TPicturePane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ImageMain && PictureMouse(event)) return true;
    if ((watched == ImageMain || watched == dap->viewport()) && PictureGesture(watched, event)) return true;
    if ((watched == ImageMain || watched == dap->viewport()) && PictureWheel(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarvelo
