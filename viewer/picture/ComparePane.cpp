#include "viewer/picture/ComparePane.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "viewer/logic/ViewerLogic.h"
#include "viewer/picture/Clipping.h"
#include "viewer/picture/FocusAreas.h"

namespace tarvelo {

TComparePane::TComparePane(QWidget* parent) : QWidget(parent) {
    setObjectName("ComparePane");
    // Moves must arrive with no button held, or Hovered would be sent only during drags.
    setMouseTracking(true);
    // paintEvent draws no background of its own; Qt fills it with the palette's dark grey first.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(40, 40, 40));
    setPalette(p);
}

TComparePane::~TComparePane() {
    *FAlive = false;
}

void TComparePane::SetPicture(int side, const QString& path) {
    TSide& s = FSides[static_cast<size_t>(side)];
    s = TSide{};
    s.path = path;
    s.asked = ++FAsks;
    update();
    if (path.isEmpty()) return;
    // Decoded whole (a large JPEG held reduced, as the pane holds it), with its rows.
    QPointer<TComparePane> self(this);
    QThreadPool::globalInstance()->start([self, path, side, asked = s.asked] {
        TLoadedPicture prepared = LoadPicture(path, QSize());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, side, asked, prepared = std::move(prepared)] {
                if (!self) return;
                TSide& s = self->FSides[static_cast<size_t>(side)];
                if (s.asked != asked) return;  // another picture asked for since
                s.image = prepared.picture.image;
                s.full = prepared.picture.fullSize.isEmpty() ? s.image.size() : prepared.picture.fullSize;
                s.summary = prepared.facts.summary;
                s.focus = UprightFocus(prepared.facts.focus, prepared.picture.orientation);
                s.exposure = prepared.facts.exposure;
                // Arrived under the pointer (Right put it there): its rows now.
                if (s.path == self->FHoveredPath) self->FHoveredPath.clear();
                if (!self->FPointer) {
                    // The pointer there before the pane came: where it is now.
                    const QPoint at = self->mapFromGlobal(QCursor::pos());
                    if (self->isVisible() && self->rect().contains(at)) self->FPointer = at;
                }
                self->TellHovered();
                self->update();
            },
            Qt::QueuedConnection);
    });
}

void TComparePane::SetCount(int count) {
    FCount = std::clamp(count, 2, kMostSides);
    for (int side = FCount; side < kMostSides; ++side) SetPicture(side, {});
    update();
}

bool TComparePane::Ready() const {
    return std::all_of(FSides.begin(), FSides.begin() + FCount,
                       [](const TSide& s) { return s.path.isEmpty() || !s.image.isNull(); });
}

void TComparePane::SetExposureShown(bool histogram, bool clipping, int over, int under) {
    if (FHistogramShown == histogram && FClippingShown == clipping && FClipOver == over &&
        FClipUnder == under)
        return;
    if (FClipOver != over || FClipUnder != under)
        for (TSide& s : FSides) s.mask = {};
    FHistogramShown = histogram;
    FClippingShown = clipping;
    FClipOver = over;
    FClipUnder = under;
    update();
}

QImage TComparePane::MaskOn(int side) const {
    const TSide& s = FSides[static_cast<size_t>(side)];
    return FClippingShown ? s.mask : QImage();
}

void TComparePane::SetFocusShown(bool on) {
    if (FFocusShown == on) return;
    FFocusShown = on;
    update();
}

TFocusAreas TComparePane::FocusShownOn(int side) const {
    const TSide& s = FSides[static_cast<size_t>(side)];
    return FFocusShown && !s.image.isNull() ? s.focus : TFocusAreas{};
}

std::optional<QPoint> TComparePane::FocusPoint(int side) const {
    const std::optional<QPointF> centre = FocusCentre(FocusShownOn(side));
    if (!centre) return std::nullopt;
    const QRect r = PictureRect(side);
    return QPoint(qRound(r.x() + centre->x() * r.width()), qRound(r.y() + centre->y() * r.height()));
}

int TComparePane::SideAt(QPoint at) const {
    for (int side = 0; side < FCount; ++side)
        if (SideRect(side).contains(at)) return side;
    return at.x() < width() / 2 ? 0 : FCount - 1;
}

QRect TComparePane::SideRect(int side) const {
    // Side by side, but four as two rows of two (a wide pane shares badly in four columns).
    const int columns = FCount == 4 ? 2 : FCount;
    const int rows = FCount == 4 ? 2 : 1;
    const int column = side % columns, row = side / columns;
    const int left = width() * column / columns, right = width() * (column + 1) / columns;
    const int top = height() * row / rows, bottom = height() * (row + 1) / rows;
    return QRect(left, top, right - left, bottom - top);
}

double TComparePane::Scale(int side) const {
    const TSide& s = FSides[static_cast<size_t>(side)];
    if (s.full.isEmpty()) return 1;
    // Zoom counts device pixels, so 100 % on a display with ratio 2 is 0.5 widget pixels per
    // picture pixel.
    if (FZoom > 0) return FZoom / 100.0 / devicePixelRatioF();
    const QRect r = SideRect(side);
    // The tighter side decides: 4000 x 3000 in a half of 800 x 900 gives 0.2. The limit of 1 keeps
    // small pictures from being enlarged to fit.
    return std::min({double(r.width()) / s.full.width(), double(r.height()) / s.full.height(), 1.0});
}

QRect TComparePane::PictureRect(int side) const {
    const TSide& s = FSides[static_cast<size_t>(side)];
    if (s.image.isNull()) return {};
    const double scale = Scale(side);
    const QSizeF size(s.full.width() * scale, s.full.height() * scale);
    const QPointF centre = QRectF(SideRect(side)).center() + s.offset;
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).toRect();
}

void TComparePane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int side = 0; side < FCount; ++side) {
        const TSide& s = FSides[static_cast<size_t>(side)];
        if (s.image.isNull()) continue;
        painter.save();
        painter.setClipRect(SideRect(side));
        const QRect dest = PictureRect(side);
        painter.setRenderHint(QPainter::SmoothPixmapTransform,
                              dest.width() * devicePixelRatioF() < s.image.width());
        painter.drawImage(dest, s.image);
        if (FClippingShown) {
            if (s.mask.isNull())
                FSides[static_cast<size_t>(side)].mask = ClippingMask(s.image, FClipOver, FClipUnder);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.setOpacity(0.75);
            painter.drawImage(dest, s.mask);
            painter.setOpacity(1);
        }
        if (FFocusShown) DrawFocusAreas(painter, dest, s.focus);
        if (FHistogramShown) {
            const QRect r = SideRect(side);
            DrawHistogram(painter, QRectF(r.right() - 170, r.bottom() - 80, 162, 72), s.exposure);
        }
        painter.restore();
    }
    // The lines between the sides.
    painter.setPen(QColor(90, 90, 90));
    for (int side = 0; side < FCount; ++side) {
        const QRect r = SideRect(side);
        if (r.left() > 0) painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
        if (r.top() > 0) painter.drawLine(r.left(), r.top(), r.right(), r.top());
    }
}

void TComparePane::ToggleActualSizeAt(QPoint at) {
    // Any zoom, not just 100 %, goes back to the fit, with both pictures centred again.
    if (FZoom > 0) {
        FZoom = 0;
        for (TSide& s : FSides) s.offset = {};
        update();
        return;
    }
    ZoomAt(at, 0);
}

void TComparePane::ZoomAt(QPoint at, int notches) {
    const int side = SideAt(at);
    const TSide& s = FSides[static_cast<size_t>(side)];
    if (s.full.isEmpty()) return;
    const double before = Scale(side);
    // From the fit, the wheel starts at the percent actually on show: a scale of 0.2 at ratio 1 is
    // 20, and one notch makes it 25. `before` has to be read before FZoom changes.
    const int from = FZoom > 0 ? FZoom : qRound(before * devicePixelRatioF() * 100);
    FZoom = notches == 0 ? 100 : WheelZoom(from, notches);
    const double after = Scale(side);
    // The picture's point under `at` stays under it, on both sides (the same place in each).
    const QPointF centre = QRectF(SideRect(side)).center();
    for (TSide& each : FSides) {
        // The distance from the picture's centre to the pointer grows with the scale: 100 pixels
        // out at offset 0, a doubling gives 100 - 200 = -100.
        const QPointF fromCentre = QPointF(at) - (centre + each.offset);
        each.offset = QPointF(at) - centre - fromCentre * (after / before);
    }
    update();
}

void TComparePane::Pan(QPoint delta, bool alone, int side) {
    for (int i = 0; i < FCount; ++i)
        if (!alone || i == side) FSides[static_cast<size_t>(i)].offset += delta;
    update();
}

void TComparePane::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0) ZoomAt(event->position().toPoint(), notches);
    event->accept();
}

void TComparePane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) return;
    FPanning = true;
    FPanFrom = event->position().toPoint();
    // Shift and the side are fixed at the press, so letting go of Shift or crossing the middle
    // does not change what the drag moves.
    FPanAlone = event->modifiers() & Qt::ShiftModifier;
    FPanSide = SideAt(FPanFrom);
}

void TComparePane::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (FPanning) {
        Pan(at - FPanFrom, FPanAlone, FPanSide);
        FPanFrom = at;
    }
    FPointer = at;
    TellHovered();
}

void TComparePane::leaveEvent(QEvent* event) {
    FPointer.reset();
    QWidget::leaveEvent(event);
}

void TComparePane::TellHovered() {
    if (!FPointer) return;
    const TSide& s = FSides[static_cast<size_t>(SideAt(*FPointer))];
    if (s.image.isNull() || s.path == FHoveredPath) return;
    FHoveredPath = s.path;
    emit Hovered(s.path, s.summary);
}

void TComparePane::mouseReleaseEvent(QMouseEvent*) {
    FPanning = false;
}

}  // namespace tarvelo
