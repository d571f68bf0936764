// The exposure figures of pixels: the shares over and under the limits per channel, for any and
// for all channels, from pictures whose shares are known; the histograms; the even grid a large
// picture is measured on.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/Exposure.h"

namespace tarvelo {
namespace {

using C = TExposureChannel;

// A picture of `rows` rows of 100 pixels, each row one colour from the bands (rows, r, g, b).
struct TBand {
    int rows;
    uint8_t r, g, b;
};
std::vector<uint8_t> Picture(const std::vector<TBand>& bands, TExposureLayout layout, int& height) {
    std::vector<uint8_t> out;
    height = 0;
    for (const TBand& band : bands)
        for (int y = 0; y < band.rows; ++y, ++height)
            for (int x = 0; x < 100; ++x) {
                if (layout == TExposureLayout::Rgb888) {
                    out.insert(out.end(), {band.r, band.g, band.b});
                } else {
                    const uint32_t w = 0xff000000u | uint32_t{band.r} << 16 | uint32_t{band.g} << 8 | band.b;
                    const auto* bytes = reinterpret_cast<const uint8_t*>(&w);
                    out.insert(out.end(), bytes, bytes + 4);
                }
            }
    return out;
}

TEST(Exposure, TheSharesOverAndUnderAreThoseOfThePicture) {
    struct TCase {
        const char* what;
        std::vector<TBand> bands;  // of 100 rows in all
        double over[5], under[5];  // red, green, blue, any, all
    } cases[] = {
        {"10 % white, 5 % black, the rest grey",
         {{10, 255, 255, 255}, {5, 0, 0, 0}, {85, 128, 128, 128}},
         {10, 10, 10, 10, 10},
         {5, 5, 5, 5, 5}},
        {"a red channel clipped alone: over in red and in any, not in all",
         {{20, 255, 90, 90}, {80, 128, 128, 128}},
         {20, 0, 0, 20, 0},
         {0, 0, 0, 0, 0}},
        {"a saturated blue: green and red at the bottom, not black",
         {{30, 0, 0, 200}, {70, 128, 128, 128}},
         {0, 0, 0, 0, 0},
         {30, 30, 0, 30, 0}},
        {"nothing clipped", {{100, 20, 128, 250}}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const TExposureLayout layout : {TExposureLayout::Rgb888, TExposureLayout::Xrgb32})
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.what);
            int height = 0;
            const std::vector<uint8_t> pixels = Picture(c.bands, layout, height);
            const int bytes = layout == TExposureLayout::Rgb888 ? 3 : 4;
            const TExposure e = MeasurePixels(pixels.data(), 100, height, 100 * bytes, layout);
            ASSERT_EQ(e.pixels, 10000u);
            EXPECT_EQ(e.source, "picture");
            const C channels[] = {C::Red, C::Green, C::Blue, C::Any, C::All};
            for (int i = 0; i < 5; ++i) {
                EXPECT_DOUBLE_EQ(e.Over(channels[i]), c.over[i]) << i;
                EXPECT_DOUBLE_EQ(e.Under(channels[i]), c.under[i]) << i;
            }
        }
}

TEST(Exposure, LimitsHistogramsAndTheGridOfALargePicture) {
    int height = 0;
    const std::vector<uint8_t> pixels =
        Picture({{10, 250, 250, 250}, {10, 3, 3, 3}, {80, 128, 128, 128}}, TExposureLayout::Rgb888, height);
    const TExposure e = MeasurePixels(pixels.data(), 100, height, 300, TExposureLayout::Rgb888);
    // Limits below the top and above the bottom.
    EXPECT_DOUBLE_EQ(e.Over(C::Any), 0);
    EXPECT_DOUBLE_EQ(e.Over(C::Any, 250), 10);
    EXPECT_DOUBLE_EQ(e.Under(C::All, 2), 0);
    EXPECT_DOUBLE_EQ(e.Under(C::All, 3), 10);
    // The histograms: each channel's counts where its values are, the luminance of grey its value.
    EXPECT_EQ(e.Histogram(C::Red)[250], 1000u);
    EXPECT_EQ(e.Histogram(C::Green)[3], 1000u);
    EXPECT_EQ(e.Histogram(C::Luminance)[128], 8000u);
    EXPECT_EQ(TExposure::Luminance(255, 0, 0), 54);
    EXPECT_EQ(TExposure::Luminance(255, 255, 255), 255);
    // Measured on a grid of at most 2,500 of its 10,000 pixels: every second pixel of every second
    // row, the shares kept.
    const TExposure grid =
        MeasurePixels(pixels.data(), 100, height, 300, TExposureLayout::Rgb888, "picture", 2500);
    EXPECT_EQ(grid.pixels, 2500u);
    EXPECT_DOUBLE_EQ(grid.Over(C::Any, 250), 10);
    EXPECT_DOUBLE_EQ(grid.Under(C::All, 3), 10);
    // No pixels: no figures, no division by nothing.
    const TExposure none = MeasurePixels(nullptr, 0, 0, 0, TExposureLayout::Rgb888);
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.Over(C::Any), 0);
}

}  // namespace
}  // namespace tarvelo
