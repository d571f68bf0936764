#include "viewer/picture/FocusAreas.h"

#include <QCoreApplication>
#include <QPen>
#include <algorithm>

namespace tarvelo {

namespace {

QColor RoleColour(const std::string& role) {
    if (role == "selected") return QColor(255, 48, 32);
    if (role == "in-focus") return QColor(48, 230, 64);
    return QColor(64, 170, 255);
}

QRectF Placed(const QRectF& picture, const TFocusArea& a) {
    return QRectF(picture.x() + a.x * picture.width(), picture.y() + a.y * picture.height(),
                  a.w * picture.width(), a.h * picture.height());
}

}  // namespace

void DrawFocusAreas(QPainter& painter, const QRectF& picture, const TFocusAreas& upright) {
    if (upright.areas.empty() || picture.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // The points found sharp first, the chosen one over them.
    std::vector<const TFocusArea*> order;
    for (const TFocusArea& a : upright.areas) order.push_back(&a);
    std::stable_sort(order.begin(), order.end(), [](const TFocusArea* l, const TFocusArea* r) {
        return (l->role == "selected") < (r->role == "selected");
    });
    for (const TFocusArea* a : order) {
        // A point too small to see at this size is drawn as a frame of at least 12 pixels.
        QRectF r = Placed(picture, *a);
        const QPointF centre = r.center();
        r.setSize(r.size().expandedTo(QSizeF(12, 12)));
        r.moveCenter(centre);
        painter.setPen(QPen(QColor(0, 0, 0, 160), 4));
        painter.drawRect(r);
        painter.setPen(QPen(RoleColour(a->role), 2));
        painter.drawRect(r);
    }
    painter.restore();
}

std::optional<QPointF> FocusCentre(const TFocusAreas& upright) {
    const bool anySelected = std::any_of(upright.areas.begin(), upright.areas.end(),
                                         [](const TFocusArea& a) { return a.role == "selected"; });
    QRectF around;
    for (const TFocusArea& a : upright.areas)
        if (!anySelected || a.role == "selected")
            around |= QRectF(a.x, a.y, std::max(a.w, 1e-6), std::max(a.h, 1e-6));
    if (around.isNull()) return std::nullopt;
    return around.center();
}

QString FocusReasonText(const TFocusAreas& focus) {
    if (!focus.areas.empty()) return {};
    if (focus.reason == "turned after shooting")
        return QCoreApplication::translate("tarvelo::FocusAreas",
                                           "撮影後に回転された画像です: 合焦位置は合いません");
    if (focus.reason == "manual focus")
        return QCoreApplication::translate("tarvelo::FocusAreas",
                                           "マニュアルフォーカス: 合焦位置の記録はありません");
    return QCoreApplication::translate("tarvelo::FocusAreas", "合焦位置の記録がありません");
}

}  // namespace tarvelo
