// The 29-row EXIF summary, the GPS position and the map link.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "exif/ExifInfo.h"
#include "summary/ExifSummary.h"
#include "summary/SetProperty.h"
#include "support/ExifBuilder.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

using test::Bytes;
using test::Entry;
using test::TiffBuilder;
using namespace std::string_literals;

// Takes the host from the class, so the expected addresses follow when it changes. The scheme is
// spelled out here and is therefore part of what the address checks demand.
const String kHostPrefix = u"https://" + FromUtf8(TExifSummary::MapHost());

// GoogleTest makes a new fixture for each test, so the directory and the file counter start afresh
// and tests cannot see each other's pictures.
class Summary : public ::testing::Test {
  protected:
    // The summary of a JPEG made of the block.
    TExifSummary Of(TiffBuilder& b) { return OfBytes(test::JpegWithExif(b.Build())); }
    // Takes the path a picture takes in use: bytes to a file, Reset for the empty rows, then Fill
    // by file name. The name ends in .jpg whatever the bytes are, so a TIFF or WebP passed here
    // has to be recognised by its content.
    TExifSummary OfBytes(const Bytes& bytes) {
        const std::string file = dir.File("p" + std::to_string(count++) + ".jpg");
        test::WriteFile(file, bytes);
        TExifSummary s;
        s.Reset();
        s.Fill(file);
        return s;
    }
    // Rows are numbered from 1 in these tests, so row 28 is index 27. at() throws on a summary
    // that has no rows instead of reading past the end.
    static String Value(const TExifSummary& s, int row) {
        return s.Rows().at(static_cast<size_t>(row - 1)).value;
    }
    // Gives the numbers, from 1 and ascending, of the rows with a value. Comparing the whole list
    // checks two things at once: the expected rows are filled and the others are empty.
    static std::vector<int> FilledRows(const TExifSummary& s) {
        std::vector<int> rows;
        for (size_t i = 0; i < s.Rows().size(); ++i)
            if (!s.Rows()[i].value.empty()) rows.push_back(static_cast<int>(i + 1));
        return rows;
    }
    test::TempDir dir;
    // Numbers the files p0.jpg, p1.jpg and so on, so several pictures of one test do not overwrite
    // each other.
    int count = 0;
};

TEST_F(Summary, LabelsInOrder) {
    const auto& labels = TExifSummary::Labels();
    ASSERT_EQ(labels.size(), 29u);
    EXPECT_EQ(labels[0], u"メーカー");
    EXPECT_EQ(labels[8], u"ユーザコメント");
    EXPECT_EQ(labels[10], u"画像がデジタル化された日時");
    EXPECT_EQ(labels[17], u"レンズの最小F値(APEX)");
    EXPECT_EQ(labels[22], u"フラッシュ強度(BCPS)");
    EXPECT_EQ(labels[26], u"画像入力機器の種類");
    EXPECT_EQ(labels[27], u"緯度");
    EXPECT_EQ(labels[28], u"経度");
    TExifSummary s;
    EXPECT_TRUE(s.Rows().empty()) << "empty until the first reset";
    // Reset is what creates the rows: all 29 with their labels, and no values yet.
    s.Reset();
    ASSERT_EQ(s.Rows().size(), 29u);
    EXPECT_EQ(s.Rows()[5].label, u"Exifバージョン");
    EXPECT_TRUE(s.Rows()[5].value.empty());
}

// The rows the window edits in place name the property each one shows: written by that name, the
// value comes back in that row and in no other.
TEST_F(Summary, AnEditableRowNamesThePropertyItShows) {
    std::vector<int> editable;
    // Here the row counts from 0, as EditableProperty takes it. The lists and Value count from 1,
    // hence the row + 1 below.
    for (int row = 0; row < TExifSummary::kRowCount; ++row) {
        const std::string property = TExifSummary::EditableProperty(row);
        if (property.empty()) continue;
        SCOPED_TRACE(property);
        editable.push_back(row + 1);
        // A date property gets a text in the EXIF date form, as "Row 9" is no date. The summary
        // writes dates differently, with slashes, so for these rows only the place is checked and
        // not the text.
        const bool date = property.rfind("DateTime", 0) == 0;
        TExifInfo info;
        // The row number in the text makes each value its own, so a value that turns up in the
        // wrong row cannot pass for the right one.
        SetProperty(info, property, date ? "2021:03:04 05:06:07" : "Row " + std::to_string(row));
        TExifSummary s;
        s.Fill(info);
        EXPECT_EQ(FilledRows(s), std::vector<int>{row + 1});
        if (!date) {
            EXPECT_EQ(Value(s, row + 1), FromUtf8("Row " + std::to_string(row)));
        }
    }
    // Pins which rows can be edited. Without it the loop would also pass if EditableProperty
    // returned an empty name for every row.
    EXPECT_EQ(editable, (std::vector<int>{1, 2, 3, 4, 5, 9, 10, 11}));
    // One below the first row and one past the last both give an empty string. EXPECT_STREQ tells
    // that from a null pointer, so callers may use the result without a check.
    EXPECT_STREQ(TExifSummary::EditableProperty(-1), "");
    EXPECT_STREQ(TExifSummary::EditableProperty(TExifSummary::kRowCount), "");
}

TEST_F(Summary, ACameraPictureFillsEveryRowItHas) {
    TiffBuilder b;
    // The five texts of IFD0 fill rows 1 to 5. The tags in the Exif directory below fill rows 6 to
    // 27, and 0xA214 fills two of them, 24 and 25, from its two numbers.
    b.ifd0 = {Entry::Ascii(0x010F, "NIKON"), Entry::Ascii(0x0110, "COOLPIX P6000"),
              Entry::Ascii(0x0131, "Ver.1.0"), Entry::Ascii(0x013B, "Someone"),
              Entry::Ascii(0x8298, "(C) Someone")};
    b.exif = {Entry::Undefined(0x9000, test::FromString("0220")),
              Entry::Long(0xA002, {4224}),
              Entry::Short(0xA003, {3168}),
              Entry::Undefined(0x9286, test::FromString("ASCII\0\0\0Hello\0\0\0\0"s)),
              Entry::Ascii(0x9003, "2012:05:03 14:22:05"),
              Entry::Ascii(0x9004, "2012:05:03 14:22:06"),
              Entry::Rational(0x829A, {{1, 250}}),
              Entry::Rational(0x829D, {{28, 10}}),
              Entry::SRational(0x9201, {{8, 1}}),
              Entry::Rational(0x9202, {{3, 1}}),
              Entry::SRational(0x9203, {{-1, 3}}),
              Entry::SRational(0x9204, {{0, 10}}),
              Entry::Rational(0x9205, {{29, 10}}),
              Entry::Rational(0x9206, {{5, 2}}),
              Entry::Short(0x9208, {1}),
              Entry::Short(0x9209, {0x10}),
              Entry::Rational(0x920A, {{24, 1}}),
              Entry::Rational(0xA20B, {{1, 1}}),
              Entry::Short(0xA214, {100, 200}),
              Entry::Short(0xA217, {2}),
              Entry::Undefined(0xA300, {3})};
    const TExifSummary s = Of(b);
    // In row order, index 0 being row 1. Fractions show as they are stored and are not reduced:
    // 28/10 stays 28/10 and 0/10 stays 0/10. Flash 0x10 reads "Off" because its lowest bit is
    // clear. The last two are empty as the block has no GPS directory.
    const std::vector<String> expected = {u"NIKON",
                                          u"COOLPIX P6000",
                                          u"Ver.1.0",
                                          u"Someone",
                                          u"(C) Someone",
                                          u"0220",
                                          u"4224",
                                          u"3168",
                                          u"Hello",
                                          u"2012/05/03 14:22:05",
                                          u"2012/05/03 14:22:06",
                                          u"1/250",
                                          u"28/10",
                                          u"8/1",
                                          u"3/1",
                                          u"-1/3",
                                          u"0/10",
                                          u"29/10",
                                          u"5/2",
                                          u"昼光",
                                          u"Off",
                                          u"24/1",
                                          u"1/1",
                                          u"100",
                                          u"200",
                                          u"単チップカラーセンサ",
                                          u"デジタルカメラ",
                                          u"",
                                          u""};
    for (int row = 1; row <= 29; ++row)
        EXPECT_EQ(Value(s, row), expected[static_cast<size_t>(row - 1)]) << "row " << row;
    EXPECT_FALSE(s.MapLink().enabled);
}

// One GPS directory and what the summary must make of it. The row texts are padded on the left to
// twelve characters, while the address carries the same numbers without padding.
struct GpsCase {
    const char* name;
    std::vector<Entry> gps;
    String latitude, longitude;  // row texts
    bool enabled;
    // Compared only when enabled is true; a disabled link must have an empty address whatever
    // stands here.
    String address;  // behind the host
    // GoogleTest finds this by argument-dependent lookup and prints the case's name on failure;
    // otherwise it would dump the bytes of the struct.
    friend void PrintTo(const GpsCase& c, std::ostream* os) { *os << c.name; }
};

class Gps : public Summary, public ::testing::WithParamInterface<GpsCase> {};

// GPS tag 2 as degrees, minutes and seconds. The last argument divides the seconds only: Lat(35,
// 39, 309, 10) is 35 + 39/60 + 30.9/3600 = 35.65858333. A divisor of 0 makes a latitude that
// cannot be computed.
Entry Lat(int64_t d, int64_t m, int64_t s, int64_t sd = 1) {
    return Entry::Rational(2, {{d, 1}, {m, 1}, {s, sd}});
}
// The same for GPS tag 4: Lon(139, 44, 4356, 100) is 139 + 44/60 + 43.56/3600 = 139.74543333.
Entry Lon(int64_t d, int64_t m, int64_t s, int64_t sd = 1) {
    return Entry::Rational(4, {{d, 1}, {m, 1}, {s, sd}});
}

TEST_P(Gps, PositionRowsAndMapLink) {
    const GpsCase& c = GetParam();
    TiffBuilder b;
    // Row 1 is the control: checked last, it shows that a bad position takes nothing from the rows
    // outside GPS.
    b.ifd0 = {Entry::Ascii(0x010F, "Make")};
    b.gps = c.gps;
    const TExifSummary s = Of(b);
    EXPECT_EQ(Value(s, 28), c.latitude);
    EXPECT_EQ(Value(s, 29), c.longitude);
    EXPECT_EQ(s.MapLink().enabled, c.enabled);
    EXPECT_EQ(s.MapLink().address, c.enabled ? kHostPrefix + c.address : u"");
    EXPECT_EQ(Value(s, 1), u"Make");
}

// A reference of "S" or "W" turns the sign: 33 degrees, 52 minutes and 4.26 seconds south gives
// -33.86785000. The lambda at the end makes each case's name part of the test's name, so the names
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Summary, Gps,
    ::testing::Values(
        GpsCase{"NorthEast",
                {Entry::Ascii(1, "N"), Lat(35, 39, 309, 10), Entry::Ascii(3, "E"), Lon(139, 44, 4356, 100)},
                u" 35.65858333",
                u"139.74543333",
                true,
                u"/maps?q=35.65858333,139.74543333&hl=ja"},
        GpsCase{"SouthWest",
                {Entry::Ascii(1, "S"), Lat(33, 52, 426, 100), Entry::Ascii(3, "W"), Lon(122, 25, 91, 10)},
                u"-33.86785000",
                u"-122.41919444",
                true,
                u"/maps?q=-33.86785000,-122.41919444&hl=ja"},
        GpsCase{"LowerCaseReferencesAreNotRecognised",
                {Entry::Ascii(1, "s"), Lat(1, 30, 0), Entry::Ascii(3, "w"), Lon(2, 0, 36)},
                u"  1.50000000",
                u"  2.01000000",
                true,
                u"/maps?q=1.50000000,2.01000000&hl=ja"},
        GpsCase{"MissingReferencesAreNorthAndEast",
                {Lat(1, 0, 0), Lon(2, 0, 0)},
                u"  1.00000000",
                u"  2.00000000",
                true,
                u"/maps?q=1.00000000,2.00000000&hl=ja"},
        GpsCase{"LatitudeWithoutLongitude",
                {Entry::Ascii(1, "N"), Lat(10, 0, 0)},
                u" 10.00000000",
                u"",
                false,
                u""},
        // A coordinate that cannot be computed costs only its own row; the map needs both.
        GpsCase{"ZeroDenominatorEmptiesItsCoordinateOnly",
                {Lat(10, 0, 0, 0), Lon(2, 0, 0)},
                u"",
                u"  2.00000000",
                false,
                u""},
        GpsCase{"AReferenceOfAnotherTypeIsNoSign",
                {Entry::Short(1, {'S'}), Lat(1, 0, 0), Entry::Ascii(3, "W"), Lon(2, 0, 0)},
                u"  1.00000000",
                u" -2.00000000",
                true,
                u"/maps?q=1.00000000,-2.00000000&hl=ja"},
        GpsCase{"NoGps", {}, u"", u"", false, u""}),
    [](const auto& info) { return info.param.name; });

TEST_F(Summary, TheMapLinkNeverKeepsAnEarlierPicturesPosition) {
    TiffBuilder gps;
    gps.ifd0 = {Entry::Ascii(0x010F, "Make")};
    gps.gps = {Lat(35, 0, 0), Lon(139, 0, 0)};
    const std::string withGps = dir.File("gps.jpg"), plain = dir.File("plain.jpg"),
                      broken = dir.File("broken.jpg");
    test::WriteFile(withGps, test::JpegWithExif(gps.Build()));
    test::WriteFile(plain, test::JpegWithoutExif());
    TiffBuilder bad;
    // A text entry that claims 0xFFFFFF characters, far more than the block holds. It is the only
    // entry, so nothing of this picture can be read.
    bad.ifd0 = {Entry::Field(0x010F, 2, 0xFFFFFF, 8)};
    test::WriteFile(broken, test::JpegWithExif(bad.Build()));
    // Three ways to have no position: a picture without EXIF, one with a damaged block, and a path
    // where no file was written. The last must not make Fill throw either.
    for (const std::string& next : {plain, broken, dir.File("missing.jpg")}) {
        // One object takes both pictures in turn, since only a reused summary could still hold the
        // earlier link.
        TExifSummary s;
        s.Reset();
        s.Fill(withGps);
        // Without a link from the first picture, the checks after the second would prove nothing.
        ASSERT_TRUE(s.MapLink().enabled);
        s.Reset();
        s.Fill(next);
        EXPECT_FALSE(s.MapLink().enabled) << next;
        EXPECT_EQ(s.MapLink().address, u"") << next;
        EXPECT_EQ(FilledRows(s), std::vector<int>{}) << next;
    }
}

TEST_F(Summary, ARowThatCannotBeReadStaysEmptyAndEveryOtherRowFills) {
    TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Make")};
    // The width is stored as SLONG, a type the row does not accept. The entry before it (row 6)
    // and the one after it (row 12) must still show, so reading goes on past the refusal.
    b.exif = {Entry::Undefined(0x9000, test::FromString("0230")), Entry::SLong(0xA002, {640}),
              Entry::Rational(0x829A, {{1, 60}})};
    b.gps = {Lat(35, 0, 0), Lon(139, 0, 0)};
    const TExifSummary s = Of(b);
    EXPECT_EQ(FilledRows(s), (std::vector<int>{1, 6, 12, 28, 29}))
        << "PixelXDimension stored as SLONG: row 7 only";
    EXPECT_TRUE(s.MapLink().enabled);
}

TEST_F(Summary, UnsetCameraClocksEmptyTheirDateRowsOnly) {
    // Cameras whose clock was never set write zeros or blanks.
    for (const char* date : {"0000:00:00 00:00:00", "    :  :     :  :  ", ""}) {
        TiffBuilder b;
        b.ifd0 = {Entry::Ascii(0x010F, "Olympus")};
        // The dates stand between other entries. Rows 12 and 13 come before them, 21, 22 and 27
        // after them, so a date that stopped the reading would empty those last three. Only rows
        // 10 and 11 may be missing.
        b.exif = {Entry::Rational(0x829A, {{1, 30}}), Entry::Rational(0x829D, {{18, 10}}),
                  Entry::Ascii(0x9003, date),         Entry::Ascii(0x9004, date),
                  Entry::Short(0x9209, {1}),          Entry::Rational(0x920A, {{73, 10}}),
                  Entry::Undefined(0xA300, {3})};
        const TExifSummary s = Of(b);
        EXPECT_EQ(FilledRows(s), (std::vector<int>{1, 12, 13, 21, 22, 27})) << date;
        EXPECT_EQ(Value(s, 22), u"73/10") << date;
    }
}

TEST_F(Summary, APartlyDamagedBlockShowsWhatWasRead) {
    // IFD0's second entry points past the end and the Exif directory follows: both the entry
    // before it and everything after it show.
    TiffBuilder b;
    // The second entry claims 0xFFFFFF characters, so row 2 stays empty; row 3, from the entry
    // behind it, must still fill.
    b.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Field(0x0110, 2, 0xFFFFFF, 8),
              Entry::Ascii(0x0131, "fw 1.0")};
    b.exif = {Entry::Rational(0x829A, {{1, 125}})};
    b.gps = {Lat(35, 0, 0), Lon(139, 0, 0)};
    const TExifSummary s = Of(b);
    EXPECT_EQ(FilledRows(s), (std::vector<int>{1, 3, 12, 28, 29}));
    EXPECT_EQ(Value(s, 3), u"fw 1.0");
    EXPECT_TRUE(s.MapLink().enabled);
}

// A RIFF WebP file: the "RIFF" header, then the chunks given (id, payload), padded to even sizes.
Bytes Webp(const std::vector<std::pair<std::string, Bytes>>& chunks) {
    // The body starts with the form type because the size in the RIFF header counts these four
    // bytes too.
    Bytes body = {'W', 'E', 'B', 'P'};
    // RIFF sizes are little-endian, lowest byte first: 10 becomes 0A 00 00 00.
    auto put32 = [](Bytes& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (const auto& [id, payload] : chunks) {
        body.insert(body.end(), id.begin(), id.end());
        // The size field holds the true length, without the padding. A payload of 3 bytes is
        // written as size 3, the three bytes and one zero; a reader that did not skip that zero
        // would look for the next chunk's id one byte too early.
        put32(body, static_cast<uint32_t>(payload.size()));
        body.insert(body.end(), payload.begin(), payload.end());
        if (payload.size() % 2) body.push_back(0);
    }
    Bytes file = {'R', 'I', 'F', 'F'};
    // Counts what follows this field, so the eight bytes of "RIFF" and the size itself are left
    // out.
    put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST_F(Summary, TheBlockIsReadWhereverTheKindOfPictureKeepsIt) {
    // The same picture data in either byte order, so all cases share one expected result: 33
    // degrees 51 minutes south is -33.85, and 151 degrees 12 minutes east is 151.2.
    auto block = [](bool bigEndian) {
        TiffBuilder b(bigEndian);
        b.ifd0 = {Entry::Ascii(0x010F, "Maker")};
        b.gps = {Entry::Ascii(1, "S"), Entry::Rational(2, {{33, 1}, {51, 1}, {0, 1}}), Entry::Ascii(3, "E"),
                 Entry::Rational(4, {{151, 1}, {12, 1}, {0, 1}})};
        return b.Build();
    };
    // The six bytes that stand before the TIFF block in a JPEG's EXIF segment. Some WebP files
    // carry them in the chunk as well, and there the block begins only behind them.
    const Bytes exifPrefix = {'E', 'x', 'i', 'f', 0, 0};
    Bytes prefixed = exifPrefix;
    const Bytes little = block(false);
    prefixed.insert(prefixed.end(), little.begin(), little.end());
    const Bytes oddChunk = {1, 2, 3};  // padded to four bytes in the file
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"a TIFF file, Intel order", little},
        {"a TIFF file, Motorola order", block(true)},
        {"a WebP EXIF chunk", Webp({{"VP8X", Bytes(10, 0)}, {"ICCP", oddChunk}, {"EXIF", little}})},
        {"a WebP EXIF chunk with the JPEG segment's prefix",
         Webp({{"VP8 ", Bytes(10, 0)}, {"EXIF", prefixed}})},
    };
    for (const auto& c : cases) {
        const TExifSummary s = OfBytes(c.file);
        EXPECT_EQ(Value(s, 1), u"Maker") << c.name;
        EXPECT_EQ(s.MapLink().address, kHostPrefix + u"/maps?q=-33.85000000,151.20000000&hl=ja") << c.name;
    }
    // A WebP file without the chunk, or with one that runs past the file's end, has no rows.
    Bytes cut = Webp({{"EXIF", little}});
    // Takes eight bytes off the end and leaves the size fields alone, so the chunk now claims more
    // than the file has.
    cut.erase(cut.end() - 8, cut.end());
    for (const Bytes& none : {Webp({{"VP8 ", Bytes(10, 0)}}), cut})
        EXPECT_TRUE(FilledRows(OfBytes(none)).empty());
}

TEST_F(Summary, RowRules) {
    struct Case {
        const char* name;
        std::vector<Entry> exif;
        // Every row that may have a value, followed by the one row whose text is compared. For an
        // unknown light source the list is empty and row 20 is compared with an empty text.
        std::vector<int> filled;
        int row;
        String value;
    } cases[] = {
        {"FlashBitClear", {Entry::Short(0x9209, {0x18})}, {21}, 21, u"Off"},
        {"FlashBitSet", {Entry::Short(0x9209, {0x01})}, {21}, 21, u"On"},
        {"FileSourceThree", {Entry::Undefined(0xA300, {3})}, {27}, 27, u"デジタルカメラ"},
        {"FileSourceOne", {Entry::Undefined(0xA300, {1})}, {27}, 27, u"1"},
        {"NegativeDenominator", {Entry::SRational(0x829A, {{1, -60}})}, {12}, 12, u"-1/60"},
        // RATIONAL is unsigned: numbers of 2^31 and above are no negative numbers.
        {"UnsignedRational",
         {Entry::Rational(0x829A, {{4127195136, 1408434176}})},
         {12},
         12,
         u"4127195136/1408434176"},
        {"OnlySubjectLocation", {Entry::Short(0xA214, {7, 9})}, {24, 25}, 25, u"9"},
        {"LightSourceUnknownIsEmpty", {Entry::Short(0x9208, {9})}, {}, 20, u""},
        {"UserCommentEndsAtItsFirstNul", {Entry::Ascii(0x9286, "ASCII\0\0\0abc\0\0\0"s)}, {9}, 9, u"abc"},
        {"UnicodeComment",
         {Entry::Undefined(0x9286, test::FromString("UNICODE\0\xFF\xFE\x87\x65\x2C\x67"s))},
         {9},
         9,
         u"文本"},
    };
    for (const Case& c : cases) {
        TiffBuilder b;
        // Gives IFD0 an entry that no row shows, so the filled rows come from the case's own Exif
        // entries alone. The flash cases turn on the lowest bit: 0x18 has it clear and reads
        // "Off", 0x01 has it set and reads "On". In the Unicode comment FF FE marks little-endian
        // text, so 87 65 is U+6587.
        b.ifd0 = {Entry::Short(0x0128, {2})};
        b.exif = c.exif;
        const TExifSummary s = Of(b);
        EXPECT_EQ(FilledRows(s), c.filled) << c.name;
        EXPECT_EQ(Value(s, c.row), c.value) << c.name;
    }
}

TEST_F(Summary, CoordinateTexts) {
    EXPECT_EQ(TExifSummary::CoordinateText(35.658583333333), u" 35.65858333");
    EXPECT_EQ(TExifSummary::CoordinateText(-33.86785), u"-33.86785000");
    EXPECT_EQ(TExifSummary::CoordinateText(139.745433333), u"139.74543333");
    // Twelve is the least width and not a limit: this text has thirteen characters and keeps all
    // of them, where 35.65858333 has eleven and gets one space in front.
    EXPECT_EQ(TExifSummary::CoordinateText(-122.4194), u"-122.41940000") << "not cut";
    // Exactly what "%12.8f" gives: rounding, signs, and values no real position has.
    for (const double v :
         {0.0, -0.0, 1e-9, 5e-9, 1.5e-8, -5e-9, 2.5e-8, 89.999999995, 0.125, 180.0, 999.0, 1e15, -1e300,
          123.456789125, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()}) {
        // The longest value is -1e300: a sign, 301 digits, the point and eight decimals make 311
        // characters, so 400 leaves room for the closing NUL.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%12.8f", v);
        EXPECT_EQ(TExifSummary::CoordinateText(v), FromUtf8(expected)) << expected;
    }
    // In the address the numbers have no leading spaces: 151.2 becomes 151.20000000 directly
    // behind the comma.
    EXPECT_EQ(TExifSummary::MapAddress(-33.86785, 151.2),
              kHostPrefix + u"/maps?q=-33.86785000,151.20000000&hl=ja");
    EXPECT_EQ(kHostPrefix.substr(0, 8), u"https://")
        << "a private picture's position is not sent in the clear";
}

}  // namespace
}  // namespace tarvelo
