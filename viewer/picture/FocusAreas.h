// The camera's focus areas drawn on a picture: the point chosen (red), the points found sharp
// (green) and a detected subject (blue), each a frame with a dark edge that shows on light and
// dark parts alike. Shared by the picture pane's layer and compare.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

#include "exif/MakerNotes.h"

namespace tarvelo {

// Draws `upright` (fractions of the upright picture) over the picture drawn at `picture`.
void DrawFocusAreas(QPainter& painter, const QRectF& picture, const TFocusAreas& upright);

// Where Z zooms to: the middle of the chosen areas (of all, when none is chosen), as a fraction
// of the picture; none without areas.
std::optional<QPointF> FocusCentre(const TFocusAreas& upright);

// Why nothing is drawn, as the window says it; empty when there are areas.
QString FocusReasonText(const TFocusAreas& focus);

}  // namespace tarvelo
