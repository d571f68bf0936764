#include "Exposure.h"

#include <algorithm>

namespace tarvelo {

namespace {

size_t BinsOf(TExposureChannel channel, bool over) {
    switch (channel) {
        case TExposureChannel::Red:
            return 0;
        case TExposureChannel::Green:
            return 1;
        case TExposureChannel::Blue:
            return 2;
        case TExposureChannel::Luminance:
            return 3;
        case TExposureChannel::Any:
            // A channel over the limit: the largest is; a channel under it: the smallest is.
            return over ? 4 : 5;
        case TExposureChannel::All:
            return over ? 5 : 4;
    }
    return 3;
}

double Share(uint64_t count, uint64_t of) {
    return of == 0 ? 0 : 100.0 * static_cast<double>(count) / static_cast<double>(of);
}

}  // namespace

double TExposure::Over(TExposureChannel channel, int limit) const {
    const auto& b = bins[BinsOf(channel, true)];
    uint64_t count = 0;
    for (int v = std::clamp(limit, 0, 255); v < 256; ++v) count += b[static_cast<size_t>(v)];
    return Share(count, pixels);
}

double TExposure::Under(TExposureChannel channel, int limit) const {
    const auto& b = bins[BinsOf(channel, false)];
    uint64_t count = 0;
    for (int v = 0; v <= std::clamp(limit, 0, 255); ++v) count += b[static_cast<size_t>(v)];
    return Share(count, pixels);
}

const std::array<uint64_t, 256>& TExposure::Histogram(TExposureChannel channel) const {
    return bins[std::min<size_t>(BinsOf(channel, true), 3)];
}

TExposure MeasurePixels(const uint8_t* pixels, int width, int height, int64_t stride, TExposureLayout layout,
                        const std::string& source, int64_t mostPixels) {
    TExposure e;
    if (!pixels || width <= 0 || height <= 0) return e;
    e.source = source;
    int step = 1;
    while (mostPixels > 0 && (int64_t{width} / step) * (int64_t{height} / step) > mostPixels) ++step;
    for (int y = 0; y < height; y += step) {
        const uint8_t* row = pixels + y * stride;
        if (layout == TExposureLayout::Rgb888) {
            for (int x = 0; x < width; x += step, row += 3 * step) e.Add(row[0], row[1], row[2]);
        } else {
            const auto* words = reinterpret_cast<const uint32_t*>(row);
            for (int x = 0; x < width; x += step) {
                const uint32_t w = words[x];
                e.Add(static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w));
            }
        }
    }
    return e;
}

}  // namespace tarvelo
