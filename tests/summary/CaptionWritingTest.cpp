// Captions written where editors read them: a JPEG's XMP packet and its IPTC IIM in step (UTF-8,
// the digest current), every other file's sidecar; read back by exiftool; put back whole by the
// undo. Keywords added and removed touch no other; the edit's text form (the operations' records
// and the templates) reads back as written; variables, templates and codes fill the texts. The
// files are made at test time by ImageMagick and exiftool.
#include <gtest/gtest.h>

#include <cstdlib>

#include "exif/XmpSegment.h"
#include "graphics/JpegSegments.h"
#include "rtl/FileSystem.h"
#include "summary/CaptionTemplates.h"
#include "summary/Marks.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

class CaptionWriting : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::HaveProgram("exiftool") || !test::HaveProgram("convert"))
            GTEST_SKIP() << "exiftool or ImageMagick missing";
    }
    std::string Picture(const std::string& name, const std::vector<std::string>& tags = {}) {
        const std::string path = dir.File(name);
        EXPECT_EQ(test::Run({"convert", "-size", "64x48", "gradient:red-blue", path}).status, 0);
        std::vector<std::string> argv = {"exiftool",
                                         "-q",
                                         "-overwrite_original",
                                         "-Make=Camera",
                                         "-Model=Model X",
                                         "-DateTimeOriginal=2024:01:02 03:04:05"};
        argv.insert(argv.end(), tags.begin(), tags.end());
        argv.push_back(path);
        EXPECT_EQ(test::Run(argv).status, 0);
        return path;
    }
    // What exiftool reads of a tag (its value as it is, new lines included), a list's items joined
    // by "; ".
    static std::string Exiftool(const std::string& tag, const std::string& file) {
        return test::Run({"exiftool", "-b", "-sep", "; ", "-" + tag, file}).out;
    }
    // The EXIF segment's bytes and everything from the scan on: what a caption leaves alone.
    static test::Bytes ExifAndScan(const test::Bytes& jpeg) {
        test::Bytes out;
        const TJpegWalk walk = WalkJpegSegments(jpeg);
        for (const TJpegSegment& s : walk.segments)
            if (s.code == 0xE1 && std::equal(jpeg.begin() + s.Body(), jpeg.begin() + s.Body() + 4, "Exif"))
                out.insert(out.end(), jpeg.begin() + s.at, jpeg.begin() + s.End());
        out.insert(out.end(), jpeg.begin() + walk.scanAt, jpeg.end());
        return out;
    }
    static TMarksEdit Edit(const std::vector<std::pair<std::string, std::string>>& assignments) {
        TMarksEdit edit;
        for (const auto& [name, value] : assignments)
            EXPECT_TRUE(TakeCaptionAssignment(name, value, edit.captions));
        return edit;
    }
    test::TempDir dir;
};

TEST_F(CaptionWriting, AJpegGetsItsXmpAndIimInStepAndTheUndoPutsItBackWhole) {
    const std::string file = Picture("a.jpg");
    const test::Bytes original = test::ReadFile(file);
    const TMarksEdit edit = Edit({{"Title", "京都タワー"},
                                  {"Caption", "夜の京都\n二行目"},
                                  {"Keywords+", "night, tower"},
                                  {"Keywords+", "Places|Japan|Kyoto"},
                                  {"Creator", "山田 花子"},
                                  {"Rights", "© 2026 Hanako"},
                                  {"City", "京都"},
                                  {"Country", "日本"},
                                  {"Headline", "Kyoto at night"},
                                  {"Location", "東山"}});
    const TMarksBefore before = WriteMarks(file, edit);
    const std::string digest = Exiftool("IPTCDigest", file);
    EXPECT_EQ(digest.size(), 32u);
    const struct {
        const char* tag;
        std::string value;
    } expected[] = {
        {"IPTC:ObjectName", "京都タワー"},
        {"XMP-dc:Title", "京都タワー"},
        {"IPTC:Caption-Abstract", "夜の京都\n二行目"},
        {"XMP-dc:Description", "夜の京都\n二行目"},
        {"IPTC:Keywords", "night; tower; Kyoto"},
        {"XMP-dc:Subject", "night; tower; Kyoto"},
        {"XMP-lr:HierarchicalSubject", "Places|Japan|Kyoto"},
        {"IPTC:By-line", "山田 花子"},
        {"XMP-dc:Creator", "山田 花子"},
        {"IPTC:CopyrightNotice", "© 2026 Hanako"},
        {"XMP-dc:Rights", "© 2026 Hanako"},
        {"IPTC:City", "京都"},
        {"XMP-photoshop:City", "京都"},
        {"IPTC:Country-PrimaryLocationName", "日本"},
        {"XMP-photoshop:Country", "日本"},
        {"IPTC:Headline", "Kyoto at night"},
        {"IPTC:Sub-location", "東山"},
        {"XMP-iptcCore:Location", "東山"},
        {"IPTC:CodedCharacterSet", "\x1b%G"},
        {"MWG:Keywords", "night; tower; Kyoto"},
        {"MWG:Description", "夜の京都\n二行目"},
        {"CurrentIPTCDigest", digest},  // the digest is the IIM's
    };
    for (const auto& e : expected) EXPECT_EQ(Exiftool(e.tag, file), e.value) << e.tag;
    EXPECT_EQ(ExifAndScan(test::ReadFile(file)), ExifAndScan(original));
    // Our own reading agrees.
    const TCaptions read = ReadCaptions(file, nullptr);
    EXPECT_EQ(read.title, "京都タワー");
    EXPECT_EQ(read.keywords, (std::vector<std::string>{"night", "tower", "Kyoto"}));
    EXPECT_EQ(read.location, "東山");
    RestoreMarks(before);
    EXPECT_EQ(test::ReadFile(file), original);
}

TEST_F(CaptionWriting, AKeywordAddedOrRemovedTouchesNoOtherAndShiftJisTextsStayReadable) {
    // IIM in Shift-JIS, as Windows' tools wrote it, without a character-set record (exiftool
    // cannot write one): its Photoshop segment made here.
    const std::string file = Picture("sjis.jpg");
    const auto dataset = [](int number, const std::string& data) {
        return test::Bytes{0x1C, 2, uint8_t(number), 0, uint8_t(data.size())} + test::FromString(data);
    };
    const test::Bytes iim = dataset(25, "\x8D\x67\x97\x74") + dataset(25, "old") + dataset(25, "\x8E\x9B") +
                            dataset(120, "\x90\xB4\x90\x85\x8E\x9B\x82\xCC\x8D\x67\x97\x74");
    test::Bytes block =
        test::FromString("8BIM") + test::Bytes{0x04, 0x04, 0, 0, 0, 0, 0, uint8_t(iim.size())} + iim;
    if (iim.size() & 1) block.push_back(0);
    const test::Bytes plain = test::ReadFile(file);
    test::WriteFile(file, WithPhotoshopBlock(plain, block));
    ASSERT_EQ(Exiftool("IPTC:CodedCharacterSet", file), "");
    ASSERT_NE(Exiftool("IPTC:Caption-Abstract", file), "清水寺の紅葉");  // exiftool reads it as Latin-1
    const TMarksBefore before = WriteMarks(file, Edit({{"Keywords+", "秋"}, {"Keywords-", "old"}}));
    EXPECT_EQ(Exiftool("IPTC:Keywords", file), "紅葉; 寺; 秋");
    EXPECT_EQ(Exiftool("XMP-dc:Subject", file), "紅葉; 寺; 秋");
    EXPECT_EQ(Exiftool("IPTC:Caption-Abstract", file), "清水寺の紅葉");
    EXPECT_EQ(Exiftool("MWG:Keywords", file), "紅葉; 寺; 秋");
    // Added twice, nothing changes; removed, only it goes.
    WriteMarks(file, Edit({{"Keywords+", "秋"}}));
    EXPECT_EQ(Exiftool("IPTC:Keywords", file), "紅葉; 寺; 秋");
    WriteMarks(file, Edit({{"Keywords-", "紅葉"}}));
    EXPECT_EQ(Exiftool("XMP-dc:Subject", file), "寺; 秋");
    EXPECT_EQ(Exiftool("IPTC:Keywords", file), "寺; 秋");
    (void)before;
}

TEST_F(CaptionWriting, EveryOtherFileGetsItsSidecarAndItselfIsLeftAlone) {
    const std::string file = Picture("a.png");
    const test::Bytes original = test::ReadFile(file);
    const TMarksBefore before = WriteMarks(file, Edit({{"Title", "Harbour"}, {"Keywords", "sea, boats"}}));
    EXPECT_EQ(before.target, file + ".xmp");
    EXPECT_EQ(Exiftool("XMP-dc:Title", file + ".xmp"), "Harbour");
    EXPECT_EQ(Exiftool("XMP-dc:Subject", file + ".xmp"), "sea; boats");
    EXPECT_EQ(test::ReadFile(file), original);
    EXPECT_EQ(ReadCaptions(file, nullptr).keywords, (std::vector<std::string>{"sea", "boats"}));
    RestoreMarks(before);
    EXPECT_FALSE(FileExists(file + ".xmp"));
}

// The edit a step keeps for finishing its undo after a kill: written as an edit of its own, it
// gives the captions back as they read before, in a JPEG (XMP and IIM) and in a sidecar.
TEST_F(CaptionWriting, TheBackEditWrittenAsAnEditPutsTheCaptionsAsTheyRead) {
    const std::string jpeg =
        Picture("a.jpg", {"-XMP-dc:Title=Old title", "-IPTC:ObjectName=Old title", "-XMP-dc:Subject=a",
                          "-XMP-dc:Subject=b", "-IPTC:Keywords=a", "-IPTC:Keywords=b",
                          "-XMP-lr:HierarchicalSubject=Places|Japan|b"});
    const std::string png = Picture("b.png");
    WriteMarks(png, Edit({{"City", "Nara"}, {"Keywords", "deer"}}));
    const TMarksEdit edit = Edit(
        {{"Title", "New"}, {"Caption", "added"}, {"Keywords+", "c, Places|Japan|Kyoto"}, {"Keywords-", "a"}});
    for (const std::string& file : {jpeg, png}) {
        SCOPED_TRACE(file);
        const TCaptions was = ReadCaptions(file, nullptr);
        const TMarksBefore before = WriteMarks(file, edit);
        ASSERT_EQ(ReadCaptions(file, nullptr).title, "New");
        EXPECT_EQ(before.captionsBack.set.at(TCaptionField::Description), "") << "none before: cleared";
        TMarksEdit back;
        back.captions = before.captionsBack;
        WriteMarks(file, back);
        const TCaptions now = ReadCaptions(file, nullptr);
        EXPECT_EQ(now.title, was.title);
        EXPECT_EQ(now.description, was.description);
        EXPECT_EQ(now.city, was.city);
        EXPECT_EQ(now.keywords, was.keywords);
        EXPECT_EQ(now.hierarchical, was.hierarchical);
    }
    EXPECT_EQ(Exiftool("IPTC:Keywords", jpeg), "a; b");
    EXPECT_EQ(Exiftool("IPTC:Caption-Abstract", jpeg), "");
}

TEST_F(CaptionWriting, VariablesAreFilledFromEachPicturesOwnMetadata) {
    const std::string a = Picture("a.jpg", {"-IPTC:City=Nara", "-XMP-dc:Subject=deer"});
    const std::string b = Picture("b.jpg", {"-Model=Other", "-DateTimeOriginal=2025:12:31 23:59:00"});
    const TMarksEdit edit = Edit({{"Title", "{City} {DateTimeOriginal:%Y-%m-%d} {Model}"},
                                  {"Caption", "{FileName}: {{not}} {Unknown}"}});
    WriteMarks(a, edit);
    WriteMarks(b, edit);
    EXPECT_EQ(Exiftool("XMP-dc:Title", a), "Nara 2024-01-02 Model X");
    EXPECT_EQ(Exiftool("IPTC:ObjectName", b), " 2025-12-31 Other");
    EXPECT_EQ(Exiftool("IPTC:Caption-Abstract", a), "a.jpg: {not} ");
    EXPECT_EQ(Exiftool("XMP-dc:Subject", a), "deer");  // untouched
}

TEST(CaptionEdits, KeywordsChangeOnlyWhatTheEditNames) {
    using TList = std::vector<std::string>;
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> assignments;
        TList keywords, hierarchical;
        TList keywordsAfter, hierarchicalAfter;
    } cases[] = {
        {"added once", {{"Keywords+", "b, a"}}, {"a"}, {}, {"a", "b"}, {}},
        {"removed alone", {{"Keywords-", "a"}}, {"a", "b"}, {}, {"b"}, {}},
        {"a path adds its leaf",
         {{"Keywords+", "Places|Japan|Kyoto"}},
         {"x"},
         {},
         {"x", "Kyoto"},
         {"Places|Japan|Kyoto"}},
        {"a path removed takes its leaf",
         {{"Keywords-", "Places|Japan|Kyoto"}},
         {"Kyoto", "x"},
         {"Places|Japan|Kyoto"},
         {"x"},
         {}},
        {"a leaf another path ends in stays",
         {{"Keywords-", "A|Kyoto"}},
         {"Kyoto"},
         {"A|Kyoto", "B|Kyoto"},
         {"Kyoto"},
         {"B|Kyoto"}},
        {"a plain keyword takes its paths",
         {{"Keywords-", "Kyoto"}},
         {"Kyoto", "y"},
         {"A|Kyoto", "C|D"},
         {"y"},
         {"C|D"}},
        {"replaced whole", {{"Keywords", "p、q, p"}}, {"a"}, {"A|a"}, {"p", "q"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TCaptionsEdit edit;
        for (const auto& [name, value] : c.assignments) ASSERT_TRUE(TakeCaptionAssignment(name, value, edit));
        TList keywords = c.keywords, hierarchical = c.hierarchical;
        ApplyKeywords(edit, keywords, hierarchical);
        EXPECT_EQ(keywords, c.keywordsAfter);
        EXPECT_EQ(hierarchical, c.hierarchicalAfter);
    }
    TCaptionsEdit edit;
    EXPECT_FALSE(TakeCaptionAssignment("Artist", "x", edit));  // an EXIF property's name
}

// The keywords as the panel shows them: a hierarchical keyword by its path; a path changed to its
// leaf in the field keeps the leaf.
TEST(CaptionEdits, KeywordsAreShownByTheirPaths) {
    using TList = std::vector<std::string>;
    const struct {
        const char* what;
        TList keywords, hierarchical, shown;
    } cases[] = {
        {"plain", {"a", "b"}, {}, {"a", "b"}},
        {"a leaf by its path", {"x", "Kyoto"}, {"Places|Japan|Kyoto"}, {"x", "Places|Japan|Kyoto"}},
        {"a leaf two paths end in", {"Kyoto"}, {"A|Kyoto", "B|Kyoto"}, {"A|Kyoto", "B|Kyoto"}},
        {"a path without its leaf", {"x"}, {"A|y"}, {"x", "A|y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TCaptions captions;
        captions.keywords = c.keywords;
        captions.hierarchical = c.hierarchical;
        EXPECT_EQ(ShownKeywords(captions), c.shown);
    }
    // "Places|Japan|Kyoto" changed to "Kyoto" in the field: the path goes, the leaf stays.
    TCaptionsEdit edit;
    edit.add = {"Kyoto"};
    edit.remove = {"Places|Japan|Kyoto"};
    TList keywords = {"Kyoto"}, hierarchical = {"Places|Japan|Kyoto"};
    ApplyKeywords(edit, keywords, hierarchical);
    EXPECT_EQ(keywords, TList{"Kyoto"});
    EXPECT_TRUE(hierarchical.empty());
}

TEST(CaptionEdits, TheTextFormReadsBackAsWritten) {
    TMarksEdit edit;
    edit.setRating = true;
    edit.rating = 3;
    ASSERT_TRUE(TakeCaptionAssignment("Caption", "two\nlines \\ and = signs", edit.captions));
    ASSERT_TRUE(TakeCaptionAssignment("Title", "", edit.captions));
    ASSERT_TRUE(TakeCaptionAssignment("Keywords+", "a, b", edit.captions));
    ASSERT_TRUE(TakeCaptionAssignment("Keywords-", "c", edit.captions));
    const TMarksEdit back = MarksEditFromText(MarksEditText(edit));
    EXPECT_EQ(back.captions, edit.captions);
    EXPECT_EQ(back.rating, 3);
    EXPECT_EQ(back.captions.set.at(TCaptionField::Description), "two\nlines \\ and = signs");
    EXPECT_EQ(back.captions.add, (std::vector<std::string>{"a", "b"}));
}

TEST(CaptionTemplates, TemplatesAndCodesAreKeptInTheirFiles) {
    test::TempDir dir;
    TCaptionTemplate kyoto{"京都 shoot", {}};
    TakeCaptionAssignment("Title", "{City} {DateTimeOriginal:%Y-%m-%d}", kyoto.edit);
    TakeCaptionAssignment("Keywords+", "Kyoto", kyoto.edit);
    TCaptionTemplate plain{"Plain", {}};
    TakeCaptionAssignment("Rights", "© me\nall rights", plain.edit);
    const std::string file = dir.File("config/tarvelo/caption-templates");
    WriteCaptionTemplates(file, {kyoto, plain});
    EXPECT_EQ(ReadCaptionTemplates(file), (std::vector<TCaptionTemplate>{kyoto, plain}));
    EXPECT_TRUE(ReadCaptionTemplates(dir.File("none")).empty());

    test::WriteFile(dir.File("codes.txt"),
                    test::FromString("kt\tKyoto Tower\n#ky\t京都\nbad line\n\tno code\r\n"));
    const std::map<std::string, std::string> codes = ReadReplacementCodes(dir.File("codes.txt"));
    EXPECT_EQ(codes.size(), 2u);
    const struct {
        const char* text;
        const char* replaced;
    } cases[] = {
        {"#kt at night", "Kyoto Tower at night"},
        {"in #ky.", "in 京都."},
        {"#kt", "Kyoto Tower"},
        {"a#kt stays", "a#kt stays"},
        {"#ktx stays", "#ktx stays"},
        {"#unknown", "#unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceCodes(c.text, codes), c.replaced) << c.text;
    // As it is typed: the character after the code replaces it, the cursor moves with it.
    size_t cursor = 4;
    EXPECT_EQ(ReplaceCodeBefore("#kt tail", cursor, codes), "Kyoto Tower tail");
    EXPECT_EQ(cursor, 12u);
    cursor = 3;
    EXPECT_EQ(ReplaceCodeBefore("#kt", cursor, codes), "#kt");  // no character after it yet
}

TEST(CaptionTemplates, VariablesTakeTheirValuesByName) {
    TVariableSource source;
    source.fileName = "/shoot/IMG_0042.JPG";
    source.tags = {{"IFD0", "Model", "EOS R5"}, {"ExifIFD", "DateTimeOriginal", "2026:05:01 14:03:09"}};
    source.captions.city = "Kyoto";
    source.facts.lens = "RF24-105mm F4 L IS USM";
    const struct {
        const char* text;
        const char* filled;
    } cases[] = {
        {"{Model}", "EOS R5"},
        {"{Lens}", "RF24-105mm F4 L IS USM"},
        {"{City}, {FileName} {FileStem}", "Kyoto, IMG_0042.JPG IMG_0042"},
        {"{DateTimeOriginal:%Y-%m-%d %H:%M}", "2026-05-01 14:03"},
        {"{DateTimeOriginal:%A %d %B}", "Friday 01 May"},
        {"{Nothing}|{Model:%Y}", "|EOS R5"},
        {"{{Model}} { not a name } {", "{Model} { not a name } {"},
    };
    for (const auto& c : cases) EXPECT_EQ(FillVariables(c.text, source), c.filled) << c.text;
}

}  // namespace
}  // namespace tarvelo
