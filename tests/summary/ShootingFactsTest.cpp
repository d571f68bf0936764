// The shooting-facts line: each fact from its EXIF tag, the maker's note standing in for the lens
// and the ISO speed, and the way each is written.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "exif/ExifInfo.h"
#include "exif/MakerNotes.h"
#include "exif/RawContainers.h"
#include "rtl/Stream.h"
#include "summary/ShootingFacts.h"
#include "summary/TagListing.h"
#include "support/ExifBuilder.h"

namespace tarvelo {
namespace {

using test::Entry;
using test::TiffBuilder;

struct TCase {
    const char* what;
    std::vector<Entry> ifd0, exif;
    TMakerNote note;
    TShootingFacts expected;
};

TShootingFacts Read(const TCase& c) {
    TiffBuilder b;
    b.ifd0 = c.ifd0;
    b.exif = c.exif;
    TMemoryStream stream(test::JpegWithExif(b.Build()));
    TExifInfo info;
    info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
    info.ReadExifData(stream);
    return ReadShootingFacts(info, c.note);
}

TMakerNote Note(const std::string& lens, double iso) {
    TMakerNote note;
    note.maker = "Canon";
    note.lens = lens;
    note.iso = iso;
    return note;
}

TEST(ShootingFacts, EachFactFromItsTagAndWrittenAsAPhotographerReadsIt) {
    const std::vector<TCase> cases = {
        {"a camera with every fact in its EXIF block",
         {Entry::Ascii(0x010f, "Canon"), Entry::Ascii(0x0110, "Canon EOS 5D Mark IV")},
         {Entry::Rational(0x829a, {{1, 250}}), Entry::Rational(0x829d, {{56, 10}}),
          Entry::Short(0x8827, {400}), Entry::Ascii(0x9003, "2024:05:01 14:03:22"),
          Entry::SRational(0x9204, {{2, 3}}), Entry::Rational(0x920a, {{50, 1}}),
          Entry::Ascii(0xa434, "EF50mm f/1.4 USM  ")},
         Note("ignored: EXIF's lens comes first", 800),
         {"Canon EOS 5D Mark IV", "EF50mm f/1.4 USM", "50 mm", "f/5.6", "1/250 s", "ISO 400", "+0.7 EV",
          "2024-05-01 14:03"}},
        {"the maker's note gives the lens and the ISO the EXIF block lacks; a maker put before a model",
         {Entry::Ascii(0x010f, "Panasonic"), Entry::Ascii(0x0110, "DMC-FZ30")},
         {Entry::Rational(0x829a, {{10, 3000}}), Entry::Rational(0x829d, {{8, 1}}),
          Entry::Rational(0x920a, {{71, 10}}), Entry::SRational(0x9204, {{-1, 1}})},
         Note("7-21mm", 100),
         {"Panasonic DMC-FZ30", "7-21mm", "7.1 mm", "f/8", "1/300 s", "ISO 100", "-1 EV", ""}},
        {"APEX values where FNumber and ExposureTime are absent; no bias shown for 0",
         {Entry::Ascii(0x010f, "NIKON CORPORATION"), Entry::Ascii(0x0110, "NIKON D70")},
         {Entry::Rational(0x9201, {{8, 1}}), Entry::Rational(0x9202, {{5, 1}}),
          Entry::SRational(0x9204, {{0, 3}}), Entry::Short(0x8832, {200})},
         {},
         {"NIKON D70", "", "", "f/5.7", "1/256 s", "ISO 200", "", ""}},
        {"long and middling exposures; a model without its maker's word; the digitised date",
         {Entry::Ascii(0x010f, "NIKON"), Entry::Ascii(0x0110, "E950")},
         {Entry::Rational(0x829a, {{1, 3}}), Entry::Ascii(0x9004, "2001:04:06 11:51:40")},
         {},
         {"NIKON E950", "", "", "", "1/3 s", "", "", "2001-04-06 11:51"}},
        {"seconds", {}, {Entry::Rational(0x829a, {{25, 10}})}, {}, {"", "", "", "", "2.5 s", "", "", ""}},
        {"0.6 s is no fraction",
         {},
         {Entry::Rational(0x829a, {{6, 10}})},
         {},
         {"", "", "", "", "0.6 s", "", "", ""}},
        {"nothing: an empty line", {}, {}, {}, {}},
        {"values that are no numbers or out of reason give nothing",
         {},
         {Entry::Ascii(0x829a, "1/250"), Entry::Rational(0x829d, {{0, 0}}), Entry::Short(0x8827, {0}),
          Entry::SRational(0x9204, {{1000, 1}})},
         {},
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TShootingFacts f = Read(c);
        EXPECT_EQ(f.camera, c.expected.camera);
        EXPECT_EQ(f.lens, c.expected.lens);
        EXPECT_EQ(f.focal, c.expected.focal);
        EXPECT_EQ(f.aperture, c.expected.aperture);
        EXPECT_EQ(f.exposure, c.expected.exposure);
        EXPECT_EQ(f.iso, c.expected.iso);
        EXPECT_EQ(f.bias, c.expected.bias);
        EXPECT_EQ(f.taken, c.expected.taken);
    }
}

TEST(ShootingFacts, PartsAreTheFactsThereAreInTheirOrder) {
    TShootingFacts f;
    f.camera = "X100V";
    f.iso = "ISO 160";
    f.taken = "2025-01-01 10:00";
    EXPECT_EQ(f.Parts(), (std::vector<std::string>{"X100V", "ISO 160", "2025-01-01 10:00"}));
    EXPECT_TRUE(TShootingFacts{}.Parts().empty());
}

// An RW2 or a Leica RWL without a JPEG: its own IFD0 carries the ISO speed, which the tags by
// name (exiftool's PanasonicRaw names under IFD0) and the shooting facts give.
TEST(ShootingFacts, APanasonicRawWithoutItsJpegGivesTheIsoOfItsOwnDirectory) {
    TiffBuilder own;
    own.ifd0 = {Entry::Undefined(0x0001, test::FromString("0310")), Entry::Short(0x0002, {5200}),
                Entry::Short(0x0017, {400}), Entry::Ascii(0x010F, "LEICA"), Entry::Ascii(0x0110, "D-LUX 7")};
    test::Bytes file = own.Build();
    std::memcpy(file.data(), "IIU\0", 4);
    TMemoryStream stream(file);
    TExifInfo info;
    info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
    ASSERT_TRUE(ReadRawExif(stream, info, RawContainerOf(file.data(), file.size())));
    std::map<std::string, std::string> tags;
    for (const TTagValue& t : ListTags(info)) tags[t.group + ":" + t.name] = t.value;
    EXPECT_EQ(tags["IFD0:ISO"], "400");
    EXPECT_EQ(tags["IFD0:SensorWidth"], "5200");
    EXPECT_EQ(tags["IFD0:PanasonicRawVersion"], "0310");
    EXPECT_EQ(ReadShootingFacts(info, ReadMakerNote(info)).iso, "ISO 400");
    EXPECT_EQ(ReadShootingFacts(info, ReadMakerNote(info)).camera, "LEICA D-LUX 7");
}

}  // namespace
}  // namespace tarvelo
