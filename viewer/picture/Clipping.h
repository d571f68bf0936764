// What H and J draw: the histogram of a picture (red, green and blue over each other, the
// luminance in white), and its clipped parts as a mask over it (red where a channel is at the
// top, blue where the picture is black), from its pixels as shown or from a RAW file's sensor
// values. Shared by the picture pane's layers and compare.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

#include "graphics/Exposure.h"
#include "raw/RawFile.h"

namespace tarvelo {

// The most pixels a mask has: each of its pixels stands for a block of the picture's, clipped
// when any of them is.
constexpr int64_t kMaskPixels = int64_t{4} << 20;

// The mask of a picture's pixels: red where a channel is at or over `over`, blue where every
// channel is at or under `under`, transparent elsewhere.
QImage ClippingMask(const QImage& image, int over, int under, int64_t mostPixels = kMaskPixels);
// A RAW file's clipped cells as such a mask, turned upright, of at most `mostPixels` (1 MP: a cell
// map of 24 megapixels is 6 MP, reduced by block as the picture's).
QImage ClippingMask(const TRawClipMap& map, int64_t mostPixels = int64_t{1} << 20);

// The histogram into `box`, on a dark ground.
void DrawHistogram(QPainter& painter, const QRectF& box, const TExposure& exposure);

}  // namespace tarvelo
