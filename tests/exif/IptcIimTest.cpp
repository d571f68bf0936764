// IPTC IIM: the datasets of a Photoshop block in a JPEG's APP13 segments (split over two as long
// blocks are), exiftool's names, dates and times as exiftool reads them, the character-set rule,
// and damaged blocks, which give what came before the damage; and its writing: the datasets
// changed in UTF-8, the Photoshop block's other resources and the JPEG's other bytes kept.
#include <gtest/gtest.h>

#include "exif/IptcIim.h"
#include "exif/XmpSegment.h"
#include "rtl/Exceptions.h"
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

TEST(IptcWriting, ChangesAreWrittenInUtf8InTheStandardsOrderWithEveryOtherDatasetKept) {
    // A Shift-JIS block as Windows' tools wrote them: its caption "京都" and an unknown binary
    // dataset of record 2, and a dataset of record 3.
    const Bytes preview(40000, 0xAB);  // longer than a plain length: an extended one is written
    const Bytes old = Dataset(2, 0, std::string("\x00\x02", 2)) + Dataset(2, 25, "old") +
                      Dataset(2, 120, "\x8B\x9E\x93\x73") +
                      Bytes{0x1C, 2, 202, 0x80, 0x04, 0, 0, 0x9C, 0x40} + preview + Dataset(3, 10, "r3") +
                      Bytes{0, 0, 0};  // padding after the datasets
    ASSERT_EQ(ReadIptc(old).charset, "Shift_JIS");
    const Bytes written = IptcWithChanges(old, {{5, {"タイトル"}}, {25, {"a", "b"}}, {90, {""}}});
    const TIptcBlock block = ReadIptc(written);
    EXPECT_EQ(block.charset, "UTF-8");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"EnvelopeRecordVersion", "4"},
        {"CodedCharacterSet", "\x1b%G"},
        {"ApplicationRecordVersion", "4"},
        {"ObjectName", "タイトル"},
        {"Keywords", "a"},
        {"Keywords", "b"},
        {"Caption-Abstract", "京都"},
        {"Tag2_202", std::string(40000, '\xAB')},
        {"Tag3_010", "r3"}};
    ASSERT_EQ(block.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(block.values[i].name, expected[i].first) << i;
        if (block.values[i].name != "Tag2_202") {
            EXPECT_EQ(block.values[i].value, expected[i].second) << i;
        }
    }
    // The binary dataset byte for byte.
    const Bytes tail(written.end() - long(preview.size() + Dataset(3, 10, "r3").size()),
                     written.end() - long(Dataset(3, 10, "r3").size()));
    EXPECT_EQ(tail, preview);
}

TEST(IptcWriting, TextsBeyondTheirLimitAreCutAtACharactersBoundaryAndDamageIsRefused) {
    std::string longKeyword;
    for (int i = 0; i < 30; ++i) longKeyword += "あ";  // 90 bytes; a keyword holds 64
    const TIptcBlock block =
        ReadIptc(IptcWithChanges({}, {{25, {longKeyword}}, {120, {std::string(2100, 'c')}}}));
    ASSERT_EQ(block.All("Keywords").size(), 1u);
    EXPECT_EQ(block.All("Keywords")[0].size(), 63u);  // 21 whole characters
    EXPECT_EQ(block.All("Keywords")[0], longKeyword.substr(0, 63));
    EXPECT_EQ(block.All("Caption-Abstract")[0].size(), 2000u);
    // Bytes after the datasets that are no padding: what lies past them would be lost.
    EXPECT_THROW(IptcWithChanges(Dataset(2, 25, "a") + Bytes{0x55, 1, 2}, {{25, {"b"}}}), EWriteError);
}

Bytes Resource8Bim(unsigned id, const Bytes& data) {
    Bytes out = test::FromString("8BIM") + Bytes{uint8_t(id >> 8), uint8_t(id), 0, 0};
    out = out +
          Bytes{uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
                uint8_t(data.size())} +
          data;
    if (data.size() & 1) out.push_back(0);
    return out;
}

TEST(IptcWriting, ThePhotoshopBlockKeepsItsOtherResourcesAndTheJpegItsOtherBytes) {
    const Bytes resolution = Resource8Bim(0x03ED, {0, 72, 0, 0, 0, 1, 0, 1, 0, 72, 0, 0, 0, 1, 0, 1});
    const Bytes thumbnail = Resource8Bim(0x040C, Bytes(301, 7));
    const Bytes block = resolution + Resource8Bim(0x0404, Dataset(2, 5, "old")) +
                        Resource8Bim(0x0425, Bytes(16, 1)) + thumbnail;
    const Bytes iim = Dataset(2, 5, "new");
    const Bytes digest(16, 9);
    const Bytes out = ResourcesWithIptc(block.data(), block.size(), iim, digest);
    EXPECT_EQ(out, resolution + Resource8Bim(0x0404, iim) + Resource8Bim(0x0425, digest) + thumbnail);
    Bytes got;
    EXPECT_EQ(ResourceIptcBytes(out.data(), out.size(), &got), iim);
    EXPECT_EQ(got, digest);
    // Without them, at the end; a block that cannot be walked is refused.
    EXPECT_EQ(ResourcesWithIptc(resolution.data(), resolution.size(), iim, digest),
              resolution + Resource8Bim(0x0404, iim) + Resource8Bim(0x0425, digest));
    const Bytes cut(block.begin(), block.begin() + 30);
    EXPECT_THROW(ResourcesWithIptc(cut.data(), cut.size(), iim, digest), EWriteError);

    // In a JPEG whose block was split over two segments: one long block in their place, split
    // again as segments hold it; the bytes before and after them as they were.
    const Bytes jpeg = Jpeg(Dataset(2, 5, "old"), 2);
    const TJpegPhotoshop had = FindJpegPhotoshop(jpeg);
    ASSERT_TRUE(had.walked);
    ASSERT_EQ(had.count, 2);
    const Bytes longBlock = Resource8Bim(0x0404, Bytes(100000, 'k'));
    const Bytes written = WithPhotoshopBlock(jpeg, longBlock);
    const TJpegPhotoshop now = FindJpegPhotoshop(written);
    EXPECT_EQ(now.count, 2);
    EXPECT_EQ(now.block, longBlock);
    const Bytes plain = test::JpegWithoutExif(64, 48);
    EXPECT_EQ(Bytes(written.end() - long(plain.size() - 2), written.end()),
              Bytes(plain.begin() + 2, plain.end()));
    // Removed, the JPEG is the plain one again; added to a plain one, after its start.
    EXPECT_EQ(WithPhotoshopBlock(jpeg, std::nullopt), plain);
    const Bytes added = WithPhotoshopBlock(plain, block);
    EXPECT_EQ(FindJpegPhotoshop(added).block, block);
    EXPECT_EQ(WithPhotoshopBlock(added, std::nullopt), plain);
    EXPECT_THROW(WithPhotoshopBlock(Bytes{0xFF, 0xD8, 0xFF, 0xED, 0, 1}, block), EWriteError);
}

}  // namespace
}  // namespace tarvelo
