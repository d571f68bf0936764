// Files written by third-party writers: ImageMagick makes the picture, exiftool writes the tags
// in either byte order, and the engine must find exactly the entries exiftool reports.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "exif/ExifInfo.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

// Checks the engine's reading against an independent reader. Each run makes a 64 x 48 JPEG, has
// exiftool tag it in the byte order given as the parameter, then reads the file twice: through
// exiftool's listing and through TExifInfo. Both readings are reduced to sets of (group, tag)
// pairs under exiftool's group names, so one comparison finds missing, extra and misplaced entries
// alike. The picture must be made and tagged before either reading, and a machine without the two
// programs skips the test.
class ThirdPartyFiles : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (!test::HaveProgram("convert") || !test::HaveProgram("exiftool"))
            GTEST_SKIP() << "ImageMagick and exiftool are needed (scripts/deps.sh installs them)";
    }
    test::TempDir dir;
};

// (group, tag) pairs as exiftool lists them; the engine's kinds map onto its groups.
std::set<std::pair<std::string, int>> ExiftoolTags(const std::string& file) {
    // -a and -u keep exiftool from hiding repeated and unknown tags, which the engine lists too;
    // -G1 names the exact directory and -H prints the tag number that is parsed below.
    const test::RunResult r = test::Run({"exiftool", "-s", "-a", "-u", "-G1", "-H", "-n", file});
    std::set<std::pair<std::string, int>> tags;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        // "[IFD0]          0x010f Make   : Canon"
        if (line.size() < 2 || line[0] != '[') continue;
        // Without a ']' the position is npos, and npos + 1 wraps to 0: the whole line is read, its
        // first word starts with '[' and the "0x" test drops it.
        const size_t close = line.find(']');
        std::istringstream rest(line.substr(close + 1));
        std::string hex;
        rest >> hex;
        if (hex.rfind("0x", 0) != 0) continue;
        const std::string group = line.substr(1, close - 1);
        if (group == "IFD0" || group == "ExifIFD" || group == "GPS" || group == "InteropIFD" ||
            group == "IFD1")
            tags.emplace(group, std::stoi(hex, nullptr, 16));
    }
    return tags;
}

std::set<std::pair<std::string, int>> EngineTags(const TExifInfo& info) {
    static const char* main[] = {"IFD0", "ExifIFD", "GPS", "InteropIFD"};
    static const char* thumb[] = {"IFD1", "ExifIFD", "GPS", "InteropIFD"};
    std::set<std::pair<std::string, int>> tags;
    for (int pass = 0; pass < 2; ++pass) {
        const TEntryItems& items = pass == 0 ? info.Entrys() : info.ThmEntrys();
        for (int i = 0; i < items.Count(); ++i) {
            const int tag = items[i].Tag();
            if (tag == 0x8769 || tag == 0x8825 || tag == 0xA005) continue;  // exiftool lists no pointers
            // IFDNumber() indexes the name table, so 0 becomes IFD0 in the first pass and IFD1 in
            // the second. The other three names are shared, and equal pairs from both passes merge
            // in the set.
            tags.emplace((pass == 0 ? main : thumb)[items[i].IFDNumber()], tag);
        }
    }
    return tags;
}

TEST_P(ThirdPartyFiles, EntriesMatchExiftool) {
    const std::string order = GetParam();
    const std::string file = dir.File("picture.jpg");
    ASSERT_EQ(test::Run({"convert", "-size", "64x48", "gradient:red-blue", file}).status, 0);
    const test::RunResult w = test::Run({"exiftool",
                                         "-q",
                                         "-overwrite_original",
                                         "-ExifByteOrder=" + order,
                                         "-Make=Tarvelo Test",
                                         "-Model=Model 1",
                                         "-Artist=Someone",
                                         "-DateTimeOriginal=2013:05:01 12:30:45",
                                         "-ExposureTime=1/250",
                                         "-FNumber=2.8",
                                         "-ISO=200",
                                         "-Flash=1",
                                         "-FocalLength=50",
                                         "-UserComment=hello",
                                         "-GPSLatitude=35.6585833",
                                         "-GPSLatitudeRef=N",
                                         "-GPSLongitude=139.7454333",
                                         "-GPSLongitudeRef=E",
                                         "-InteropIndex=R98",
                                         "-IFD1:XResolution=72",
                                         "-IFD1:YResolution=72",
                                         "-IFD1:ResolutionUnit=2",
                                         file});
    ASSERT_EQ(w.status, 0) << w.err;
    TExifInfo info;
    info.SetImageFileName(file);
    EXPECT_EQ(info.ByteOrder(), order == "Big-endian" ? kBigEndian : kLittleEndian);
    const auto theirs = ExiftoolTags(file);
    // Two empty sets would compare equal, so a listing that failed to parse must not pass. The
    // command above sets 18 tags.
    EXPECT_GE(theirs.size(), 15u);
    EXPECT_EQ(EngineTags(info), theirs);
    EXPECT_EQ(info.Entrys()[info.Entrys().IndexOfTag(0x010F, eiTIFF)].GetStringData(), u"Tarvelo Test");
    EXPECT_EQ(info.JpegWidth(), 64);
    EXPECT_EQ(info.JpegHeight(), 48);
}

// Test names may hold only letters, digits and underscores, so the hyphen has to go: the first
// three letters give "Lit" and "Big".
INSTANTIATE_TEST_SUITE_P(Exiftool, ThirdPartyFiles, ::testing::Values("Little-endian", "Big-endian"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

}  // namespace
}  // namespace tarvelo
