// Finding the APP1 segment, the frame size and the TIFF header in a JPEG stream.
#include <gtest/gtest.h>

#include "exif/ExifInfo.h"
#include "rtl/Exceptions.h"
#include "support/ExifBuilder.h"

namespace tarvelo {
namespace {

using test::Bytes;
using test::FromString;
using test::Segment;
using namespace std::string_literals;

// Opens the engine's location operations to the tests.
class Locator : public TExifInfo {
  public:
    using TExifInfo::FindApp1;
    using TExifInfo::ReadJpegSize;
    using TExifInfo::SkipExifHeader;
};

// The length is passed because the identifier ends in two zero bytes, which a plain C string would
// cut off.
const Bytes kExifId = FromString(std::string("Exif\0\0", 6));
// The segment is 18 bytes long: marker 2, length 2, identifier 6 and a bare little-endian TIFF
// header of 8.
Bytes App1Exif() {
    return Segment(0xFFE1, kExifId + FromString("II*\0\x08\0\0\0"s));
}

// A stream with `prefix` bytes before the JPEG, so positions are checked relative to P.
struct FindCase {
    // GoogleTest finds this function by argument-dependent lookup and prints the case name instead
    // of the raw contents of the struct.
    friend void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Bytes jpeg;
    int64_t expected;  // relative to P, or -1
    int32_t searchBytes = 16;
};

// 0x11 is never 0xFF, so filler cannot be mistaken for the start of a marker.
Bytes Filler(size_t n) {
    return Bytes(n, 0x11);
}

class FindApp1Cases : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindApp1Cases, ResultAndPositionRestored) {
    const FindCase& c = GetParam();
    const Bytes prefix = {0xAA, 0xBB, 0xCC};
    TMemoryStream s(prefix + c.jpeg);
    s.SetPosition(3);
    Locator l;
    l.SetSearchBytes(c.searchBytes);
    const int64_t got = l.FindApp1(s);
    // A hit is an absolute stream position, so the prefix of 3 is added. The -1 for a miss must
    // not be shifted.
    EXPECT_EQ(got, c.expected < 0 ? -1 : 3 + c.expected);
    EXPECT_EQ(s.Position(), 3);
}

// Expected positions add up the segments, each 4 bytes plus its payload: AfterApp0 is 2 + 4 + 14 =
// 20. In the two cases around the bound, FF DB is followed by filler that reads as length 0x1111,
// far past the end, so the walk cannot help and the byte scan decides. It tries P + 4 up to P + 4
// + SearchBytes, and accepts FF E1 without an Exif identifier after it. In
// NothingAfterTheScanStarts the segment sits at 2 + 14 + 20 = 36, beyond that range too.
INSTANTIATE_TEST_SUITE_P(
    Location, FindApp1Cases,
    ::testing::Values(
        FindCase{"NotAJpeg", Bytes{0xFF, 0xD9} + App1Exif(), -1},
        FindCase{"App1First", Bytes{0xFF, 0xD8} + App1Exif(), 2},
        FindCase{"AfterApp0", Bytes{0xFF, 0xD8} + Segment(0xFFE0, Filler(14)) + App1Exif(), 20},
        // An XMP packet in the first APP1 is walked over like any APPn segment.
        FindCase{"XmpBeforeExif",
                 Bytes{0xFF, 0xD8} + Segment(0xFFE1, FromString("http://ns.adobe.com/xap/1.0/\0<x/>"s)) +
                     App1Exif(),
                 2 + 4 + 33},
        FindCase{"OnlyXmp",
                 Bytes{0xFF, 0xD8} + Segment(0xFFE1, FromString("http://ns.adobe.com/xap/1.0/\0<x/>"s)), -1},
        // Stray bytes and fill bytes between segments are stepped over, as decoders do.
        FindCase{"StrayBytesBetweenSegments",
                 Bytes{0xFF, 0xD8} + Segment(0xFFE0, Filler(4)) + Bytes{0x12, 0x34} + App1Exif(), 12},
        FindCase{"FillBytesBeforeAMarker", Bytes{0xFF, 0xD8, 0xFF, 0xFF, 0xFF} + App1Exif(), 5},
        // Every segment with a length is walked up to the scan, whatever its kind.
        FindCase{"AfterComDqtAndApp2",
                 Bytes{0xFF, 0xD8} + Segment(0xFFFE, Filler(40)) + Segment(0xFFDB, Filler(67)) +
                     Segment(0xFFE2, Filler(100)) + App1Exif(),
                 2 + 44 + 71 + 104},
        FindCase{"NothingAfterTheScanStarts",
                 Bytes{0xFF, 0xD8} + Segment(0xFFDA, Filler(10)) + Filler(20) + App1Exif(), -1},
        FindCase{"ZeroLengthWalksOnToTheEnd",
                 Bytes{0xFF, 0xD8, 0xFF, 0xE2, 0x00, 0x00, 0xFF, 0xE3, 0x00, 0x00}, -1},
        // Byte scan: FF E1 at P + 20 is the last pair tried with SearchBytes 16.
        FindCase{"ScanFindsAtTheBound", Bytes{0xFF, 0xD8, 0xFF, 0xDB} + Filler(16) + Bytes{0xFF, 0xE1, 0, 0},
                 20},
        FindCase{"ScanStopsPastTheBound",
                 Bytes{0xFF, 0xD8, 0xFF, 0xDB} + Filler(17) + Bytes{0xFF, 0xE1, 0, 0}, -1},
        FindCase{"ScanWithZeroBoundTriesOnlyP4", Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0xFF, 0xE1, 0, 0}, 4, 0},
        FindCase{"ScanWithZeroBoundMissesP5", Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0xFF, 0xE1}, -1, 0},
        FindCase{"ScanExaminesASecondFF", Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0xFF, 0xFF, 0xE1}, 6},
        FindCase{"TruncatedAfterSOI", Bytes{0xFF, 0xD8, 0xFF}, -1}, FindCase{"Empty", Bytes{}, -1}),
    [](const auto& info) { return info.param.name; });

TEST(Location, SearchBytesIsNeverNegative) {
    Locator l;
    EXPECT_EQ(l.SearchBytes(), 16);
    // A negative bound is raised to 0, which still lets the byte scan try one position.
    l.SetSearchBytes(-1);
    EXPECT_EQ(l.SearchBytes(), 0);
}

struct SizeCase {
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Bytes jpeg;
    int32_t width, height;
};

class JpegSizeCases : public ::testing::TestWithParam<SizeCase> {};

TEST_P(JpegSizeCases, FrameSizeAndPositionRestored) {
    const SizeCase& c = GetParam();
    // The leading byte puts the JPEG at position 1, so a reader that assumed the start of the
    // stream would fail.
    TMemoryStream s(Bytes{0} + c.jpeg);
    s.SetPosition(1);
    Locator l;
    l.ReadJpegSize(s);
    EXPECT_EQ(l.JpegWidth(), c.width);
    EXPECT_EQ(l.JpegHeight(), c.height);
    EXPECT_EQ(s.Position(), 1);
}

// FFC4 lies among the frame header markers by number but holds Huffman tables, so a plain range
// test on the marker would read a bogus size from it. FFD0 carries no length field; taking the
// next two bytes for one would swallow the start of the frame header. 65535 is the largest size
// the 16-bit field can hold.
INSTANTIATE_TEST_SUITE_P(
    Location, JpegSizeCases,
    ::testing::Values(
        SizeCase{"NotAJpeg", Bytes{0x89, 'P', 'N', 'G'}, 0, 0},
        SizeCase{"Baseline", Bytes{0xFF, 0xD8} + test::FrameHeader(640, 480), 640, 480},
        SizeCase{"Progressive", Bytes{0xFF, 0xD8} + test::FrameHeader(3000, 2000, 0xFFC2), 3000, 2000},
        SizeCase{"HuffmanTableSteppedOver",
                 Bytes{0xFF, 0xD8} + Segment(0xFFC4, Filler(20)) + test::FrameHeader(17, 9, 0xFFC1), 17, 9},
        SizeCase{"AfterApp1", Bytes{0xFF, 0xD8} + App1Exif() + test::FrameHeader(1, 65535), 1, 65535},
        SizeCase{
            "StrayAndFillBytesSteppedOver",
            Bytes{0xFF, 0xD8} + App1Exif() + Bytes{0x00, 0x12, 0xFF, 0xFF} + test::FrameHeader(4000, 3000),
            4000, 3000},
        SizeCase{"RestartMarkersStandAlone", Bytes{0xFF, 0xD8, 0xFF, 0xD0} + test::FrameHeader(8, 6), 8, 6}),
    [](const auto& info) { return info.param.name; });

TEST(Location, JpegWithoutFrameHeaderFailsWithTheStreamsReadError) {
    // The second stream does contain a frame header, but after the FFDA marker, where the search
    // must already have ended.
    for (const Bytes& jpeg :
         {Bytes{0xFF, 0xD8} + App1Exif(),
          Bytes{0xFF, 0xD8} + App1Exif() + Segment(0xFFDA, Filler(4)) + test::FrameHeader(9, 9)}) {
        TMemoryStream s(jpeg);
        Locator l;
        EXPECT_THROW(l.ReadJpegSize(s), EReadError) << "no frame header before the scan";
    }
}

// The header is passed by looking for the zeros after the identifier, not by using the length. The
// second row's length bytes, 10 00, would mean 4096, far more than the data, and the zero that
// opens the first row must not be taken for the end of the identifier.
TEST(Location, SkipExifHeaderStopsOnTheByteOrderMark) {
    struct Case {
        Bytes segment;
        uint8_t mark;
        int64_t position;
    } cases[] = {
        {{0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0, 0x49, 0x49}, 0x49, 8},
        {{0x10, 0x00, 'E', 'x', 'i', 'f', 0, 0, 0x4D, 0x4D}, 0x4D, 8},
        {{0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0, 0, 0, 0x4D}, 0x4D, 10},  // runs on over further zeros
    };
    for (const Case& c : cases) {
        TMemoryStream s(c.segment);
        Locator l;
        l.SkipExifHeader(s);
        EXPECT_EQ(s.Position(), c.position);
        // Reading the mark here shows that the call stopped in front of it without consuming it.
        EXPECT_EQ(s.ReadByte(), c.mark);
    }
    // The data ends right after the letters, so the search for the zeros runs into the end of the
    // stream.
    TMemoryStream none(Bytes{0x00, 0x08, 'E', 'x', 'i', 'f'});
    Locator l;
    EXPECT_THROW(l.SkipExifHeader(none), EReadError);
}

}  // namespace
}  // namespace tarvelo
