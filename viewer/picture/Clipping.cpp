#include "viewer/picture/Clipping.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "codec/Orientation.h"
#include "imageformats/RawImageIO.h"

namespace tarvelo {

namespace {

constexpr QRgb kOver = qRgba(255, 0, 0, 255);
constexpr QRgb kUnder = qRgba(0, 90, 255, 255);

}  // namespace

QImage ClippingMask(const QImage& source, int over, int under, int64_t mostPixels) {
    if (source.isNull()) return {};
    const QImage image = source.format() == QImage::Format_RGB32 ||
                                 source.format() == QImage::Format_ARGB32 ||
                                 source.format() == QImage::Format_ARGB32_Premultiplied
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    int block = 1;
    while (int64_t{image.width() / block} * (image.height() / block) > mostPixels) ++block;
    const int w = (image.width() + block - 1) / block, h = (image.height() + block - 1) / block;
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(mask.scanLine(y / block));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            QRgb& m = out[x / block];
            if (r >= over || g >= over || b >= over)
                m = kOver;  // over wins a block that has both
            else if (m != kOver && r <= under && g <= under && b <= under)
                m = kUnder;
        }
    }
    return mask;
}

QImage ClippingMask(const TRawClipMap& map, int64_t mostPixels) {
    if (map.width <= 0 || map.height <= 0 || map.cells.size() < size_t(map.width) * map.height) return {};
    int block = 1;
    while (int64_t{map.width / block} * (map.height / block) > mostPixels) ++block;
    QImage mask((map.width + block - 1) / block, (map.height + block - 1) / block,
                QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    for (int y = 0; y < map.height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(mask.scanLine(y / block));
        const uint8_t* cells = map.cells.data() + size_t(y) * map.width;
        for (int x = 0; x < map.width; ++x) {
            QRgb& m = out[x / block];
            if (cells[x] == TRawClipMap::kClippedOver)
                m = kOver;
            else if (cells[x] == TRawClipMap::kClippedUnder && m != kOver)
                m = kUnder;
        }
    }
    return Upright(mask, FlipTransform(map.flip));
}

void DrawHistogram(QPainter& painter, const QRectF& box, const TExposure& exposure) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRoundedRect(box, 3, 3);
    if (exposure.Empty()) {
        painter.restore();
        return;
    }
    const QRectF plot = box.adjusted(4, 4, -4, -4);
    // Each channel's counts on a square-root scale, so that a peak does not flatten the rest; the
    // highest bin but the two ends (where clipped pixels pile up) sets the scale.
    uint64_t top = 1;
    for (const TExposureChannel c : {TExposureChannel::Red, TExposureChannel::Green, TExposureChannel::Blue,
                                     TExposureChannel::Luminance}) {
        const auto& bins = exposure.Histogram(c);
        for (size_t i = 1; i + 1 < bins.size(); ++i) top = std::max(top, bins[i]);
    }
    const double scale = std::sqrt(static_cast<double>(top));
    const auto curve = [&](TExposureChannel c) {
        const auto& bins = exposure.Histogram(c);
        QPainterPath path(QPointF(plot.left(), plot.bottom()));
        for (size_t i = 0; i < bins.size(); ++i) {
            const double v = std::min(1.0, std::sqrt(static_cast<double>(bins[i])) / scale);
            path.lineTo(plot.left() + plot.width() * (i + 0.5) / 256.0, plot.bottom() - v * plot.height());
        }
        path.lineTo(plot.right(), plot.bottom());
        path.closeSubpath();
        return path;
    };
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setBrush(QColor(200, 40, 40, 200));
    painter.drawPath(curve(TExposureChannel::Red));
    painter.setBrush(QColor(40, 180, 40, 200));
    painter.drawPath(curve(TExposureChannel::Green));
    painter.setBrush(QColor(40, 80, 220, 200));
    painter.drawPath(curve(TExposureChannel::Blue));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 1.2));
    painter.drawPath(curve(TExposureChannel::Luminance));
    painter.restore();
}

}  // namespace tarvelo
