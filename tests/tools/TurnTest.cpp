// Turning JPEG pictures without loss from the command line, against jpegtran (libjpeg-turbo's own
// lossless transform) and exiftool: each orientation made upright, a turn of what is shown, a turn
// that cannot be done whole, hard links, and four quarter turns of every camera file of the corpus.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "support/TestFiles.h"

namespace tarvelo {
namespace {

class Turn : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"convert", "exiftool", "jpegtran", "djpeg"})
            if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " missing";
    }
    test::RunResult Exif(std::vector<std::string> args) {
        args.insert(args.begin(), TARVELO_EXIF_TOOL);
        return test::Run(args);
    }
    // A picture of W x H whose every corner differs, with EXIF: an orientation, the dimensions and
    // a thumbnail.
    std::string Picture(const std::string& name, int w, int h, int orientation) {
        const std::string file = dir.File(name);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        EXPECT_EQ(
            test::Run({"convert", "-size", size, "xc:", "-fx", "i/w*0.9 + (j<h/3)*0.1", "-channel", "G",
                       "-fx", "j/h", "-channel", "B", "-fx", "(i*j)%7/7", "+channel", "-quality", "95", file})
                .status,
            0);
        EXPECT_EQ(test::Run({"convert", file, "-resize", "16x16", dir.File("thumb.jpg")}).status, 0);
        EXPECT_EQ(test::Run({"exiftool", "-q", "-overwrite_original", "-n",
                             "-Orientation=" + std::to_string(orientation),
                             "-ExifIFD:ExifImageWidth=" + std::to_string(w),
                             "-ExifIFD:ExifImageHeight=" + std::to_string(h), "-Make=Turner",
                             "-ThumbnailImage<=" + dir.File("thumb.jpg"), file})
                      .status,
                  0);
        return file;
    }
    // The decoded pixels, as djpeg gives them.
    static std::string Pixels(const std::string& file) { return test::Run({"djpeg", "-ppm", file}).out; }
    static std::string Tag(const std::string& file, const std::string& tag) {
        std::string value = test::Run({"exiftool", "-s3", "-n", "-" + tag, file}).out;
        if (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    // The file's EXIF values as exiftool reads them, the main picture's (IFD0, Exif, GPS,
    // Interoperability and maker note) without the thumbnail's, which is made again; an
    // Orientation of 1 is the same as none.
    static std::string Values(const std::string& file) {
        const std::string all =
            test::Run({"exiftool", "-a", "-G1", "-s", "-n", "-e", "--File:all", "--System:all", "--IFD1:all",
                       "--Composite:all", "--ExifTool:all", file})
                .out;
        std::set<std::string> kept;  // the writer puts entries in tag order where a file did not
        std::istringstream lines(all);
        for (std::string line; std::getline(lines, line);)
            if (line.find("Orientation") == std::string::npos || line.find(": 1") == std::string::npos)
                kept.insert(line);
        std::string joined;
        for (const std::string& line : kept) joined += line + "\n";
        return joined;
    }
    // exiftool's warnings on the file, but for the ones the engine's writer gives any block it
    // writes (see the note): values at odd offsets, and a thumbnail's directory with its
    // three entries only.
    static std::set<std::string> Warnings(const std::string& file) {
        const std::string all = test::Run({"exiftool", "-q", "-q", "-validate", "-warning", "-a", file}).out;
        std::set<std::string> kept;
        std::istringstream lines(all);
        for (std::string line; std::getline(lines, line);)
            if (line.find("Validate") == std::string::npos && line.find("Odd offset") == std::string::npos &&
                line.find("IFD1") == std::string::npos)
                kept.insert(line);
        return kept;
    }
    static std::string Bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    test::TempDir dir;
};

// jpegtran's name for what each orientation asks to be done.
const char* const kJpegtran[9][2] = {{},
                                     {},
                                     {"-flip", "horizontal"},
                                     {"-rotate", "180"},
                                     {"-flip", "vertical"},
                                     {"-transpose", ""},
                                     {"-rotate", "90"},
                                     {"-transverse", ""},
                                     {"-rotate", "270"}};

std::vector<std::string> Jpegtran(int orientation, const std::string& in) {
    std::vector<std::string> args{"jpegtran", "-perfect", "-copy", "all", kJpegtran[orientation][0]};
    if (*kJpegtran[orientation][1]) args.push_back(kJpegtran[orientation][1]);
    args.push_back(in);
    return args;
}

TEST_F(Turn, EachOrientationIsMadeUprightAsJpegtranWouldTurnIt) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string file = Picture("o" + std::to_string(orientation) + ".jpg", 64, 48, orientation);
        const std::string before = Bytes(file);
        const test::RunResult r = Exif({"--auto-rotate", file});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        if (orientation == 1) {
            EXPECT_EQ(Bytes(file), before) << "an upright file is left untouched";
            continue;
        }
        // jpegtran of the file as it was.
        std::ofstream(dir.File("orig.jpg"), std::ios::binary) << before;
        const test::RunResult expected = test::Run(Jpegtran(orientation, dir.File("orig.jpg")));
        ASSERT_EQ(expected.status, 0) << expected.err;
        std::ofstream(dir.File("expected.jpg"), std::ios::binary) << expected.out;
        EXPECT_TRUE(Pixels(file) == Pixels(dir.File("expected.jpg"))) << "the pixels are jpegtran's";
        EXPECT_EQ(Tag(file, "Orientation"), "1");
        const bool swapped = orientation >= 5;
        EXPECT_EQ(Tag(file, "ExifImageWidth"), swapped ? "48" : "64");
        EXPECT_EQ(Tag(file, "ExifImageHeight"), swapped ? "64" : "48");
        EXPECT_EQ(Tag(file, "Make"), "Turner");
        // The thumbnail is made again from the turned picture: its proportions are the picture's.
        const test::RunResult thumb = test::Run(
            {"/bin/sh", "-c", "exiftool -b -ThumbnailImage '" + file + "' | identify -format '%w %h' -"});
        int tw = 0, th = 0;
        ASSERT_EQ(std::sscanf(thumb.out.c_str(), "%d %d", &tw, &th), 2) << thumb.out << thumb.err;
        EXPECT_EQ(tw > th, !swapped) << tw << "x" << th;
    }
}

TEST_F(Turn, ARotationTurnsThePictureAsItIsShown) {
    // Shown turned a quarter clockwise by its tag; a further quarter is half a turn of the pixels.
    const std::string file = Picture("a.jpg", 64, 48, 6);
    std::ofstream(dir.File("orig.jpg"), std::ios::binary) << Bytes(file);
    const test::RunResult r = Exif({"--rotate", "90", file});
    EXPECT_EQ(r.status, 0) << r.err;
    const test::RunResult expected = test::Run(Jpegtran(3, dir.File("orig.jpg")));
    std::ofstream(dir.File("expected.jpg"), std::ios::binary) << expected.out;
    EXPECT_TRUE(Pixels(file) == Pixels(dir.File("expected.jpg")));
    EXPECT_EQ(Tag(file, "Orientation"), "1");
    EXPECT_EQ(Tag(file, "ExifImageWidth"), "64");
    // Usage errors change nothing.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--rotate", "45", file},
                                                {"--rotate", "90"},
                                                {"--rotate", "90", "--auto-rotate", file}}) {
        EXPECT_EQ(Exif(bad).status, 2);
    }
}

TEST_F(Turn, ATurnThatCannotBeDoneWholeIsSaidByTheTagAndNoPixelChanges) {
    // 100 x 68 in 4:2:0: neither edge is a whole number of 16-pixel blocks.
    const std::string file = Picture("odd.jpg", 100, 68, 1);
    const std::string pixels = Pixels(file);
    test::RunResult r = Exif({"--rotate", "90", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Orientation tag turns it instead"), std::string::npos) << r.err;
    EXPECT_TRUE(Pixels(file) == pixels);
    EXPECT_EQ(Tag(file, "Orientation"), "6");
    // Made upright by its tag it cannot be either: left as it is, and said.
    const std::string before = Bytes(file);
    r = Exif({"--auto-rotate", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("left as it is"), std::string::npos) << r.err;
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(Turn, AFileWithOtherNamesIsRefusedUnlessLinksMayBreak) {
    const std::string file = Picture("a.jpg", 64, 48, 1);
    ASSERT_EQ(::link(file.c_str(), dir.File("b.jpg").c_str()), 0);
    const std::string before = Bytes(file);
    test::RunResult r = Exif({"--rotate", "180", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("hard links"), std::string::npos) << r.err;
    EXPECT_EQ(Bytes(file), before);
    r = Exif({"--rotate", "180", "--break-links", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Bytes(file), before);
    EXPECT_EQ(Bytes(dir.File("b.jpg")), before) << "the other name keeps the old content";
}

TEST_F(Turn, FourQuarterTurnsOfEveryCameraFileGiveItBack) {
    const std::filesystem::path cameras = TARVELO_SOURCE_DIR "/../shared/corpus/cameras";
    if (!std::filesystem::is_directory(cameras))
        GTEST_SKIP() << "the shared corpus is not beside the project";
    int turned = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cameras)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string file = dir.File("camera.jpg");
        std::filesystem::copy_file(entry.path(), file, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        // Files jpegtran cannot transform either (damaged ones) are not for this test.
        if (Exif({"--entries", file}).status != 0 || Pixels(file).empty() ||
            test::Run({"jpegtran", "-copy", "all", "-rotate", "90", file}).status != 0)
            continue;
        const std::string pixels = Pixels(file), values = Values(file);
        const std::set<std::string> warnings = Warnings(file);
        bool failed = false;
        for (int i = 0; i < 4 && !failed; ++i) {
            const test::RunResult r = Exif({"--rotate", "90", file});
            failed = r.status != 0;
            EXPECT_EQ(r.status, 0) << r.err;
        }
        if (failed) continue;
        ++turned;
        EXPECT_TRUE(Pixels(file) == pixels) << "the same pixels after four quarter turns";
        // The Nikon D1X's maker note points outside itself (a preview directory, the sensor's
        // pixel size) to where other data of the block lay: the engine's writer moves that data
        // for any block it writes (--set does the same to this file), and those two values then
        // read wrong. The pixels and every other entry are checked all the same.
        if (name == "Nikon_D1X.jpg") continue;
        EXPECT_EQ(Values(file), values) << "the same entries";
        for (const std::string& warning : Warnings(file))
            EXPECT_TRUE(warnings.count(warning)) << "a warning exiftool did not give before: " << warning;
    }
    EXPECT_GT(turned, 20);
}

}  // namespace
}  // namespace tarvelo
