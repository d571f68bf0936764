// The one walk of a JPEG's segments that the EXIF engine, the XMP segment and the colour profile
// share: where it steps over bytes, where it stops, and what it lists.
#include <gtest/gtest.h>

#include "graphics/JpegSegments.h"
#include "support/ExifBuilder.h"

namespace tarvelo {
namespace {

using test::Bytes;

struct WalkCase {
    friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Bytes jpeg;
    bool walked;
    bool stray;
    std::vector<std::pair<uint8_t, int64_t>> segments;  // code and marker position
};

class Walks : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walks, ListTheSegmentsUpToTheScan) {
    const WalkCase& c = GetParam();
    const TJpegWalk walk = WalkJpegSegments(c.jpeg);
    EXPECT_EQ(walk.walked, c.walked);
    EXPECT_EQ(walk.strayBytes, c.stray);
    std::vector<std::pair<uint8_t, int64_t>> got;
    for (const TJpegSegment& s : walk.segments) got.emplace_back(s.code, s.markerAt);
    EXPECT_EQ(got, c.segments);
}

const Bytes kApp0 = test::Segment(0xFFE0, Bytes(4, 0x11));  // 8 bytes
const Bytes kScan = {0xFF, 0xDA, 0x00, 0x02};

INSTANTIATE_TEST_SUITE_P(
    JpegSegments, Walks,
    ::testing::Values(
        WalkCase{"NotAJpeg", Bytes{0x89, 'P', 'N', 'G'}, false, false, {}},
        WalkCase{"Empty", Bytes{}, false, false, {}},
        WalkCase{"ToTheScan", Bytes{0xFF, 0xD8} + kApp0 + kScan, true, false, {{0xE0, 2}}},
        WalkCase{
            "ToTheEndOfTheImage", Bytes{0xFF, 0xD8} + kApp0 + Bytes{0xFF, 0xD9}, true, false, {{0xE0, 2}}},
        // Fill bytes belong to the marker; the segment is found at its last 0xFF.
        WalkCase{"FillBytes", Bytes{0xFF, 0xD8, 0xFF, 0xFF} + kApp0 + kScan, true, false, {{0xE0, 4}}},
        // A stray SOI stands alone, as the restart markers do: the next segment is still found.
        WalkCase{
            "AStraySoiStandsAlone", Bytes{0xFF, 0xD8, 0xFF, 0xD8} + kApp0 + kScan, true, false, {{0xE0, 4}}},
        WalkCase{"RestartMarkersStandAlone",
                 Bytes{0xFF, 0xD8, 0xFF, 0xD0, 0xFF, 0x01} + kApp0 + kScan,
                 true,
                 false,
                 {{0xE0, 6}}},
        // Bytes that are no marker are stepped over, and said.
        WalkCase{"StrayBytes",
                 Bytes{0xFF, 0xD8} + kApp0 + Bytes{0x12, 0x00} + kApp0 + kScan,
                 true,
                 true,
                 {{0xE0, 2}, {0xE0, 12}}},
        WalkCase{
            "AStuffedZeroIsNoMarker", Bytes{0xFF, 0xD8, 0xFF, 0x00} + kApp0 + kScan, true, true, {{0xE0, 4}}},
        // A length below 2 ends the walk with that segment listed; one past the end, too.
        WalkCase{"ZeroLength", Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x00} + kScan, false, false, {{0xE1, 2}}},
        WalkCase{"PastTheEnd", Bytes{0xFF, 0xD8, 0xFF, 0xE2, 0x10, 0x00, 0x01}, false, false, {{0xE2, 2}}},
        WalkCase{"EndsInAMarker", Bytes{0xFF, 0xD8, 0xFF, 0xFF}, false, false, {}}),
    [](const auto& info) { return info.param.name; });

TEST(JpegSegments, AFileOfMarkersAloneIsBounded) {
    // A million restart markers: the walk gives up, it neither hangs nor lists them.
    Bytes jpeg{0xFF, 0xD8};
    for (int i = 0; i < 1'000'000; ++i) jpeg.insert(jpeg.end(), {0xFF, 0xD0});
    const TJpegWalk walk = WalkJpegSegments(jpeg);
    EXPECT_FALSE(walk.walked);
    EXPECT_TRUE(walk.segments.empty());
}

}  // namespace
}  // namespace tarvelo
