// Ratings and colour labels in XMP: written where editors read them (a JPEG's own packet, a
// sidecar beside every other format), read from what Lightroom, darktable and Windows write, and
// put back by the undo; the packet's segment placed with everything else byte for byte. The
// files are made at test time by ImageMagick and exiftool, which also reads what was written.
#include <gtest/gtest.h>
#include <unistd.h>

#include "exif/XmpSegment.h"
#include "rtl/Exceptions.h"
#include "summary/Captions.h"
#include "summary/Marks.h"
#include "support/TestFiles.h"
#include "xmp/XmpPacket.h"

namespace tarvelo {
namespace {

class Marks : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::HaveProgram("exiftool") || !test::HaveProgram("convert"))
            GTEST_SKIP() << "exiftool or ImageMagick missing";
    }
    std::string Jpeg(const std::string& name, const std::vector<std::string>& tags = {}) {
        const std::string path = dir.File(name);
        EXPECT_EQ(test::Run({"convert", "-size", "64x48", "gradient:red-blue", path}).status, 0);
        std::vector<std::string> argv = {"exiftool", "-q", "-overwrite_original", "-Make=Camera",
                                         "-DateTimeOriginal=2024:01:02 03:04:05"};
        argv.insert(argv.end(), tags.begin(), tags.end());
        argv.push_back(path);
        EXPECT_EQ(test::Run(argv).status, 0);
        return path;
    }
    // What exiftool reads of a tag (-s3: the value alone).
    static std::string Exiftool(const std::string& tag, const std::string& file) {
        std::string out = test::Run({"exiftool", "-s3", "-" + tag, file}).out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    test::TempDir dir;
};

TEST_F(Marks, AJpegsRatingAndLabelGoIntoItsOwnPacketAndEverythingElseStaysByteForByte) {
    const std::string file = Jpeg("a.jpg");
    const test::Bytes original = test::ReadFile(file);
    TMarksEdit edit;
    edit.setRating = true;
    edit.rating = 4;
    edit.setLabel = true;
    edit.label.emplace("Red");
    const TMarksBefore before = WriteMarks(file, edit);
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", file), "4");
    EXPECT_EQ(Exiftool("XMP-xmp:Label", file), "Red");
    EXPECT_EQ(ReadMarks(file), (TMarks{4, "Red"}));
    // Without the packet's segment, the file is what it was: pixels, EXIF block, other segments.
    const test::Bytes written = test::ReadFile(file);
    EXPECT_EQ(FindJpegXmp(written).count, 1);
    EXPECT_EQ(WithXmpPacket(written, std::nullopt), original);
    // A second write replaces the packet in its place: still one segment.
    edit.rating = -1;
    edit.setLabel = false;
    WriteMarks(file, edit);
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", file), "-1");
    EXPECT_EQ(Exiftool("XMP-xmp:Label", file), "Red");
    EXPECT_EQ(FindJpegXmp(test::ReadFile(file)).count, 1);
    // Put back: the file as it was before the first write.
    RestoreMarks(WriteMarks(file, TMarksEdit{}));  // an empty edit and its undo change nothing
    RestoreMarks(before);
    EXPECT_EQ(test::ReadFile(file), original);
}

TEST_F(Marks, AnEditorsPacketKeepsItsOtherPropertiesAndWindowsRatingFollows) {
    const std::string file =
        Jpeg("lr.jpg",
             {"-XMP-dc:Subject=beach", "-XMP-dc:Subject=sea", "-XMP-dc:Title=Evening", "-XMP-xmp:Rating=2",
              "-XMP-xmpMM:DocumentID=xmp.did:1234", "-EXIF:Rating=2", "-EXIF:RatingPercent=25"});
    EXPECT_EQ(ReadMarks(file), (TMarks{2, std::nullopt}));
    const test::Bytes original = test::ReadFile(file);
    TMarksEdit edit;
    edit.setRating = true;
    edit.rating = 5;
    const TMarksBefore before = WriteMarks(file, edit);
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", file), "5");
    EXPECT_EQ(Exiftool("XMP-dc:Subject", file), "beach, sea");
    EXPECT_EQ(Exiftool("XMP-dc:Title", file), "Evening");
    EXPECT_EQ(Exiftool("XMP-xmpMM:DocumentID", file), "xmp.did:1234");
    EXPECT_EQ(Exiftool("EXIF:Rating", file), "5");
    EXPECT_EQ(Exiftool("EXIF:RatingPercent", file), "99");
    RestoreMarks(before);
    EXPECT_EQ(test::ReadFile(file), original);
}

TEST_F(Marks, OtherFormatsGetASidecarThatTheUndoRemovesAndAnExistingOneIsUpdated) {
    const std::string raw = dir.File("IMG_1.dng");
    test::WriteFile(raw, test::FromString("II*\0\x08\0\0\0\0\0\0\0\0\0"));
    const test::Bytes rawBytes = test::ReadFile(raw);
    TMarksEdit edit;
    edit.setRating = true;
    edit.rating = 3;
    edit.setLabel = true;
    edit.label.emplace("Green");
    TMarksBefore before = WriteMarks(raw, edit);
    EXPECT_EQ(before.target, raw + ".xmp");
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", raw + ".xmp"), "3");
    EXPECT_EQ(Exiftool("XMP-xmp:Label", raw + ".xmp"), "Green");
    EXPECT_EQ(ReadMarks(raw), (TMarks{3, "Green"}));
    EXPECT_EQ(test::ReadFile(raw), rawBytes) << "a RAW file is never written";
    RestoreMarks(before);
    EXPECT_EQ(access((raw + ".xmp").c_str(), F_OK), -1) << "the sidecar it made is gone";

    // Lightroom's NAME.xmp, with its other properties: updated, not replaced by another file.
    const std::string sidecar = dir.File("IMG_1.xmp");
    ASSERT_EQ(test::Run({"exiftool", "-q", "-o", sidecar, "-XMP-xmp:Rating=1", "-XMP-dc:Subject=kept",
                         "-XMP-crs:Exposure2012=+0.50"})
                  .status,
              0);
    const test::Bytes lightroom = test::ReadFile(sidecar);
    EXPECT_EQ(ReadMarks(raw), (TMarks{1, std::nullopt}));
    before = WriteMarks(raw, edit);
    EXPECT_EQ(before.target, sidecar);
    EXPECT_EQ(access((raw + ".xmp").c_str(), F_OK), -1);
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", sidecar), "3");
    EXPECT_EQ(Exiftool("XMP-dc:Subject", sidecar), "kept");
    EXPECT_EQ(Exiftool("XMP-crs:Exposure2012", sidecar), "+0.50");
    RestoreMarks(before);
    EXPECT_EQ(test::ReadFile(sidecar), lightroom);
}

TEST_F(Marks, WhatOthersWroteIsReadTheSidecarFirst) {
    // darktable writes xmp:Rating and its own properties; Lightroom a real number in some
    // versions; Windows EXIF Rating or RatingPercent, and MicrosoftPhoto's percentage.
    const struct {
        const char* name;
        std::vector<std::string> tags;
        TMarks marks;
    } cases[] = {
        {"darktable", {"-XMP-xmp:Rating=2", "-XMP-xmp:Label=Blue"}, {2, "Blue"}},
        {"rejected", {"-XMP-xmp:Rating=-1"}, {-1, std::nullopt}},
        {"windows stars", {"-EXIF:Rating=4"}, {4, std::nullopt}},
        {"windows percent", {"-EXIF:RatingPercent=50"}, {3, std::nullopt}},
        {"microsoft photo", {"-XMP-microsoft:RatingPercent=75"}, {4, std::nullopt}},
        {"xmp before exif", {"-XMP-xmp:Rating=1", "-EXIF:Rating=5"}, {1, std::nullopt}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Jpeg(std::string(c.name) + ".jpg", c.tags);
        EXPECT_EQ(ReadMarks(file), c.marks);
    }
    // A real number, as a sidecar holds it; the sidecar wins over the file's own packet.
    const std::string file = Jpeg("both.jpg", {"-XMP-xmp:Rating=1"});
    test::WriteFile(
        file + ".xmp",
        test::FromString("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                         "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                         "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3.0' "
                         "xmp:Label='Purple'/></rdf:RDF></x:xmpmeta>"));
    EXPECT_EQ(ReadMarks(file), (TMarks{3, "Purple"}));
    // A damaged sidecar reads as nothing, quietly.
    test::WriteFile(file + ".xmp", test::FromString("<x:xmpmeta"));
    EXPECT_EQ(ReadMarks(file), TMarks{});
}

TEST_F(Marks, WritesThatCannotBeDoneWholeAreRefusedAndChangeNothing) {
    const std::string file = Jpeg("a.jpg");
    const test::Bytes original = test::ReadFile(file);
    // A packet larger than one segment is refused, not cut.
    EXPECT_THROW(WithXmpPacket(original, std::string(kMostSegmentPacket + 1, ' ')), EWriteError);
    EXPECT_NO_THROW(WithXmpPacket(original, std::string(kMostSegmentPacket, ' ')));
    // A file with other names is not rewritten; a rating out of range is refused.
    TMarksEdit edit;
    edit.setRating = true;
    edit.rating = 2;
    ASSERT_EQ(link(file.c_str(), dir.File("other-name.jpg").c_str()), 0);
    EXPECT_THROW(WriteMarks(file, edit), EWriteError);
    unlink(dir.File("other-name.jpg").c_str());
    edit.rating = 7;
    EXPECT_THROW(WriteMarks(file, edit), EWriteError);
    // Two XMP segments: which one an editor reads is unknown; not written.
    test::Bytes twice = WithXmpPacket(original, "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    const TJpegXmp one = FindJpegXmp(twice);
    twice.insert(twice.begin() + static_cast<std::ptrdiff_t>(one.at),
                 twice.begin() + static_cast<std::ptrdiff_t>(one.at),
                 twice.begin() + static_cast<std::ptrdiff_t>(one.at + one.length));
    EXPECT_EQ(FindJpegXmp(twice).count, 2);
    EXPECT_THROW(WithXmpPacket(twice, std::string("x")), EWriteError);
    EXPECT_EQ(test::ReadFile(file), original);
}

TEST_F(Marks, RatedFilesOfTheCorpusReadAsExiftoolReadsThem) {
    const std::string corpus = TARVELO_SOURCE_DIR "/../shared/corpus/rated/";
    if (access(corpus.c_str(), F_OK) != 0) GTEST_SKIP() << "no corpus";
    for (const char* name : {"mongolels.jpg", "iptc-mess.jpg", "tif-with-iptc-icc-xmp.tif"}) {
        SCOPED_TRACE(name);
        const std::string file = corpus + name;
        const TMarks marks = ReadMarks(file);
        const std::string rating = Exiftool("XMP-xmp:Rating", file);
        const std::string label = Exiftool("XMP-xmp:Label", file);
        EXPECT_EQ(marks.rating ? std::to_string(*marks.rating) : std::string(), rating == "0" ? "" : rating);
        EXPECT_EQ(marks.label.value_or(""), label);
    }
    // Sidecar-style packets: read beside a picture, with their properties as exiftool names them.
    for (const char* name : {"BlueSquare.xmp", "StaffPhotographer-Example.xmp"}) {
        SCOPED_TRACE(name);
        const std::string picture = Jpeg("with-sidecar.jpg");
        test::WriteFile(picture + ".xmp", test::ReadFile(corpus + name));
        std::string from;
        const std::optional<TXmpPacket> packet = ReadPacket(picture, &from);
        ASSERT_TRUE(packet.has_value());
        EXPECT_EQ(from, picture + ".xmp");
        const std::vector<TXmpPacket::TProperty> properties = packet->Properties();
        ASSERT_FALSE(properties.empty());
        // Every value exiftool shows under the same group and name is the same (exiftool has names
        // of its own for some properties: those are not compared).
        int compared = 0;
        for (const TXmpPacket::TProperty& p : properties) {
            if (p.value.find(',') != std::string::npos) continue;  // lists: exiftool's own separators
            std::string theirs =
                test::Run({"exiftool", "-n", "-s3", "-" + p.group + ":" + p.name, corpus + name}).out;
            while (!theirs.empty() && theirs.back() == '\n') theirs.pop_back();
            if (theirs.empty()) continue;
            ++compared;
            EXPECT_EQ(theirs, p.value) << p.group << ":" << p.name;
        }
        EXPECT_GE(compared, 5);
    }
}

// A packet with a property written twice word for word (an old writer's) is read and written
// with it once; twice with two values, it is refused: neither value is dropped on a guess.
TEST(XmpRepeats, APropertyRepeatedWordForWordIsReadOnceAndTwoValuesAreRefused) {
    const auto packet = [](const std::string& body) {
        return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
               "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
               "xmlns:dc='http://purl.org/dc/elements/1.1/'>" +
               body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
    };
    const std::string subject =
        "<dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></dc:subject>";
    const struct {
        const char* what;
        std::string body;
        bool read;
        std::vector<std::string> keywords;
    } cases[] = {
        {"as the standard has it", "<xmp:Rating>3</xmp:Rating>" + subject, true, {"a", "b"}},
        {"a simple value twice",
         "<xmp:Rating>3</xmp:Rating>\n<!-- a note -->" + subject + "<xmp:Rating>3</xmp:Rating>",
         true,
         {"a", "b"}},
        {"an array twice", subject + "<xmp:Rating>3</xmp:Rating>" + subject, true, {"a", "b"}},
        {"two ratings", "<xmp:Rating>3</xmp:Rating><xmp:Rating>4</xmp:Rating>", false, {}},
        {"two bags", subject + "<dc:subject><rdf:Bag><rdf:li>c</rdf:li></rdf:Bag></dc:subject>", false, {}},
        {"cut short", "<xmp:Rating>3</xmp:Rating><xmp:Rating>3</xmp:Ra", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TXmpPacket> read = TXmpPacket::Parse(packet(c.body));
        ASSERT_EQ(read.has_value(), c.read);
        if (!read) continue;
        EXPECT_EQ(read->Rating(), 3);
        EXPECT_EQ(read->Items(TXmpPacket::kDublinCore, "subject"), c.keywords);
    }
    EXPECT_FALSE(WithoutRepeatedProperties(packet("<xmp:Rating>3</xmp:Rating>")).has_value())
        << "nothing to drop";
}

// A camera file whose packet repeats its EXIF properties takes a caption: exiftool reads it, and
// the repeated properties are there once.
TEST_F(Marks, ACameraFileWhosePacketRepeatsItsPropertiesTakesACaption) {
    const std::string original = TARVELO_SOURCE_DIR "/../shared/corpus/cameras/Sony_DSC-P12.jpg";
    if (access(original.c_str(), F_OK) != 0) GTEST_SKIP() << "no corpus";
    const std::string file = dir.File("sony.jpg");
    test::WriteFile(file, test::ReadFile(original));
    TMarksEdit edit;
    edit.setRating = true;
    edit.rating = 4;
    ASSERT_TRUE(TakeCaptionAssignment("Title", "京都", edit.captions));
    const TMarksBefore before = WriteMarks(file, edit);
    EXPECT_EQ(Exiftool("XMP-dc:Title", file), "京都");
    EXPECT_EQ(Exiftool("IPTC:ObjectName", file), "京都");
    EXPECT_EQ(Exiftool("XMP-xmp:Rating", file), "4");
    EXPECT_EQ(Exiftool("XMP-exif:Make", file), "SONY");
    RestoreMarks(before);
    EXPECT_EQ(test::ReadFile(file), test::ReadFile(original));
}

}  // namespace
}  // namespace tarvelo
