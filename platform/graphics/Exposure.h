// How a picture is exposed: its histogram per channel and its clipped shares. The figures are
// kept as six 256-bin histograms (red, green, blue, luminance, and the largest and the smallest
// of each pixel's three channels), from which the share over or under any limit follows for each
// channel, for any channel (a pixel with one channel past the limit) and for all of them (a pixel
// white or black): the window's limits can change without the picture being read again. 8-bit
// pixels, or a RAW file's sensor values scaled between its black and white levels. No toolkit.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvelo {

enum class TExposureChannel { Red, Green, Blue, Luminance, Any, All };

struct TExposure {
    // Where the figures come from: "RAW" (the sensor values), "preview" (a RAW file's embedded
    // picture), "picture"; empty when there are none.
    std::string source;
    uint64_t pixels = 0;
    // red, green, blue, luminance (Rec. 709), max(r, g, b), min(r, g, b)
    std::array<std::array<uint64_t, 256>, 6> bins{};

    bool Empty() const { return pixels == 0; }
    // The share in percent of pixels at or over `limit` (0-255) in a channel: Any counts a pixel
    // with at least one channel there, All one with every channel there.
    double Over(TExposureChannel channel, int limit = 255) const;
    // The share at or under `limit`.
    double Under(TExposureChannel channel, int limit = 0) const;
    // The histogram of red, green, blue or luminance.
    const std::array<uint64_t, 256>& Histogram(TExposureChannel channel) const;

    // Adds one pixel (also for readers that make their own values, as the RAW reader does).
    void Add(uint8_t r, uint8_t g, uint8_t b) {
        ++pixels;
        ++bins[0][r];
        ++bins[1][g];
        ++bins[2][b];
        ++bins[3][Luminance(r, g, b)];
        ++bins[4][r > g ? (r > b ? r : b) : (g > b ? g : b)];
        ++bins[5][r < g ? (r < b ? r : b) : (g < b ? g : b)];
    }
    static uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b) {
        return static_cast<uint8_t>((2126u * r + 7152u * g + 722u * b + 5000u) / 10000u);
    }
};

// How pixels are laid out in memory: three bytes red, green, blue; or four bytes of a 32-bit
// 0xAARRGGBB word in the machine's order (a Qt RGB32 or ARGB32 picture).
enum class TExposureLayout { Rgb888, Xrgb32 };

// The figures of a picture's pixels (rows `stride` bytes apart), `source` as given. With
// `mostPixels` a larger picture is measured on an even grid of about that many of its pixels
// (every second pixel of every second row, ...): the shares stay those of the whole, unlike a
// reduced copy's, whose averaging takes small highlights away.
TExposure MeasurePixels(const uint8_t* pixels, int width, int height, int64_t stride, TExposureLayout layout,
                        const std::string& source = "picture", int64_t mostPixels = 0);

}  // namespace tarvelo
