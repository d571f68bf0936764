// The command-line tool as people and scripts use it.
#include <gtest/gtest.h>

#include "support/ExifBuilder.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

using test::Bytes;
using test::Entry;

class Tool : public ::testing::Test {
protected:
    test::RunResult Exif(std::vector<std::string> args) {
        args.insert(args.begin(), TARVELO_EXIF_TOOL);
        return test::Run(args);
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        test::WriteFile(dir.File(name), bytes);
        return dir.File(name);
    }
    test::TempDir dir;
};

TEST_F(Tool, EntriesListsMainThenThumbnail) {
    test::TiffBuilder b(true);
    b.ifd0 = {Entry::Ascii(0x010F, "Canon")};
    b.exif = {Entry::Rational(0x829A, {{1, 250}})};
    b.ifd1 = {Entry::Short(0x0103, {6})};
    const std::string file = Write("a.jpg", test::JpegWithExif(b.Build()));
    const test::RunResult r = Exif({"--entries", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "main eiTIFF 0x010f 2 6\n"
              "main eiTIFF 0x8769 4 1\n"
              "main eiExif 0x829a 5 1\n"
              "thumb eiTIFF 0x0103 3 1\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Tool, SeveralFilesAreHeadedAndAFailureStillPrintsWhatWasRead) {
    test::TiffBuilder good;
    good.ifd0 = {Entry::Short(0x0112, {1})};
    test::TiffBuilder bad;
    bad.ifd0 = {Entry::Short(0x0112, {1}), Entry::Field(0x0110, 2, 0xFFFFFF, 8)};
    const std::string a = Write("a.jpg", test::JpegWithExif(good.Build()));
    const std::string b = Write("b.jpg", test::JpegWithExif(bad.Build()));
    const test::RunResult r = Exif({"--entries", a, b});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "== " + a + "\nmain eiTIFF 0x0112 3 1\n== " + b +
                         "\nmain eiTIFF 0x0112 3 1\nmain eiTIFF 0x0110 2 16777215\n");
    EXPECT_NE(r.err.find("TExifInfo: 不正なストリーム"), std::string::npos) << r.err;
}

TEST_F(Tool, UsageErrorsAndMissingFiles) {
    EXPECT_EQ(Exif({}).status, 2);
    EXPECT_EQ(Exif({"--entries"}).status, 2);
    EXPECT_EQ(Exif({"--bogus", "x"}).status, 2);
    const test::RunResult help = Exif({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--entries"), std::string::npos);
    const test::RunResult missing = Exif({"--entries", dir.File("none.jpg")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("ファイルが見つかりません"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace tarvelo
