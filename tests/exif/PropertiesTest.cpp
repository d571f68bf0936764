// The typed properties of the main image and the thumbnail.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <type_traits>

#include "exif/ExifInfo.h"
#include "rtl/Exceptions.h"
#include "support/Engine.h"

namespace tarvelo {
namespace {

using test::Bytes;
using test::Entry;
using test::TiffBuilder;
using namespace std::string_literals;

// A block: entries for IFD0, Exif, GPS, IFD1.
struct Block {
    // The four parameters have empty defaults and the constructor is not explicit, so a case can
    // write nested braces: {{entry}} fills IFD0 alone, {{}, {entry}} fills Exif alone, and {{},
    // {}, {}, {entry}} reaches IFD1. The position of the braces decides the directory, so a
    // missing {} moves an entry into another directory without a compile error.
    Block(std::vector<Entry> ifd0_ = {}, std::vector<Entry> exif_ = {}, std::vector<Entry> gps_ = {},
          std::vector<Entry> ifd1_ = {})
        : ifd0(std::move(ifd0_)), exif(std::move(exif_)), gps(std::move(gps_)), ifd1(std::move(ifd1_)) {}
    std::vector<Entry> ifd0, exif, gps, ifd1;
    // Copies the lists into a new builder and leaves the block unchanged, so a shared constant
    // such as kNone can serve many cases. The builder is created with its default byte order; a
    // test that needs the big-endian one constructs TiffBuilder itself.
    TiffBuilder Builder() const {
        TiffBuilder b;
        b.ifd0 = ifd0, b.exif = exif, b.gps = gps, b.ifd1 = ifd1;
        // Keeps IFD0 from being empty. A case that passes no IFD0 entries therefore still has tag
        // 0x0128 with the value 2 in its block, which matters when a new case reads that tag. A
        // case with IFD0 entries of its own does not get this one.
        if (b.ifd0.empty()) b.ifd0 = {Entry::Short(0x0128, {2})};
        return b;
    }
};

// One property read: what it gives with the reports suppressed, which codes it reports, and
// that without a handler the first report becomes EExifError.
template <typename T>
struct PropertyCase {
    // Becomes part of the test's name through the lambda at the end of each instantiation, so it
    // has to be unique within its suite and made of characters that GoogleTest accepts in a name,
    // with no spaces or dashes.
    const char* name;
    Block block;
    // Called twice by Check when codes are expected, so it has to give the same reports each time
    // it runs on the same object.
    std::function<T(TExifInfo&)> read;
    T expected;
    // The order and the repeats count: a missing SubsecTimeDigitized gives {-7, -8}, first for the
    // absent entry and then for the empty text that is no number. An empty list means a quiet
    // read, and then Check makes no second read.
    std::vector<int32_t> codes;
    // GoogleTest finds this friend by argument-dependent lookup when it prints a parameter.
    // Without it a failure would show the raw bytes of the struct instead of the case's name.
    friend void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.name; }
};

// Reads the property once with a recorder attached and, if codes are expected, once more on the
// same object with no handler. The first pass checks the value and the full list of codes, the
// second only the exception for the first code.
template <typename T>
void Check(const PropertyCase<T>& c) {
    TiffBuilder b = c.block.Builder();
    auto info = test::ReadEngine(b);
    test::Recorder r;
    r.suppress = true;
    r.Attach(*info);
    // This read fills r.codes, so it has to come before the comparison of the codes. The value is
    // checked even where a report is expected, because callers that suppress a report go on with
    // what the property returns.
    EXPECT_EQ(c.read(*info), c.expected);
    EXPECT_EQ(r.codes, c.codes);
    // Without expected codes the second read would have no exception to wait for, and the first
    // pass has already shown that it is quiet.
    if (!c.codes.empty()) {
        // Takes the recorder out of the way. From here on a report is raised rather than noted, so
        // a property that would report twice stops at the first one.
        info->SetOnError(nullptr);
        try {
            // Only the exception matters here, so the value is dropped. If the call returns, the
            // next line marks the test as failed.
            c.read(*info);
            ADD_FAILURE() << "no exception";
        } catch (const EExifError& e) {
            // For {-7, -8} the message has to be the one for -7, hence front(). An exception of
            // another type is not caught here and fails the test through GoogleTest.
            EXPECT_EQ(e.Message(), u"TExifInfo: " + ExifErrorMessage(c.codes.front()));
        }
    }
}

using NumberCase = PropertyCase<int64_t>;
// Numbers, enumerations and single characters share this suite, since READ turns each of them into
// int64_t. That is why GPSLatitudeRef can be compared with 'S' and Orientation with eoRightTop.
class Numbers : public ::testing::TestWithParam<NumberCase> {};
TEST_P(Numbers, ValueAndReports) {
    Check(GetParam());
}

// Stands for a missing entry in the tables. It is not an empty TIFF block, because Builder adds
// its one IFD0 entry.
const Block kNone{};
// The argument is written as a bare call and gets i. in front of it, so READ(Flash()) becomes
// i.Flash(). The cast gives all the lambdas one return type, whatever the property returns.
#define READ(expr) [](TExifInfo& i) -> int64_t { return static_cast<int64_t>(i.expr); }

// The cases show -7 for a missing entry, -5 for an unsuitable type, -6 for an index out of range
// and -8 for text that is no number. Near twins differ on purpose: a rational ImageWidth reports
// -5 while a rational ImageLength is a quiet 0, and BitsPerSample(9) looks for the tag first (-7)
// while TransferFunction(768) tests the index first (-6). Flash takes bit 0, so 0x19 gives 1;
// FlashReturn takes bits 1 and 2, so 0x04 gives 2, frUndetect, and 0x07 gives 3, frDetect.
INSTANTIATE_TEST_SUITE_P(
    Properties, Numbers,
    ::testing::Values(
        NumberCase{"ImageWidthFallsBackToTheFrame", kNone, READ(ImageWidth()), 640, {}},
        NumberCase{"ImageLengthFallsBackToTheFrame", kNone, READ(ImageLength()), 480, {}},
        NumberCase{"ImageWidthLong", {{Entry::Long(0x0100, {4000})}}, READ(ImageWidth()), 4000, {}},
        NumberCase{"ImageWidthRationalReportsMinus5",
                   {{Entry::Rational(0x0100, {{1, 1}})}},
                   READ(ImageWidth()),
                   0,
                   {-5}},
        NumberCase{"ImageLengthRationalIsQuietZero",
                   {{Entry::Rational(0x0101, {{1, 1}})}},
                   READ(ImageLength()),
                   0,
                   {}},
        NumberCase{"CompressionShort", {{Entry::Short(0x0103, {6})}}, READ(Compression()), 6, {}},
        NumberCase{"CompressionMissing", kNone, READ(Compression()), 0, {-7}},
        NumberCase{
            "CompressionOfAnotherTypeReadsZero", {{Entry::Long(0x0103, {6})}}, READ(Compression()), 0, {}},
        NumberCase{"BitsPerSample", {{Entry::Short(0x0102, {8, 8, 16})}}, READ(BitsPerSample(2)), 16, {}},
        NumberCase{"BitsPerSampleBeyondTheEntry",
                   {{Entry::Short(0x0102, {8, 8, 8})}},
                   READ(BitsPerSample(3)),
                   0,
                   {-6}},
        NumberCase{"BitsPerSampleMissingLooksTheTagUpFirst", kNone, READ(BitsPerSample(9)), 0, {-7}},
        NumberCase{"StripOffsetsBeyondTheEntryIsQuiet",
                   {{Entry::Long(0x0111, {10, 20})}},
                   READ(StripOffsets(5)),
                   0,
                   {}},
        NumberCase{"StripOffsetsCount", {{Entry::Long(0x0111, {10, 20})}}, READ(StripOffsetsCount()), 2, {}},
        NumberCase{"StripOffsetsCountMissing", kNone, READ(StripOffsetsCount()), 0, {}},
        NumberCase{"OrientationMissing", kNone, READ(Orientation()), eoTopLeft, {}},
        NumberCase{"OrientationSix", {{Entry::Short(0x0112, {6})}}, READ(Orientation()), eoRightTop, {}},
        NumberCase{"OrientationNine", {{Entry::Short(0x0112, {9})}}, READ(Orientation()), eoReserved, {}},
        NumberCase{"SamplesPerPixelMissing", kNone, READ(SamplesPerPixel()), 3, {}},
        NumberCase{"PlanarConfigurationMissing", kNone, READ(PlanarConfiguration()), pcChunkey, {}},
        NumberCase{"PlanarConfigurationThree",
                   {{Entry::Short(0x011C, {3})}},
                   READ(PlanarConfiguration()),
                   pcReserved,
                   {}},
        NumberCase{"ResolutionUnitMissing", kNone, READ(ResolutionUnit()), 2, {}},
        NumberCase{"TransferFunctionTestsTheIndexFirst", kNone, READ(TransferFunction(768)), 0, {-6}},
        NumberCase{
            "YCbCrSubSampling422", {{Entry::Short(0x0212, {2, 1})}}, READ(YCbCrSubSampling()), ss422, {}},
        NumberCase{
            "YCbCrSubSampling420", {{Entry::Short(0x0212, {2, 2})}}, READ(YCbCrSubSampling()), ss420, {}},
        NumberCase{
            "YCbCrSubSampling11", {{Entry::Short(0x0212, {1, 1})}}, READ(YCbCrSubSampling()), ssReserved, {}},
        NumberCase{"YCbCrSubSamplingMissing", kNone, READ(YCbCrSubSampling()), ssReserved, {-7}},
        NumberCase{"YCbCrPositioningMissing", kNone, READ(YCbCrPositioning()), epCentered, {}},
        NumberCase{"ISOSpeedRatings", {{}, {Entry::Short(0x8827, {200})}}, READ(ISOSpeedRatings(0)), 200, {}},
        NumberCase{"LightSourceMissingIsQuiet", kNone, READ(LightSource()), 0, {}},
        NumberCase{"FlashMissingReports", kNone, READ(Flash()), 0, {-7}},
        NumberCase{"FlashBitZero", {{}, {Entry::Short(0x9209, {0x19})}}, READ(Flash()), 1, {}},
        NumberCase{
            "FlashReturnBitsOne", {{}, {Entry::Short(0x9209, {0x02})}}, READ(FlashReturn()), frReserved, {}},
        NumberCase{
            "FlashReturnBitsTwo", {{}, {Entry::Short(0x9209, {0x04})}}, READ(FlashReturn()), frUndetect, {}},
        NumberCase{
            "FlashReturnBitsThree", {{}, {Entry::Short(0x9209, {0x07})}}, READ(FlashReturn()), frDetect, {}},
        NumberCase{"FocalPlaneResolutionUnitZero",
                   {{}, {Entry::Short(0xA210, {0})}},
                   READ(FocalPlaneResolutionUnit()),
                   2,
                   {}},
        NumberCase{"FocalPlaneResolutionUnitMissing", kNone, READ(FocalPlaneResolutionUnit()), 2, {}},
        NumberCase{"PixelXDimensionSLongReportsMinus5",
                   {{}, {Entry::SLong(0xA002, {640})}},
                   READ(PixelXDimension()),
                   0,
                   {-5}},
        NumberCase{
            "SubjectLocationY", {{}, {Entry::Short(0xA214, {100, 200})}}, READ(SubjectLocationY()), 200, {}},
        NumberCase{"FileSourceMissing", kNone, READ(FileSource()), 3, {}},
        NumberCase{"FileSourceOne", {{}, {Entry::Undefined(0xA300, {1})}}, READ(FileSource()), 1, {}},
        NumberCase{"SceneTypeMissing", kNone, READ(SceneType()), 1, {}},
        NumberCase{"SubsecTime", {{}, {Entry::Ascii(0x9290, "045")}}, READ(SubsecTime()), 45, {}},
        NumberCase{
            "SubsecTimeNotANumber", {{}, {Entry::Ascii(0x9291, "4a")}}, READ(SubsecTimeOriginal()), 0, {-8}},
        NumberCase{"SubsecTimeMissingReportsBoth", kNone, READ(SubsecTimeDigitized()), 0, {-7, -8}},
        NumberCase{"ComponentsConfigurationFirst",
                   {{}, {Entry::Undefined(0x9101, {1, 2, 3, 0})}},
                   READ(ComponentsConfiguration(0)),
                   1,
                   {}},
        NumberCase{"ComponentsConfigurationLast",
                   {{}, {Entry::Undefined(0x9101, {1, 2, 3, 0})}},
                   READ(ComponentsConfiguration(3)),
                   0,
                   {}},
        NumberCase{"ComponentsConfigurationIndexFirst", kNone, READ(ComponentsConfiguration(4)), 0, {-6}},
        NumberCase{"GPSVersionIDWithoutGPS", kNone, READ(GPSVersionID(0)), 2, {}},
        NumberCase{"GPSVersionIDThreeWithoutGPS", kNone, READ(GPSVersionID(3)), 0, {}},
        NumberCase{"GPSVersionIDFourReports", kNone, READ(GPSVersionID(4)), 0, {-6}},
        NumberCase{
            "GPSVersionIDStored", {{}, {}, {Entry::Byte(0, {2, 3, 0, 0})}}, READ(GPSVersionID(1)), 3, {}},
        NumberCase{"GPSAltitudeRefMissing", kNone, READ(GPSAltitudeRef()), 0, {}},
        NumberCase{"GPSLatitudeRefMissingReports", kNone, READ(GPSLatitudeRef()), 0, {-7}},
        NumberCase{"GPSLatitudeRef", {{}, {}, {Entry::Ascii(1, "S")}}, READ(GPSLatitudeRef()), 'S', {}},
        NumberCase{"ThmImageWidthHasNoFallback", kNone, READ(ThmImageWidth()), 0, {-7}},
        NumberCase{"ThmBitsPerSampleMissing", kNone, READ(ThmBitsPerSample(1)), 8, {}},
        NumberCase{"ThmBitsPerSampleOutOfRange", kNone, READ(ThmBitsPerSample(3)), 8, {-6}},
        NumberCase{"ThmCompressionMissing", kNone, READ(ThmCompression()), 0, {-7}},
        NumberCase{"ThmStripOffsetsTestsTheIndexBeforeTheType",
                   {{}, {}, {}, {Entry::Rational(0x0111, {{1, 1}})}},
                   READ(ThmStripOffsets(1)),
                   0,
                   {-6}},
        NumberCase{"ThmYCbCrPositioningMissing", kNone, READ(ThmYCbCrPositioning()), epReserved, {-7}},
        NumberCase{"MainReadsNoThumbnailEntries",
                   {{}, {}, {}, {Entry::Short(0x0103, {6})}},
                   READ(Compression()),
                   0,
                   {-7}}),
    [](const auto& info) { return info.param.name; });

using TextCase = PropertyCase<String>;
// Kept apart from Numbers because the expected value is a String. Comparing whole strings also
// checks the length, which matters where a comment keeps its zero characters.
class Texts : public ::testing::TestWithParam<TextCase> {};
TEST_P(Texts, ValueAndReports) {
    Check(GetParam());
}

// The counterpart of READ for texts. It has no cast, so a property that gives no String does not
// compile here.
#define TEXT(expr) [](TExifInfo& i) -> String { return i.expr; }
// Puts the eight-byte character code in front of the text, as a user comment stores it. The header
// has to be passed with the s suffix: "ASCII\0\0\0"s keeps its three zeros and is eight bytes
// long, while a plain literal would be cut at the first zero.
Bytes Comment(const std::string& header, const Bytes& rest) {
    return test::FromString(header) + rest;
}

INSTANTIATE_TEST_SUITE_P(
    Properties, Texts,
    ::testing::Values(
        TextCase{"MakeMissingIsQuiet", kNone, TEXT(Make()), u"", {}},
        TextCase{"Make", {{Entry::Ascii(0x010F, "Canon")}}, TEXT(Make()), u"Canon", {}},
        TextCase{"MakeInShiftJis", {{Entry::Ascii(0x010F, "\x93\xFA\x96\x7B")}}, TEXT(Make()), u"日本", {}},
        // Japanese makers' names in Shift-JIS stay Shift-JIS; texts that are valid UTF-8 with a
        // character of more than one byte are UTF-8 (phones and current software write them).
        TextCase{"ArtistInShiftJisKatakana",
                 {{Entry::Ascii(0x013B, "\x83\x4A\x83\x81\x83\x89\x83\x7D\x83\x93")}},
                 TEXT(Artist()),
                 u"カメラマン",
                 {}},
        TextCase{"ArtistInHalfWidthKatakana",
                 {{Entry::Ascii(0x013B, "\xB6\xD2\xD7")}},
                 TEXT(Artist()),
                 u"ｶﾒﾗ",
                 {}},
        TextCase{"CopyrightInUtf8",
                 {{Entry::Ascii(0x8298, "\xC2\xA9 Corbis")}},
                 TEXT(Copyright()),
                 u"© Corbis",
                 {}},
        TextCase{"ModelInUtf8Japanese",
                 {{Entry::Ascii(0x0110, "\xE6\x97\xA5\xE6\x9C\xAC")}},
                 TEXT(Model()),
                 u"日本",
                 {}},
        TextCase{"ThmMakeInUtf8",
                 {{}, {}, {}, {Entry::Ascii(0x010F, "\xC3\xA9t\xC3\xA9")}},
                 TEXT(ThmMake()),
                 u"été",
                 {}},
        TextCase{
            "BrokenUtf8IsShiftJis", {{Entry::Ascii(0x010F, "\xC2\xA9\x93\xFA")}}, TEXT(Make()), u"ﾂｩ日", {}},
        TextCase{"ImageDescriptionMissingReports", kNone, TEXT(ImageDescription()), u"", {-7}},
        TextCase{"ThmMakeMissingReports", kNone, TEXT(ThmMake()), u"", {-7}},
        TextCase{"ThmDateTimeTextMissingIsQuiet", kNone, TEXT(ThmDateTimeText()), u"", {}},
        TextCase{"ThmTextOfAnUndefinedEntry",
                 {{}, {}, {}, {Entry::Undefined(0x010F, test::FromString("Ab\0c"s))}},
                 TEXT(ThmMake()),
                 u"Ab",
                 {}},
        TextCase{"ExifVersion",
                 {{}, {Entry::Undefined(0x9000, test::FromString("0230"))}},
                 TEXT(ExifVersion()),
                 u"0230",
                 {}},
        TextCase{"ExifVersionMissing", kNone, TEXT(ExifVersion()), u"", {-7}},
        // A byte block some writers store as BYTE values reads as its bytes; other numbers do not.
        TextCase{"ExifVersionTypedByte",
                 {{}, {Entry::Byte(0x9000, {'0', '2', '2', '0'})}},
                 TEXT(ExifVersion()),
                 u"0220",
                 {}},
        TextCase{"ExifVersionTypedShortReports",
                 {{}, {Entry::Short(0x9000, {2, 2})}},
                 TEXT(ExifVersion()),
                 u"",
                 {-5}},
        TextCase{"ComponentsYCbCr",
                 {{}, {Entry::Undefined(0x9101, {1, 2, 3, 0})}},
                 TEXT(ComponentsConfigurationText()),
                 u"YCbCr ",
                 {}},
        TextCase{"ComponentsRGB",
                 {{}, {Entry::Undefined(0x9101, {4, 5, 6, 0})}},
                 TEXT(ComponentsConfigurationText()),
                 u"RGB ",
                 {}},
        TextCase{"ComponentsOther",
                 {{}, {Entry::Undefined(0x9101, {7})}},
                 TEXT(ComponentsConfigurationText()),
                 u" ",
                 {}},
        TextCase{"CompressionTextJpeg", {{Entry::Short(0x0103, {6})}}, TEXT(CompressionText()), u"JPEG", {}},
        TextCase{"CompressionTextOne", {{Entry::Short(0x0103, {1})}}, TEXT(CompressionText()), u"非圧縮", {}},
        TextCase{"CompressionTextSeven", {{Entry::Short(0x0103, {7})}}, TEXT(CompressionText()), u"", {}},
        TextCase{"FocalPlaneUnitZero",
                 {{}, {Entry::Short(0xA210, {0})}},
                 TEXT(FocalPlaneResolutionUnitText()),
                 u"インチ",
                 {}},
        TextCase{"FocalPlaneUnitThree",
                 {{}, {Entry::Short(0xA210, {3})}},
                 TEXT(FocalPlaneResolutionUnitText()),
                 u"センチメートル",
                 {}},
        TextCase{"FocalPlaneUnitFour",
                 {{}, {Entry::Short(0xA210, {4})}},
                 TEXT(FocalPlaneResolutionUnitText()),
                 u"",
                 {}},
        TextCase{"LightSourceNine", {{}, {Entry::Short(0x9208, {9})}}, TEXT(LightSourceText()), u"", {}},
        TextCase{
            "LightSource255", {{}, {Entry::Short(0x9208, {255})}}, TEXT(LightSourceText()), u"その他", {}},
        TextCase{
            "LightSourceA", {{}, {Entry::Short(0x9208, {17})}}, TEXT(LightSourceText()), u"標準光 A", {}},
        TextCase{"SensingMethodSix", {{}, {Entry::Short(0xA217, {6})}}, TEXT(SensingMethodText()), u"", {}},
        TextCase{"SensingMethodTwo",
                 {{}, {Entry::Short(0xA217, {2})}},
                 TEXT(SensingMethodText()),
                 u"単チップカラーセンサ",
                 {}},
        TextCase{"ExposureProgram",
                 {{}, {Entry::Short(0x8822, {2})}},
                 TEXT(ExposureProgramText()),
                 u"ノーマルプログラム",
                 {}},
        TextCase{"MeteringModeZero", {{}, {Entry::Short(0x9207, {0})}}, TEXT(MeteringModeText()), u"", {}},
        TextCase{"ColorSpaceUncalibrated",
                 {{}, {Entry::Short(0xA001, {0xFFFF})}},
                 TEXT(ColorSpaceText()),
                 u"Uncalibrated",
                 {}},
        TextCase{"UserCommentAscii",
                 {{}, {Entry::Undefined(0x9286, Comment("ASCII\0\0\0"s, test::FromString("word")))}},
                 TEXT(UserComment()),
                 u"word",
                 {}},
        TextCase{"UserCommentStoredAsAscii",
                 {{}, {Entry::Ascii(0x9286, "ASCII\0\0\0word"s)}},
                 TEXT(UserComment()),
                 String(u"word\0", 5),
                 {}},
        TextCase{"UserCommentUnicodeWithMark",
                 {{}, {Entry::Undefined(0x9286, Comment("UNICODE\0"s, {0xFF, 0xFE, 0x41, 0x00}))}},
                 TEXT(UserComment()),
                 u"A",
                 {}},
        // Without a mark the comment is in the block's byte order (this block is little-endian).
        TextCase{"UserCommentUnicodeWithoutMark",
                 {{}, {Entry::Undefined(0x9286, Comment("UNICODE\0"s, {0x41, 0x00, 0x42, 0x30}))}},
                 TEXT(UserComment()),
                 u"Aあ",
                 {}},
        TextCase{"UserCommentUnicodeWithAMarkAgainstTheBlock",
                 {{}, {Entry::Undefined(0x9286, Comment("UNICODE\0"s, {0xFE, 0xFF, 0x00, 0x41}))}},
                 TEXT(UserComment()),
                 u"A",
                 {}},
        TextCase{"UserCommentJis",
                 {{},
                  {Entry::Undefined(0x9286,
                                    Comment("JIS\0\0\0\0\0"s, test::FromString("\x1B$BF|K\\\x1B(B\0\0"s)))}},
                 TEXT(UserComment()),
                 u"日本",
                 {}},
        TextCase{"UserCommentUndefinedKeepsZeros",
                 {{}, {Entry::Undefined(0x9286, Comment("\0\0\0\0\0\0\0\0"s, test::FromString("ab\0"s)))}},
                 TEXT(UserComment()),
                 String(u"ab\0", 3),
                 {}},
        TextCase{"UserCommentMissing", kNone, TEXT(UserComment()), u"", {}}),
    [](const auto& info) { return info.param.name; });

TEST(Properties, UserCommentStyles) {
    struct Case {
        // A std::string rather than a character pointer, because several headers contain zeros or
        // begin with one and would be cut short otherwise.
        std::string header;
        TExifUserCommentStyle style;
    } cases[] = {
        {"ASCII\0\0\0"s, ucAscii},           {"ascii\0\0\0"s, ucAscii},
        {"\0A\0S\0CII"s, ucAscii},           {"ASCII   "s, ucUnknown},
        {"JIS\0\0\0\0\0"s, ucJIS},           {"Unicode\0"s, ucUnicode},
        {std::string(8, '\0'), ucUndefined}, {"UTF8\0\0\0\0"s, ucUnknown},
    };
    for (const Case& c : cases) {
        // The extra "x" makes the entry nine bytes long, so the header is complete and one byte of
        // text follows it.
        Block block{{}, {Entry::Undefined(0x9286, test::FromString(c.header + "x"))}};
        TiffBuilder b = block.Builder();
        // The engine is a temporary that lives to the end of this statement, which is long enough
        // because only the enumeration value is kept.
        EXPECT_EQ(test::ReadEngine(b)->UserCommentStyle(), c.style) << c.header;
    }
    // A missing comment gives ucUnknown, not ucUndefined. No handler is attached, so a report
    // would be raised here; that the call returns shows that the absence is quiet.
    TiffBuilder none = kNone.Builder();
    EXPECT_EQ(test::ReadEngine(none)->UserCommentStyle(), ucUnknown);
}

// Each entry here is present under the right tag but holds fewer bytes than the property needs.
// That ends in EReadError and not in a numbered report, so a caller cannot suppress it through the
// error handler.
TEST(Properties, ShortBlocksFailWithTheStreamsReadError) {
    // Five bytes, where the header alone takes eight.
    const Block shortComment{{}, {Entry::Undefined(0x9286, test::FromString("ASCII"))}};
    // The header is complete, but the one byte behind it is only half of a UTF-16 unit.
    const Block oddUnicode{{}, {Entry::Undefined(0x9286, Comment("UNICODE\0"s, {0x41}))}};
    // The entry exists with no bytes at all. That is not the same as a missing entry, for which
    // FileSource() quietly gives 3.
    const Block emptySource{{}, {Entry::Undefined(0xA300, {})}};
    // Index 2 lies within the allowed 0 to 3, but only the bytes 0 and 1 are stored. Index 4 would
    // be stopped earlier with the report -6.
    const Block shortComponents{{}, {Entry::Undefined(0x9101, {1, 2})}};
    // shortComment appears twice because the style and the text each read the header on their own.
    // The range-based loop keeps the temporary vector alive, so the references bound from it stay
    // valid through the loop.
    for (const auto& [block, read] : std::vector<std::pair<Block, std::function<void(TExifInfo&)>>>{
             {shortComment, [](TExifInfo& i) { i.UserCommentStyle(); }},
             {shortComment, [](TExifInfo& i) { i.UserComment(); }},
             {oddUnicode, [](TExifInfo& i) { i.UserComment(); }},
             {emptySource, [](TExifInfo& i) { i.FileSource(); }},
             {shortComponents, [](TExifInfo& i) { i.ComponentsConfiguration(2); }}}) {
        // A fresh engine for each pair keeps a failed read from influencing the next one.
        TiffBuilder b = block.Builder();
        auto info = test::ReadEngine(b);
        EXPECT_THROW(read(*info), EReadError);
    }
}

// Reading a rational property overwrites the one object that the earlier reads returned by
// reference. A caller that needs two of them at once has to take the text or the value of the
// first before reading the second.
TEST(Properties, RationalsShareOneObject) {
    Block block{{},
                {Entry::Rational(0x829D, {{28, 10}}), Entry::Rational(0x829A, {{1, 250}}),
                 Entry::SRational(0x9201, {{8, 1}}), Entry::Rational(0x9205, {{2, 1}}),
                 Entry::SRational(0x9204, {{1, -60}})}};
    TiffBuilder b = block.Builder();
    auto info = test::ReadEngine(b);
    // Held by reference on purpose: a copy would keep 28/10 and hide the sharing that this test is
    // about.
    TExifRational& f = info->FNumber();
    EXPECT_EQ(f.Text(), u"28/10");
    TExifRational& e = info->ExposureTime();
    // Compares addresses, not values, so two objects with equal contents would fail.
    EXPECT_EQ(&f, &e);
    EXPECT_EQ(f.Text(), u"1/250") << "the object FNumber returned now holds the exposure time";
    // The stored value is an exponent: 8/1 gives 2 to the power of -8, which is 1/256 or
    // 0.00390625 seconds.
    EXPECT_DOUBLE_EQ(info->ShutterSpeedTime(), 0.00390625);
    // The stored 2/1 is also an exponent, here in half steps: 2 to the power of 2/2 is 2.0.
    EXPECT_DOUBLE_EQ(info->MinFNumber(), 2.0);
    // The entry holds 1/-60. The text moves the sign to the front, so it reads the same as for
    // -1/60.
    EXPECT_EQ(info->ExposureBiasValue().Text(), u"-1/60");
}

// The steps depend on each other, because the rational object is shared and a suppressed report
// leaves it as it was. Several expectations of 39/1 below rest on the last successful read and not
// on the property they name, so a read added in between can change them.
TEST(Properties, RationalRules) {
    Block block{{},
                {Entry::SRational(0x9201, {{-1, 1}}), Entry::Rational(0x829A, {{0x80000000LL, 1}})},
                {Entry::Rational(2, {{35, 1}, {39, 1}})}};
    TiffBuilder b = block.Builder();
    auto info = test::ReadEngine(b);
    test::Recorder r;
    r.suppress = true;
    r.Attach(*info);
    // A negative exponent gives a time above one second: 2 to the power of -(-1) is 2.
    EXPECT_DOUBLE_EQ(info->ShutterSpeedTime(), 2.0);
    // 0x80000000 is 2147483648 as an unsigned value. The same 32 bits read as a signed number are
    // INT32_MIN.
    EXPECT_EQ(info->ExposureTime().Namerator(), INT32_MIN) << "held signed";
    // The block has no such entry, so this is the fallback of 72/1. The check further down that
    // r.codes is empty proves the "quietly".
    EXPECT_EQ(info->XResolution().Text(), u"72/1") << "defaulted quietly";
    // The entry has two rationals and index 1 picks the second. It leaves 39/1 in the shared
    // object for the checks that follow.
    EXPECT_EQ(info->GPSLatitude(1).Text(), u"39/1");
    // A latitude allows the indexes 0 to 2, but this entry stores only two values. The failure is
    // an exception even with a suppressing recorder attached, and it adds no code to the list.
    EXPECT_THROW(info->GPSLatitude(2), EListIndexError) << "index in range, beyond the entry";
    EXPECT_TRUE(r.codes.empty());
    // Index first: -6 even though the tag is missing; tag first: -7 only.
    EXPECT_EQ(info->GPSTimeStamp(3).Text(), u"39/1") << "unchanged after a suppressed report";
    // This entry is missing too and the index is just as wrong, yet the tag is looked up first, so
    // the second code is -7 and the index is not reported as well.
    EXPECT_EQ(info->GPSLongitude(3).Text(), u"39/1");
    // Here the entry exists, so the lookup succeeds and the index gives the report, -6.
    EXPECT_EQ(info->GPSLatitude(3).Text(), u"39/1");
    EXPECT_EQ(r.codes, (std::vector<int32_t>{-6, -7, -6}));
    // Starts a new list, so that the check of FocalLength below sees its own report alone.
    r.codes.clear();
    // A missing rational without a fallback reports -7 and still returns the shared object, which
    // holds the latitude's 39/1. After a suppressed report the returned value says nothing about
    // the property.
    EXPECT_EQ(info->FocalLength().Text(), u"39/1");
    EXPECT_EQ(r.codes, std::vector<int32_t>{-7});
}

// No handler is attached, so a read that would report raises instead. The text properties hand
// back what is stored, while the date properties parse it.
TEST(Properties, DatesParseTheStoredTexts) {
    // The two texts use different separators for the same moment, so both have to parse to one
    // value.
    Block block{{Entry::Ascii(0x0132, "2013:05:01 12:30:45")}, {Entry::Ascii(0x9003, "2013-05-01 12:30-45")}};
    TiffBuilder b = block.Builder();
    auto info = test::ReadEngine(b);
    EXPECT_EQ(info->DateTimeText(), u"2013:05:01 12:30:45");
    // Compared exactly and not within a tolerance, so the parser has to arrive at the same
    // floating-point sum of the day number and the fraction of a day as the right-hand side.
    EXPECT_EQ(info->DateTime(), EncodeDate(2013, 5, 1) + EncodeTime(12, 30, 45, 0));
    EXPECT_EQ(info->DateTimeOriginal(), info->DateTime());
    // The missing text is a quiet empty string. Only the parsed date in the next check treats the
    // absence as an error.
    EXPECT_EQ(info->DateTimeDigitizedText(), u"");
    EXPECT_THROW(info->DateTimeDigitized(), EExifError) << "a missing entry raises";
}

// The rows fix how lenient the parser is. A dash may separate the date parts and stand before the
// seconds, but not after the hour: 12:30-45 is accepted and 12-30-45 is not. Text behind the
// seconds is ignored, and a year may be padded with a blank. A text of the wrong form gives
// EExifError; one of the right form with impossible numbers, such as 29 February 2013 or hour 24,
// gives the conversion error of the date or the time.
TEST(DateText, Parsing) {
    struct Case {
        const char16_t* text;
        // A day count with the time as its fraction; 30 December 1899 at midnight is 0.0. Rows
        // that expect an exception carry -1 here, which is not looked at.
        double expected;
        const char* error;  // "": the value is expected; else the exception expected
    } cases[] = {
        {u"2013:05:01 12:30:45", EncodeDate(2013, 5, 1) + EncodeTime(12, 30, 45, 0), ""},
        {u"2013-05-01 12:30-45", EncodeDate(2013, 5, 1) + EncodeTime(12, 30, 45, 0), ""},
        {u"2013:05:01 12:30:45 trailing", EncodeDate(2013, 5, 1) + EncodeTime(12, 30, 45, 0), ""},
        {u"1899:12:30 00:00:00", 0.0, ""},
        {u" 999:01:02 03:04:05", EncodeDate(999, 1, 2) + EncodeTime(3, 4, 5, 0), ""},
        {u"2013-05-01 12-30-45", -1, "exif"},
        {u"2013:05:01", -1, "exif"},
        {u"    :  :     :  :  ", -1, "exif"},
        {u"2013:-1:01 12:30:45", -1, "exif"},
        {u"", -1, "exif"},
        {u"0000:00:00 00:00:00", -1, "date"},
        {u"2013:02:29 00:00:00", -1, "date"},
        {u"2013:05:01 24:00:00", -1, "time"},
        {u"2013:05:01 12:60:00", -1, "time"},
    };
    for (const Case& c : cases) {
        // The test's messages are narrow streams, so the UTF-16 text is converted before it can
        // label a failure.
        const std::string name = ToUtf8(c.text);
        // Wrapped in std::string so that the contents are compared; two plain pointers would be
        // compared by address.
        if (std::string(c.error).empty()) {
            EXPECT_EQ(ExifTextToDateTime(c.text), c.expected) << name;
        } else if (std::string(c.error) == "exif") {
            // Written out instead of using EXPECT_THROW, because the message has to be checked as
            // well as the type.
            try {
                ExifTextToDateTime(c.text);
                ADD_FAILURE() << name;
            } catch (const EExifError& e) {
                EXPECT_EQ(e.Message(), u"TExifInfo: 日時は不明です") << name;
            }
        } else if (std::string(c.error) == "date") {
            // The date part is converted before this can arise from the time: 0000:00:00 00:00:00
            // has a valid time and fails on its month and day.
            EXPECT_THROW(ExifTextToDateTime(c.text), EDateConvertError) << name;
        } else {
            // Reached by the rows marked "time", and also by a misspelt marker, since the last
            // branch does not test the word.
            EXPECT_THROW(ExifTextToDateTime(c.text), ETimeConvertError) << name;
        }
    }
}

// The mirror of the little-endian case in the text table. With no mark the block's order decides:
// 00 41 and 30 42 are U+0041 and U+3042. Read the other way round they would be U+4100 and U+4230.
TEST(Texts, AUnicodeCommentWithoutAMarkInABigEndianBlockIsBigEndian) {
    // The argument asks for a big-endian block. Block has no such option, so the directories are
    // filled by hand here.
    TiffBuilder b(true);
    b.ifd0 = {Entry::Short(0x0128, {2})};
    b.exif = {Entry::Undefined(0x9286, Comment("UNICODE\0"s, {0x00, 0x41, 0x30, 0x42}))};
    auto info = test::ReadEngine(b);
    EXPECT_EQ(info->UserComment(), u"Aあ");
}

// The text and the value follow the type of the entry, while Namerator and Denominator give the
// same 32 bits as signed numbers. For 4127195136 the signed view is 4127195136 - 4294967296 =
// -167772160, and a denominator of 4294967295 becomes -1.
TEST(Rationals, RationalIsUnsignedAndSRationalSigned) {
    struct Case {
        // All the rows use tag 0x829A, so one accessor reads both the signed and the unsigned
        // type.
        Entry entry;
        String text;
        double value;
        // These keep the stored signs. For 1/-60 they are 1 and -60, although the text shows
        // -1/60.
        int32_t namerator, denominator;
    } cases[] = {
        {Entry::Rational(0x829A, {{4127195136, 1408434176}}), u"4127195136/1408434176",
         4127195136.0 / 1408434176.0, -167772160, 1408434176},
        {Entry::Rational(0x829A, {{1, 4294967295}}), u"1/4294967295", 1.0 / 4294967295.0, 1, -1},
        {Entry::SRational(0x829A, {{-1, 60}}), u"-1/60", -1.0 / 60, -1, 60},
        {Entry::SRational(0x829A, {{1, -60}}), u"-1/60", -1.0 / 60, 1, -60},
    };
    for (const Case& c : cases) {
        TiffBuilder b;
        b.ifd0 = {Entry::Short(0x0128, {2})};
        b.exif = {c.entry};
        auto info = test::ReadEngine(b);
        // The reference points into info, which lives until the end of this pass of the loop, so
        // it is used only within it.
        TExifRational& r = info->ExposureTime();
        EXPECT_EQ(r.Text(), c.text);
        EXPECT_DOUBLE_EQ(r.Value(), c.value) << ToUtf8(c.text);
        EXPECT_EQ(r.Namerator(), c.namerator) << "the signed view stays for callers";
        EXPECT_EQ(r.Denominator(), c.denominator);
    }
}

// FindTagRow takes a name alone, so two rows with the same name would leave one of them out of
// reach.
TEST(TagRows, NamesAreUniqueAndFindable) {
    std::set<std::string_view> names;
    // insert() gives false in second when the name is already in the set. The set holds views and
    // not copies, which works as long as the rows keep their names in place.
    for (const TTagRow* row : AllTagRows()) EXPECT_TRUE(names.insert(row->name).second) << row->name;
    // An assertion that ends the test, because the next line dereferences the result.
    ASSERT_NE(FindTagRow("ThmMake"), nullptr);
    EXPECT_EQ(FindTagRow("ThmMake")->collection, TCollection::Thumbnail);
    EXPECT_EQ(FindTagRow("Nonsense"), nullptr);
}

// Checks the table against itself. A new row has to be reachable by its name, differ from the
// others in what it reads, and carry the Thm prefix exactly when it belongs to the thumbnail.
TEST(TagRows, EveryRowIsListedOnceAndNamedForItsCollection) {
    // The pattern and the collection are part of the key, so one tag may appear in several rows as
    // long as they read it differently, lie in another directory or serve the other image.
    std::set<std::tuple<uint16_t, TExifIFD, TCollection, TPattern>> seen;
    for (const TTagRow* row : AllTagRows()) {
        // Compares addresses: finding a different row with the same name is a failure too.
        EXPECT_EQ(FindTagRow(row->name), row) << row->name;
        EXPECT_TRUE(seen.insert({row->tag, row->ifd, row->collection, row->pattern}).second)
            << row->name << ": another row reads the same entry the same way";
        // Works in both directions: a thumbnail row without the prefix fails, and so does a
        // main-image row that has it. The lookup below relies on this when it cuts off three
        // characters.
        EXPECT_EQ(row->name.starts_with("Thm"), row->collection == TCollection::Thumbnail) << row->name;
        // A thumbnail row and its main-image namesake read the same tag in the same directory.
        const TTagRow* main =
            row->collection == TCollection::Thumbnail ? FindTagRow(row->name.substr(3)) : nullptr;
        // Null for a main-image row and for a thumbnail row whose name without the prefix is not
        // in the table; neither has a partner to compare with.
        if (main) {
            EXPECT_TRUE(main->tag == row->tag && main->ifd == row->ifd) << row->name;
        }
    }
    // The rows of the named properties are the list's rows, not copies.
    EXPECT_EQ(FindTagRow("Orientation"), &tags::Orientation);
    // Counting the address catches a second listing as well as a missing one, which a lookup by
    // name would not tell apart from a single listing. The two calls have to give iterators into
    // the same sequence.
    EXPECT_EQ(std::count(AllTagRows().begin(), AllTagRows().end(), &tags::ThmInteroperabilityIndex), 1);
}

// What a property gives, as text, whatever its type.
template <typename T>
requires std::is_arithmetic_v<T> || std::is_enum_v<T> std::string Show(T v) {
    // The cast makes a character show as its code and an enumeration as its number, so 'S' becomes
    // "83". That is enough here, as the strings are only compared with each other.
    return std::to_string(static_cast<int64_t>(v));
}
// A plain overload for texts, which the constrained template above does not accept.
std::string Show(const String& s) {
    return ToUtf8(s);
}
// Turns the rational into text at once, so the result no longer depends on the shared object that
// a later read changes.
std::string Show(TExifRational& r) {
    return ToUtf8(r.Text());
}

// Joins a property to its row by name alone, so name has to be spelt exactly as in the tag table.
struct Accessor {
    std::string_view name;
    std::function<std::string(TExifInfo&)> read;
};
// Writes the name once and uses it both as text and as the call, so the string that finds the row
// and the method that is run cannot drift apart.
#define ACC(name)                                           \
    Accessor {                                              \
#name, [](TExifInfo & i) { return Show(i.name()); } \
    }
// For properties that take an index. Index 0 is enough, since the question is which entry is read
// and not which of its values.
#define ACCI(name)                                           \
    Accessor {                                               \
#name, [](TExifInfo & i) { return Show(i.name(0)); } \
    }

// The named accessor of every row (the directory pointers and the maker note have their own
// readers, tested with the reader and the writer).
const std::vector<Accessor>& Accessors() {
    // Built on the first call and kept, so the views and functions in it stay valid for the whole
    // run. A new row in the tag table needs a line here, or the coverage loop at the end of this
    // file fails. ACCI is for methods with an index; the wrong macro does not compile.
    static const std::vector<Accessor> accessors = {ACC(ImageWidth),
                                                    ACC(ImageLength),
                                                    ACCI(BitsPerSample),
                                                    ACC(Compression),
                                                    ACC(Photometric),
                                                    ACC(ImageDescription),
                                                    ACC(Make),
                                                    ACC(Model),
                                                    ACCI(StripOffsets),
                                                    ACC(Orientation),
                                                    ACC(SamplesPerPixel),
                                                    ACC(RowsPerStrip),
                                                    ACCI(StripByteCounts),
                                                    ACC(StripOffsetsCount),
                                                    ACC(StripByteCountsCount),
                                                    ACC(XResolution),
                                                    ACC(YResolution),
                                                    ACC(PlanarConfiguration),
                                                    ACC(ResolutionUnit),
                                                    ACCI(TransferFunction),
                                                    ACC(Software),
                                                    ACC(DateTimeText),
                                                    ACC(Artist),
                                                    ACCI(WhitePoint),
                                                    ACCI(PrimaryChromaticities),
                                                    ACCI(YCbCrCoefficients),
                                                    ACC(YCbCrSubSampling),
                                                    ACC(YCbCrPositioning),
                                                    ACCI(ReferenceBlackWhite),
                                                    ACC(Copyright),
                                                    ACC(ExposureTime),
                                                    ACC(FNumber),
                                                    ACC(ExposureProgram),
                                                    ACC(SpectralSensivity),
                                                    ACCI(ISOSpeedRatings),
                                                    ACC(ISOSpeedRatingCount),
                                                    ACC(ExifVersion),
                                                    ACC(DateTimeOriginalText),
                                                    ACC(DateTimeDigitizedText),
                                                    ACCI(ComponentsConfiguration),
                                                    ACC(CompressedBitsPerPixel),
                                                    ACC(ShutterSpeedValue),
                                                    ACC(ApertureValue),
                                                    ACC(BrightnessValue),
                                                    ACC(ExposureBiasValue),
                                                    ACC(MaxApatureValue),
                                                    ACC(SubjectDistance),
                                                    ACC(MeteringMode),
                                                    ACC(LightSource),
                                                    ACC(FlashValue),
                                                    ACC(FocalLength),
                                                    ACC(UserComment),
                                                    ACC(SubsecTime),
                                                    ACC(SubsecTimeOriginal),
                                                    ACC(SubsecTimeDigitized),
                                                    ACC(FlashPixVersion),
                                                    ACC(ColorSpace),
                                                    ACC(PixelXDimension),
                                                    ACC(PixelYDimension),
                                                    ACC(RelatedSoundFile),
                                                    ACC(FlashEnergy),
                                                    ACC(FocalPlaneXResolution),
                                                    ACC(FocalPlaneYResolution),
                                                    ACC(FocalPlaneResolutionUnit),
                                                    ACCI(SubjectLocation),
                                                    ACC(ExposureIndex),
                                                    ACC(SensingMethod),
                                                    ACC(FileSource),
                                                    ACC(SceneType),
                                                    ACCI(GPSVersionID),
                                                    ACC(GPSLatitudeRef),
                                                    ACCI(GPSLatitude),
                                                    ACC(GPSLongitudeRef),
                                                    ACCI(GPSLongitude),
                                                    ACC(GPSAltitudeRef),
                                                    ACC(GPSAltitude),
                                                    ACCI(GPSTimeStamp),
                                                    ACC(GPSSatellites),
                                                    ACC(GPSStatus),
                                                    ACC(GPSMeasureMode),
                                                    ACC(GPSDOP),
                                                    ACC(GPSSpeedRef),
                                                    ACC(GPSSpeed),
                                                    ACC(GPSTrackRef),
                                                    ACC(GPSTrack),
                                                    ACC(GPSImgDirectionRef),
                                                    ACC(GPSImgDirection),
                                                    ACC(GPSMapDatum),
                                                    ACC(GPSDestLatitudeRef),
                                                    ACCI(GPSDestLatitude),
                                                    ACC(GPSDestLongitudeRef),
                                                    ACCI(GPSDestLongitude),
                                                    ACC(GPSDestBearingRef),
                                                    ACC(GPSDestBearing),
                                                    ACC(GPSDestDistanceRef),
                                                    ACC(GPSDestDistance),
                                                    ACC(InteroperabilityIndex),
                                                    ACC(InteroperabilityVersion),
                                                    ACC(RelatedImageFileFormat),
                                                    ACC(RelatedImageWidth),
                                                    ACC(RelatedImageLength),
                                                    ACC(ThmImageWidth),
                                                    ACC(ThmImageLength),
                                                    ACCI(ThmBitsPerSample),
                                                    ACC(ThmCompression),
                                                    ACC(ThmPhotometric),
                                                    ACC(ThmImageDescription),
                                                    ACC(ThmMake),
                                                    ACC(ThmModel),
                                                    ACCI(ThmStripOffsets),
                                                    ACC(ThmOrientation),
                                                    ACC(ThmSamplesPerPixel),
                                                    ACC(ThmRowsPerStrip),
                                                    ACCI(ThmStripByteCounts),
                                                    ACC(ThmStripOffsetsCount),
                                                    ACC(ThmStripByteCountsCount),
                                                    ACC(ThmXResolution),
                                                    ACC(ThmYResolution),
                                                    ACC(ThmPlanarConfiguration),
                                                    ACC(ThmResolutionUnit),
                                                    ACCI(ThmTransferFunction),
                                                    ACC(ThmSoftware),
                                                    ACC(ThmDateTimeText),
                                                    ACC(ThmArtist),
                                                    ACCI(ThmWhitePoint),
                                                    ACCI(ThmPrimaryChromaticities),
                                                    ACC(ThmJPEGInterchangeFormat),
                                                    ACC(ThmJPEGInterchangeFormatLength),
                                                    ACCI(ThmYCbCrCoefficients),
                                                    ACC(ThmYCbCrSubSampling),
                                                    ACC(ThmYCbCrPositioning),
                                                    ACC(ThmCopyright),
                                                    ACC(ThmInteroperabilityIndex)};
    return accessors;
}
#undef ACC
#undef ACCI

// An entry for the row, holding a value its pattern reads and that differs from what the
// property gives without the entry.
Entry EntryFor(const TTagRow& row) {
    switch (row.pattern) {
        case TPattern::Text:
        case TPattern::ThmText:
        case TPattern::RefChar:
            return Entry::Ascii(row.tag, "7");  // digits: sub-second texts are numbers
        case TPattern::Byte:
            // The value 7 differs from the fallbacks of the byte properties tested above: a
            // missing GPSVersionID(0) gives 2 and a missing GPSAltitudeRef gives 0.
            return Entry::Byte(row.tag, {7, 7, 7, 7});
        case TPattern::Long:
            // Differs both from 0 and from the frame's 640 by 480, which the image size falls back
            // to when its entry is missing.
            return Entry::Long(row.tag, {7});
        case TPattern::Rational:
        case TPattern::IndexedRational:
            // Six equal values, so the result is 3/7 whichever of them is read. It also differs
            // from the 72/1 that a missing resolution gives.
            return Entry::Rational(row.tag, {{3, 7}, {3, 7}, {3, 7}, {3, 7}, {3, 7}, {3, 7}});
        case TPattern::Block:
            // Begins with a complete eight-byte comment header, because a shorter block would
            // raise EReadError when read as a user comment. The ninth byte gives the comment a
            // text that differs from the empty one of a missing entry.
            return Entry::Undefined(row.tag, test::FromString("ASCII\0\0\0x"s));
        default:
            // Resolution units fall back to 2 (inches) when missing.
            if (row.fallback == 2) return Entry::Short(row.tag, {3});
            // Starts with 2, so the fallback of 2 has to be handled before this line: the two
            // reads would be equal otherwise. The pair 2, 1 is one that YCbCrSubSampling() knows
            // as ss422, while a missing entry gives ssReserved.
            return Entry::Short(row.tag, {2, 1, 2, 1});
    }
}

// Builds two blocks that are alike except for the row's own entry, depending on withEntry. If the
// results differ, the accessor must have read that entry, in that directory.
std::string ReadThrough(const Accessor& accessor, const TTagRow& row, bool withEntry) {
    TiffBuilder b;
    const Entry filler = Entry::Short(0x9999, {1});  // no row's tag: keeps IFD0 and IFD1 there
    b.ifd0 = {filler};
    b.ifd1 = {filler};
    if (withEntry) {
        const bool thumb = row.collection == TCollection::Thumbnail;
        // Indexed by row.ifd, so the order here has to follow the values of TExifIFD: IFD0 or
        // IFD1, then Exif, GPS and interoperability. The thumbnail has its own lists except for
        // GPS, where both collections use the same one. Reordering either side would put entries
        // into the wrong directory.
        std::vector<Entry>* directory[] = {thumb ? &b.ifd1 : &b.ifd0, thumb ? &b.thmExif : &b.exif, &b.gps,
                                           thumb ? &b.thmInterop : &b.interop};
        directory[row.ifd]->push_back(EntryFor(row));
    }
    // A new engine for each read. The shared rational would otherwise carry the value of one read
    // into the next and spoil the comparison.
    auto info = test::ReadEngine(b);
    test::Recorder r;
    // The read without the entry makes many properties report. Suppressing lets them return their
    // fallback, where an unhandled report would raise EExifError and end the test.
    r.suppress = true;
    r.Attach(*info);
    // Returned as a string, so nothing refers to the engine once it is destroyed here.
    return accessor.read(*info);
}

// Works in two directions: first from each accessor to its row, to prove that it reads that row's
// entry, then from each row to the accessors, to prove that none was left out.
TEST(TagRows, EveryRowsAccessorReadsThatRow) {
    std::set<std::string_view> covered;
    for (const Accessor& a : Accessors()) {
        const TTagRow* row = FindTagRow(a.name);
        // Ends the whole test at the first unknown name, since the row is dereferenced below. The
        // accessors after it are then not checked.
        ASSERT_NE(row, nullptr) << a.name << " has no row of its name";
        covered.insert(a.name);
        // The two results are equal when an accessor is bound to another tag or directory, and
        // also when the value from EntryFor happens to match the fallback. A new property can
        // therefore need another sample value there instead of a change to its accessor.
        EXPECT_NE(ReadThrough(a, *row, true), ReadThrough(a, *row, false))
            << a.name << " does not read the entry of its row";
    }
    for (const TTagRow* row : AllTagRows()) {
        // The pointers are recognised by the end of their name and the maker note by the address
        // of its row, so a new directory pointer is passed over as soon as its name ends in
        // IFDPointer.
        if (row->name.ends_with("IFDPointer") || row == &tags::MakerNote) continue;
        EXPECT_TRUE(covered.contains(row->name)) << row->name << " has no accessor in the table above";
    }
}

}  // namespace
}  // namespace tarvelo
