// IPTC IIM: the datasets of a Photoshop block in a JPEG's APP13 segments (split over two as long
// blocks are), exiftool's names, dates and times as exiftool reads them, the character-set rule,
// and damaged blocks, which give what came before the damage.
#include <gtest/gtest.h>

#include "exif/IptcIim.h"
#include "rtl/Stream.h"
#include "support/ExifBuilder.h"

namespace tarvelo {
namespace {

using test::Bytes;

Bytes Dataset(int record, int number, const std::string& data) {
    Bytes out = {0x1C, uint8_t(record), uint8_t(number), uint8_t(data.size() >> 8), uint8_t(data.size())};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Resource(const Bytes& iim) {
    Bytes out = test::FromString("8BIM");
    out = out + Bytes{0x04, 0x04, 0, 0} +
          Bytes{uint8_t(iim.size() >> 24), uint8_t(iim.size() >> 16), uint8_t(iim.size() >> 8),
                uint8_t(iim.size())} +
          iim;
    if (iim.size() & 1) out.push_back(0);
    return out;
}

// A JPEG whose Photoshop block (another resource before the IPTC one) is split over `parts` APP13
// segments.
Bytes Jpeg(const Bytes& iim, int parts = 1) {
    const Bytes block = test::FromString("8BIM") + Bytes{0x03, 0xED, 0, 0, 0, 0, 0, 2, 0, 1} + Resource(iim);
    Bytes segments;
    const size_t step = (block.size() + parts - 1) / parts;
    for (size_t at = 0; at < block.size(); at += step) {
        const Bytes part(block.begin() + long(at), block.begin() + long(std::min(block.size(), at + step)));
        segments =
            segments + test::Segment(0xFFED, test::FromString(std::string("Photoshop 3.0\0", 14)) + part);
    }
    // After SOI, before the rest of a JPEG without EXIF.
    const Bytes plain = test::JpegWithoutExif(64, 48);
    return Bytes(plain.begin(), plain.begin() + 2) + segments + Bytes(plain.begin() + 2, plain.end());
}

TIptcBlock Read(const Bytes& jpeg) {
    TMemoryStream stream(jpeg);
    return ReadIptc(JpegIptcBytes(stream));
}

TEST(Iptc, DatasetsByNameWithTheirCharacterSet) {
    struct TCase {
        const char* what;
        Bytes iim;
        std::string charset;
        std::vector<std::pair<std::string, std::string>> values;
    } cases[] = {
        {"UTF-8 by the character-set record",
         Dataset(1, 90, "\x1b%G") + Dataset(2, 0, std::string("\0\x04", 2)) + Dataset(2, 120, "京都の夜") +
             Dataset(2, 25, "京都") + Dataset(2, 25, "Kyoto"),
         "UTF-8",
         {{"CodedCharacterSet", "\x1b%G"},
          {"ApplicationRecordVersion", "4"},
          {"Caption-Abstract", "京都の夜"},
          {"Keywords", "京都"},
          {"Keywords", "Kyoto"}}},
        {"valid UTF-8 without the record", Dataset(2, 90, "Zürich"), "UTF-8", {{"City", "Zürich"}}},
        {"Latin-1 (Windows-1252)",
         Dataset(2, 90, "Z\xfcrich") + Dataset(2, 120, "Caf\xe9s \x93quoted\x94"),
         "Windows-1252",
         {{"City", "Zürich"}, {"Caption-Abstract", "Cafés “quoted”"}}},
        {"Shift-JIS without a record, as Windows' tools wrote it",
         Dataset(2, 120, "\x93\x8c\x8b\x9e\x83\x5e\x83\x8f\x81\x5b") + Dataset(2, 80, "Yamada"),
         "Shift_JIS",
         {{"Caption-Abstract", "東京タワー"}, {"By-line", "Yamada"}}},
        {"dates and times as exiftool gives them; an unknown dataset by its numbers",
         Dataset(2, 55, "20240501") + Dataset(2, 60, "140322+0900") + Dataset(2, 63, "140322") +
             Dataset(2, 199, "x"),
         "ASCII",
         {{"DateCreated", "2024:05:01"},
          {"TimeCreated", "14:03:22+09:00"},
          {"DigitalCreationTime", "14:03:22"},
          {"Tag2_199", "x"}}},
    };
    for (const TCase& c : cases) {
        for (const int parts : {1, 3}) {
            SCOPED_TRACE(std::string(c.what) + (parts > 1 ? ", split over three segments" : ""));
            const TIptcBlock block = Read(Jpeg(c.iim, parts));
            EXPECT_EQ(block.charset, c.charset);
            ASSERT_EQ(block.values.size(), c.values.size());
            for (size_t i = 0; i < c.values.size(); ++i) {
                EXPECT_EQ(block.values[i].name, c.values[i].first);
                EXPECT_EQ(block.values[i].value, c.values[i].second);
            }
        }
    }
    EXPECT_EQ(Read(Jpeg(Dataset(2, 25, "a") + Dataset(2, 25, "b"))).All("Keywords"),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(IsIptcList("Keywords"));
    EXPECT_FALSE(IsIptcList("Caption-Abstract"));
}

TEST(Iptc, ExtendedLengthsAndDamagedBlocksGiveWhatCameBeforeTheDamage) {
    // An extended length: 0x8002, then two bytes of length.
    std::string caption(300, 'c');
    Bytes extended = {0x1C, 2, 120, 0x80, 0x02, 0x01, 0x2C};
    extended.insert(extended.end(), caption.begin(), caption.end());
    TIptcBlock block = ReadIptc(extended + Dataset(2, 90, "Nara"));
    ASSERT_EQ(block.values.size(), 2u);
    EXPECT_EQ(block.values[0].value, caption);
    EXPECT_EQ(block.values[1].value, "Nara");
    const std::vector<Bytes> damaged = {
        Dataset(2, 90, "Nara") + Bytes{0x1C, 2, 120, 0x7F, 0xFF, 'x'},   // longer than what is left
        Dataset(2, 90, "Nara") + Bytes{0x1C, 2, 120, 0x80, 0x09, 1, 2},  // an extended length of 9 bytes
        Dataset(2, 90, "Nara") + Bytes{0x1C, 2},                         // cut in a dataset's head
        Dataset(2, 90, "Nara") + Bytes{0x00, 0x1C, 2, 120, 0, 1, 'x'},   // no tag marker
    };
    for (const Bytes& b : damaged) {
        block = ReadIptc(b);
        ASSERT_EQ(block.values.size(), 1u);
        EXPECT_EQ(block.values[0].value, "Nara");
    }
    EXPECT_TRUE(ReadIptc({}).Empty());
    // A resource block whose length runs past its end, and a JPEG without one.
    const Bytes cut = test::FromString("8BIM") + Bytes{0x04, 0x04, 0, 0, 0, 0, 0x10, 0, 1, 2};
    EXPECT_TRUE(ResourceIptcBytes(cut.data(), cut.size()).empty());
    TMemoryStream plain(test::JpegWithoutExif());
    EXPECT_TRUE(JpegIptcBytes(plain).empty());
}

}  // namespace
}  // namespace tarvelo
