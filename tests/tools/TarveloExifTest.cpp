// The command-line tool as people and scripts use it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "support/ExifBuilder.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

using test::Bytes;
using test::Entry;
using namespace std::string_literals;

// Runs the built tool as a separate process and judges it by exit status, output and the files it
// leaves. Each test has its own folder, so the same short names can be used again in the next one.
// Exif hands the tool the environment the tests were started in, so a test that expects Japanese
// texts through it needs a locale that gives Japanese; RowsValuesAndMessagesFollowTheLocale sets
// its own instead.
class Tool : public ::testing::Test {
  protected:
    test::RunResult Exif(std::vector<std::string> args) {
        // The tool's path goes in front of the arguments as the program to run. No shell is
        // involved, so spaces, quotes and Japanese in an argument need no quoting.
        args.insert(args.begin(), TARVELO_EXIF_TOOL);
        return test::Run(args);
    }
    // Gives back the full path, ready to pass to Exif. A file already there is truncated and
    // filled again in place, so its other hard links would see the new bytes too.
    std::string Write(const std::string& name, const Bytes& bytes) {
        test::WriteFile(dir.File(name), bytes);
        return dir.File(name);
    }
    test::TempDir dir;
};

// A line holds the block, the directory, the tag, the TIFF type and the count of values. "Canon"
// counts 6 with its closing NUL. The 0x8769 line is the pointer to the Exif directory: it is not
// among the entries set here, yet it is stored in the first directory and listed like the others.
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

// The encoding has to be chosen for each text, not for the whole file: both kinds stand in one
// block. In code page 932 the byte 0xF6 opens a two-byte character and would swallow the r after
// it, while in the Latin code page it is ö by itself.
TEST_F(Tool, LatinBytesOfAEuropeanCameraAreNotReadAsJapanese) {
    test::TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x013B, "\x8E\x52\x93\x63"),  // 山田 in code page 932
              Entry::Ascii(0x8298, "(C)Hendrik W\xF6rdehoff")};
    const std::string file = Write("a.jpg", test::JpegWithExif(b.Build()));
    const test::RunResult r = Exif({file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("撮影者=山田\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("著作権表示=(C)Hendrik Wördehoff\n"), std::string::npos) << r.out;
}

// The options a text names: "--word" and "-r", not the dashes inside words ("command-line").
std::set<std::string> OptionsIn(const std::string& text) {
    std::set<std::string> options;
    // The cast matters for texts beyond ASCII: isalnum must not be given the negative value such a
    // byte has where char is signed.
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    for (size_t i = 0; i < text.size(); ++i) {
        // A dash counts when it opens a word: at the start of the text, or after a character that
        // is neither a letter, a digit nor a dash.
        if (text[i] != '-' || (i > 0 && word(text[i - 1]))) continue;
        // Points past the one or two dashes. In "[-r|--set NAME]" the dash at 1 gives end 2 and
        // then the option "-r"; the dash at 4 gives end 6, and the letters up to 9 make "--set". A
        // dash with no small letter after it, as in a range or a rule of dashes, is passed over.
        size_t end = i + (i + 1 < text.size() && text[i + 1] == '-' ? 2 : 1);
        if (end >= text.size() || !lower(text[end])) continue;
        while (end < text.size() && (lower(text[end]) || text[end] == '-')) ++end;
        options.insert(text.substr(i, end - i));
        // The loop's own step then passes the character that ended the option. Nothing is lost, as
        // that character is not a dash and so cannot open another one.
        i = end;
    }
    return options;
}

// The two sets are compared whole, so an option that is in the help but not on the page fails the
// test, and so does one that is on the page but not in the help.
TEST_F(Tool, TheManualPageNamesTheOptionsTheHelpNames) {
    const test::RunResult help = Exif({"--help"});
    ASSERT_EQ(help.status, 0);
    std::ifstream page(TARVELO_SOURCE_DIR "/packaging/tarvelo-exif.1");
    ASSERT_TRUE(page.good());
    // The extra parentheses keep this from being read as the declaration of a function.
    std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    // troff writes a dash as "\-".
    for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
    const std::set<std::string> inHelp = OptionsIn(help.out);
    // Guards the comparison below: if neither text gave an option, two empty sets would be equal
    // and the test would pass for nothing.
    EXPECT_TRUE(inHelp.count("--set") && inHelp.count("-r") && inHelp.count("--version")) << help.out;
    EXPECT_EQ(OptionsIn(text), inHelp);
}

TEST_F(Tool, VersionIsTheProjects) {
    const test::RunResult r = Exif({"--version"});
    EXPECT_EQ(r.status, 0);
    // Compared whole, so one more word or line in the output fails too. The version has to be a
    // string literal for the pieces to join.
    EXPECT_EQ(r.out, "tarvelo-exif " TARVELO_VERSION "\n");
}

// Plays the part of bash: loads the completion file, fills in the variables bash would set, calls
// the completion function and prints the candidates it leaves in COMPREPLY.
TEST_F(Tool, BashCompletesOptionsPropertyNamesAndFiles) {
    Write("photo.jpg", test::FromString("x"));
    struct Case {
        std::string words;  // after the program's name; the last is completed
        std::string expected;
    };
    for (const Case& c : {Case{"--se", "--set"}, Case{"--set Art", "Artist="}, Case{"--set Mak", "Make="},
                          Case{dir.File("pho"), dir.File("photo.jpg")}}) {
        SCOPED_TRACE(c.words);
        // The words are put in without quotes, so the shell splits them: "--set Art" makes an
        // array of three with the program's name, and COMP_CWORD becomes 2, the index of the word
        // to complete. The word before it is then at hand, which is how a property name can be
        // told from a file name.
        const std::string script =
            "source '" TARVELO_SOURCE_DIR "/packaging/tarvelo-exif.bash'; COMP_WORDS=('" +
            std::string(TARVELO_EXIF_TOOL) + "' " + c.words +
            "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tarvelo_exif; printf '%s\\n' \"${COMPREPLY[@]}\"";
        const test::RunResult r = test::Run({"/bin/bash", "-c", script});
        EXPECT_EQ(r.status, 0) << r.err;
        // printf writes one candidate to a line, so this also says that there is exactly one.
        // Without a candidate it would print a bare line end, which does not match either.
        EXPECT_EQ(r.out, c.expected + "\n") << r.err;
    }
}

TEST_F(Tool, SeveralFilesAreHeadedAndAFailureStillPrintsWhatWasRead) {
    test::TiffBuilder good;
    good.ifd0 = {Entry::Short(0x0112, {1})};
    test::TiffBuilder bad;
    // The second entry claims 0xFFFFFF characters, nearly 16.8 million, from offset 8 of a block
    // that is far smaller.
    bad.ifd0 = {Entry::Short(0x0112, {1}), Entry::Field(0x0110, 2, 0xFFFFFF, 8)};
    const std::string a = Write("a.jpg", test::JpegWithExif(good.Build()));
    const std::string b = Write("b.jpg", test::JpegWithExif(bad.Build()));
    // The damaged file comes last and two files are given, so each report is headed with its path.
    const test::RunResult r = Exif({"--entries", a, b});
    EXPECT_EQ(r.status, 1);
    // The entry whose values lie past the end is left out; the report still makes the status 1.
    EXPECT_EQ(r.out, "== " + a + "\nmain eiTIFF 0x0112 3 1\n== " + b + "\nmain eiTIFF 0x0112 3 1\n");
    EXPECT_NE(r.err.find("TExifInfo: 不正なストリーム"), std::string::npos) << r.err;
}

// Splits a report into lines without their ends. "a\nb\n" gives two lines, not a third empty one,
// and an empty text gives none, so the size can be compared with the number of rows.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The block several tests share. Its position is given in degrees, minutes and seconds: 35 + 39/60
// + 30.9/3600 is 35.65858333 and 139 + 44/60 + 43.56/3600 is 139.74543333. The quotes in the
// model's name are there for the JSON test, where they have to be escaped.
test::TiffBuilder GpsBlock() {
    test::TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Ascii(0x0110, "Model \"1\"")};
    b.exif = {Entry::Rational(0x829A, {{1, 250}})};
    // References 1 and 3 give the signs: N and E leave both numbers positive.
    b.gps = {Entry::Ascii(1, "N"), Entry::Rational(2, {{35, 1}, {39, 1}, {309, 10}}), Entry::Ascii(3, "E"),
             Entry::Rational(4, {{139, 1}, {44, 1}, {4356, 100}})};
    return b;
}

TEST_F(Tool, SummaryPrintsTheRowsAndTheMapAddress) {
    test::TiffBuilder b = GpsBlock();
    const std::string file = Write("gps.jpg", test::JpegWithExif(b.Build()));
    const test::RunResult r = Exif({file});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // The 29 rows and the map line. A row without a value is still printed, as the empty one at
    // index 2 shows, which is what keeps the indexes below fixed. This has to be an ASSERT: with
    // fewer lines the indexing would run past the end.
    ASSERT_EQ(lines.size(), 30u) << r.out;
    EXPECT_EQ(lines[0], "メーカー=Canon");
    EXPECT_EQ(lines[2], "ソフトウェア=");
    EXPECT_EQ(lines[11], "露出時間(秒)=1/250");
    // The row pads the number to twelve characters, so the shorter latitude gets a blank in front
    // and the longitude none. The map address below has the same number without the blank.
    EXPECT_EQ(lines[27], "緯度= 35.65858333");
    EXPECT_EQ(lines[28], "経度=139.74543333");
    EXPECT_EQ(lines[29], "map=https://maps.google.com/maps?q=35.65858333,139.74543333&hl=ja");
}

// The rows, the engine's value texts and its messages follow the locale's language: Japanese for
// Japanese and for the C locale, English for any other; the map speaks the user's language.
TEST_F(Tool, RowsValuesAndMessagesFollowTheLocale) {
    test::TiffBuilder b = GpsBlock();
    // These two are stored as numbers but shown as words, so they tell whether the values are
    // translated as well as the row names.
    b.exif.push_back(Entry::Short(0x9208 /* LightSource */, {1}));
    b.exif.push_back(Entry::Undefined(0xA300 /* FileSource */, {3}));
    const std::string file = Write("gps.jpg", test::JpegWithExif(b.Build()));
    const std::string missing = dir.File("none.jpg");
    struct Case {
        std::vector<std::string> env;
        bool japanese;
        std::string map;  // the map's language
    };
    // The cases fix which variable wins. LC_ALL goes before LANG, and LANGUAGE before both, except
    // in a C locale, where it is ignored. In a list such as "fr_FR:en" the first language counts:
    // the map gets fr, while the rows, which exist in Japanese and English, come out in English.
    const Case cases[] = {
        {{"LANG=ja_JP.UTF-8"}, true, "ja"},
        {{"LANG=C"}, true, "ja"},
        {{"LANG=C.UTF-8", "LANGUAGE=en"}, true, "ja"},
        {{}, true, "ja"},
        {{"LANG=en_US.UTF-8"}, false, "en"},
        {{"LANG=de_DE.UTF-8"}, false, "de"},
        {{"LANG=ja_JP.UTF-8", "LC_ALL=en_GB.UTF-8"}, false, "en"},
        {{"LANG=en_US.UTF-8", "LANGUAGE=ja:en"}, true, "ja"},
        {{"LANG=ja_JP.UTF-8", "LANGUAGE=fr_FR:en"}, false, "fr"},
    };
    for (const Case& c : cases) {
        std::string said;
        // Names the case in a failure by its variables; the case with none has an empty label.
        for (const std::string& e : c.env) said += e + " ";
        SCOPED_TRACE(said);
        // Rows 1, 12, 20 and 27 (a value named in words each), the latitude and the map line.
        const std::string map = "map=https://maps.google.com/maps?q=35.65858333,139.74543333&hl=" + c.map;
        const std::vector<std::string> expected =
            c.japanese ? std::vector<std::string>{"メーカー=Canon",    "露出時間(秒)=1/250",
                                                  "光源=昼光",         "画像入力機器の種類=デジタルカメラ",
                                                  "緯度= 35.65858333", map}
                       : std::vector<std::string>{"Make=Canon",
                                                  "Exposure Time (s)=1/250",
                                                  "Light Source=Daylight",
                                                  "File Source=Digital Camera",
                                                  "GPS Latitude= 35.65858333",
                                                  map};
        // Only the case's variables: the test's own locale does not leak in.
        std::vector<std::string> tool = {"env", "-i"};
        tool.insert(tool.end(), c.env.begin(), c.env.end());
        tool.push_back(TARVELO_EXIF_TOOL);
        // Copies the common start of the command, so the three runs of a case differ in their last
        // arguments alone.
        auto with = [&tool](std::initializer_list<std::string> more) {
            std::vector<std::string> args = tool;
            args.insert(args.end(), more);
            return test::Run(args);
        };
        const test::RunResult r = with({file});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        // The same 30 lines in either language: the translation changes names and words, not the
        // number or order of rows.
        ASSERT_EQ(lines.size(), 30u) << r.out;
        EXPECT_EQ((std::vector<std::string>{lines[0], lines[11], lines[19], lines[26], lines[27], lines[29]}),
                  expected);
        // The run-time library's message and the engine's, each in the language.
        const test::RunResult summary = with({missing});
        EXPECT_EQ(summary.status, 1);
        // The end of the message is the system's own text for the error and is expected in English
        // in all the cases, also after the Japanese sentence. The English sentence ends with a
        // full stop and a blank, the Japanese one with its own stop and no blank.
        EXPECT_EQ(summary.err, "tarvelo-exif: " + missing + ": " +
                                   (c.japanese ? "ファイル " + missing + " を開けません。"
                                               : "Cannot open file " + missing + ". ") +
                                   "No such file or directory\n");
        // The same missing file through another face: here the engine reports it, with its class
        // name in front and without the system's text.
        const test::RunResult entries = with({"--entries", missing});
        EXPECT_EQ(entries.status, 1);
        EXPECT_EQ(entries.err, "tarvelo-exif: " + missing + ": TExifInfo: " +
                                   (c.japanese ? "ファイルが見つかりません" : "File not found") + "\n");
    }
}

// A file with a position and one without EXIF are written together: the second must still get its
// object, with its rows empty and its map null.
TEST_F(Tool, JsonHasOneObjectPerFile) {
    test::TiffBuilder b = GpsBlock();
    const std::string gps = Write("gps.jpg", test::JpegWithExif(b.Build()));
    // The quotes in the name have to be escaped in the "file" member. The script compares the
    // parsed name with the path it is given, so a wrong escape shows either as a syntax error or
    // as another name.
    const std::string plain = Write("plain \"name\".jpg", test::JpegWithoutExif());
    const test::RunResult r = Exif({"--json", gps, plain});
    EXPECT_EQ(r.status, 0) << r.err;
    // Checked by a real JSON reader.
    const std::string script = dir.File("check.py");
    // The script expects 29 rows, not the 30 lines of the plain report, since the map is a member
    // of its own here. A row is a pair of label and value. A failed assertion ends python3 with a
    // status other than 0 and leaves its reason in the error output, which the test then prints.
    test::WriteFile(script,
                    test::FromString("import json,sys\n"
                                     "d=json.load(open(sys.argv[1]))\n"
                                     "assert len(d)==2, d\n"
                                     "assert d[0]['file']==sys.argv[2] and d[1]['file']==sys.argv[3]\n"
                                     "assert all(len(o['rows'])==29 for o in d)\n"
                                     "assert d[0]['rows'][1]==['モデル','Model \"1\"'], d[0]['rows'][1]\n"
                                     "assert d[0]['map'].endswith('/maps?q=35.65858333,139.74543333&hl=ja')\n"
                                     "assert d[1]['map'] is None and all(v=='' for _,v in d[1]['rows'])\n"));
    const std::string out = dir.File("out.json");
    test::WriteFile(out, test::FromString(r.out));
    const test::RunResult check = test::Run({"python3", script, out, gps, plain});
    EXPECT_EQ(check.status, 0) << check.err << r.out;
}

TEST_F(Tool, PicturesWithoutExifGiveEmptyRowsAndOtherFilesAnError) {
    // The eight bytes of the PNG signature and 20 zero bytes: enough to be taken for a picture,
    // with no EXIF to be found in it.
    const std::string png = Write("a.png", test::FromString("\x89PNG\r\n\x1A\n") + Bytes(20, 0));
    // Named .jpg on purpose: the content decides, not the name.
    const std::string text = Write("notes.jpg", test::FromString("hello"));
    const test::RunResult ok = Exif({png});
    EXPECT_EQ(ok.status, 0) << ok.err;
    // One line end for each row and none for a map, as there is no position.
    EXPECT_EQ(std::count(ok.out.begin(), ok.out.end(), '\n'), 29);
    EXPECT_EQ(ok.out.find("map="), std::string::npos);
    // The good file comes first and must still be printed, while both bad ones must be reported:
    // the first failure does not end the run.
    const test::RunResult bad = Exif({png, text, dir.File("missing.jpg")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("notes.jpg: not a picture file"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("missing.jpg"), std::string::npos) << bad.err;
    EXPECT_NE(bad.out.find("== " + png), std::string::npos);
}

TEST_F(Tool, ThumbnailAndSet) {
    if (!test::HaveProgram("convert") || !test::HaveProgram("exiftool") || !test::HaveProgram("identify"))
        GTEST_SKIP() << "ImageMagick and exiftool are needed (scripts/deps.sh installs them)";
    const std::string picture = dir.File("p.jpg");
    ASSERT_EQ(test::Run({"convert", "-size", "640x480", "gradient:red-blue", picture}).status, 0);
    const std::string thumb = dir.File("thumb.jpg");
    const test::RunResult t = Exif({"--thumbnail", thumb, picture});
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(test::Run({"identify", "-format", "%m %wx%h", thumb}).out, "JPEG 160x120");

    const test::RunResult set = Exif({"--set", "Make=Tarvelo", "--set", "UserComment=こんにちは", "--set",
                                      "DateTimeOriginal=2012:05:06 07:08:09", "--with-thumbnail", picture});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(
        test::Run({"exiftool", "-s", "-s", "-s", "-Make", "-UserComment", "-DateTimeOriginal", picture}).out,
        "Tarvelo\nこんにちは\n2012:05:06 07:08:09\n")
        << "a comment beyond ASCII is written as Unicode: exiftool reads it as typed";
    EXPECT_EQ(test::Run({"identify", "-format", "%wx%h", picture}).out, "640x480");
    // The picture had no thumbnail: --with-thumbnail made one, which exiftool extracts and
    // ImageMagick reads; a later --set keeps it (made again), --without-thumbnail removes it.
    const std::string extracted = dir.File("extracted.jpg");
    const auto extract = [&] {
        std::remove(extracted.c_str());
        test::Run({"sh", "-c", "exiftool -b -ThumbnailImage '" + picture + "' > '" + extracted + "'"});
        return test::Run({"identify", "-format", "%m %wx%h", extracted}).out;
    };
    EXPECT_EQ(extract(), "JPEG 160x120");
    EXPECT_EQ(Exif({"--set", "Artist=x", picture}).status, 0);
    EXPECT_EQ(extract(), "JPEG 160x120");
    EXPECT_EQ(Exif({"--set", "Artist=y", "--without-thumbnail", picture}).status, 0);
    EXPECT_EQ(test::Run({"exiftool", "-s", "-s", "-s", "-ThumbnailLength", picture}).out, "");
    EXPECT_EQ(Exif({"--set", "Artist=z", "--with-thumbnail", "--without-thumbnail", picture}).status, 2);
    EXPECT_EQ(Exif({"--with-thumbnail", picture}).status, 2);

    const Bytes before = test::ReadFile(picture);
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--set", "Nonsense=1", picture},
                                                {"--set", "Make=日本", picture},
                                                {"--set", "SubsecTime=abc", picture},
                                                {"--set", "Make=A", dir.File("missing.jpg")}}) {
        const test::RunResult r = Exif(bad);
        EXPECT_EQ(r.status, 1) << bad[1];
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(test::ReadFile(picture), before) << bad[1];
    }
    EXPECT_EQ(Exif({"--set", "Make", picture}).status, 2);
    EXPECT_EQ(Exif({"--thumbnail", thumb}).status, 2);
}

// Ratings and labels: --set writes them where the viewer does (a JPEG's packet, another
// picture's sidecar), exiftool reads them there, and --tags shows them under exiftool's groups,
// a sidecar's winning over the file's own packet.
TEST_F(Tool, RatingsAndLabelsAreSetAndListedAsXmp) {
    if (!test::HaveProgram("convert") || !test::HaveProgram("exiftool"))
        GTEST_SKIP() << "ImageMagick and exiftool are needed (scripts/deps.sh installs them)";
    const std::string jpeg = dir.File("p.jpg"), png = dir.File("q.png");
    ASSERT_EQ(test::Run({"convert", "-size", "64x48", "gradient:red-blue", jpeg}).status, 0);
    ASSERT_EQ(test::Run({"convert", "-size", "64x48", "xc:teal", png}).status, 0);
    // Kept to show later that the marks did not touch the picture itself.
    const Bytes pngBytes = test::ReadFile(png);
    for (const std::string& file : {jpeg, png}) {
        const test::RunResult set = Exif({"--set", "Rating=4", "--set", "Label=Blue", file});
        EXPECT_EQ(set.status, 0) << set.err;
    }
    EXPECT_EQ(test::Run({"exiftool", "-s3", "-XMP-xmp:Rating", "-XMP-xmp:Label", jpeg}).out, "4\nBlue\n");
    // The sidecar's name is the picture's whole name with .xmp added: q.png.xmp, not q.xmp.
    EXPECT_EQ(test::Run({"exiftool", "-s3", "-XMP-xmp:Rating", "-XMP-xmp:Label", png + ".xmp"}).out,
              "4\nBlue\n");
    EXPECT_EQ(test::ReadFile(png), pngBytes) << "another format's marks go to its sidecar";
    const test::RunResult tags = Exif({"--tags", jpeg, png});
    EXPECT_NE(tags.out.find("XMP-xmp:Rating=4\nXMP-xmp:Label=Blue\n"), std::string::npos) << tags.out;
    // The sidecar wins, as in the window: a JPEG's own packet is not what is shown then.
    ASSERT_EQ(test::Run({"exiftool", "-q", "-o", jpeg + ".xmp", "-XMP-xmp:Rating=1"}).status, 0);
    // The JPEG now has two ratings, 4 in its own packet and 1 in p.jpg.xmp. The number has no
    // quotes in JSON.
    const test::RunResult json = Exif({"--tags", "--json", jpeg});
    EXPECT_NE(json.out.find("\"XMP-xmp\": {\"Rating\": 1"), std::string::npos) << json.out;
    // A rating out of range is refused before anything is written; clearing removes them.
    const Bytes before = test::ReadFile(jpeg);
    EXPECT_EQ(Exif({"--set", "Rating=6", jpeg}).status, 1);
    EXPECT_EQ(test::ReadFile(jpeg), before);
    // 0 and an empty label stand for "none". exiftool prints nothing on its standard output both
    // for a sidecar without the two and for one that is gone, so the check below holds in either
    // case.
    EXPECT_EQ(Exif({"--set", "Rating=0", "--set", "Label=", png}).status, 0);
    EXPECT_EQ(test::Run({"exiftool", "-s3", "-XMP-xmp:Rating", "-XMP-xmp:Label", png + ".xmp"}).out, "");
}

// Captions by --set and by a template the window keeps: a JPEG's IPTC and XMP in step, another
// format's sidecar; the template's variables filled from each file.
TEST_F(Tool, CaptionsAreSetByNameAndByTemplate) {
    if (!test::HaveProgram("convert") || !test::HaveProgram("exiftool"))
        GTEST_SKIP() << "ImageMagick and exiftool are needed (scripts/deps.sh installs them)";
    const std::string a = dir.File("a.jpg"), b = dir.File("b.jpg"), png = dir.File("c.png");
    for (const std::string& file : {a, b, png})
        ASSERT_EQ(test::Run({"convert", "-size", "64x48", "gradient:red-blue", file}).status, 0);
    ASSERT_EQ(test::Run({"exiftool", "-q", "-overwrite_original", "-Model=EOS R5",
                         "-DateTimeOriginal=2026:05:01 14:03:00", "-IPTC:Keywords=keep", a})
                  .status,
              0);
    const test::RunResult set = Exif({"--set", "Title=祇園祭", "--set", "Caption=山鉾巡行", "--set",
                                      "Keywords+=京都, 祭", "--set", "Creator=山田", a, png});
    ASSERT_EQ(set.status, 0) << set.err;
    const auto tags = [](const std::string& file) {
        return test::Run({"exiftool", "-s3", "-sep", ";", "-IPTC:ObjectName", "-XMP-dc:Title",
                          "-IPTC:Keywords", "-XMP-dc:Subject", "-IPTC:By-line", file})
            .out;
    };
    EXPECT_EQ(tags(a), "祇園祭\n祇園祭\nkeep;京都;祭\nkeep;京都;祭\n山田\n");
    EXPECT_EQ(tags(png + ".xmp"), "祇園祭\n京都;祭\n");
    EXPECT_EQ(Exif({"--set", "Keywords-=京都", a}).status, 0);
    EXPECT_EQ(test::Run({"exiftool", "-s3", "-sep", ";", "-MWG:Keywords", a}).out, "keep;祭\n");

    // A template of the window's, with variables.
    const std::string config = dir.File("config");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::mkdir(config.c_str(), 0700);
    ::mkdir((config + "/tarvelo").c_str(), 0700);
    test::WriteFile(config + "/tarvelo/caption-templates",
                    test::FromString("[Gion]\nTitle={Model} {DateTimeOriginal:%Y-%m-%d}\nKeywords+=Gion\n"));
    const test::RunResult applied = Exif({"--template", "Gion", "--set", "Creator=Other", a, b});
    ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(test::Run({"exiftool", "-s3", "-XMP-dc:Title", "-IPTC:By-line", a}).out,
              "EOS R5 2026-05-01\nOther\n");
    EXPECT_EQ(test::Run({"exiftool", "-s3", "-sep", ";", "-IPTC:Keywords", b}).out, "Gion\n");
    // An unknown template and a missing name.
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const Bytes before = test::ReadFile(a);
    const test::RunResult unknown = Exif({"--template", "Nara", a});
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no template named \"Nara\""), std::string::npos) << unknown.err;
    EXPECT_EQ(test::ReadFile(a), before);
    EXPECT_EQ(Exif({"--template", a}).status, 2);
}

// HEIF, AVIF, WebP and TIFF files made by their own encoders, tagged by exiftool: the rows and
// the map come from their EXIF blocks, and writing is refused with the file left as it was.
TEST_F(Tool, OtherKindsOfPictureShowTheirRowsAndAreNotWritten) {
    for (const char* program : {"convert", "exiftool", "heif-enc", "cwebp"})
        if (!test::HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
    const std::string source = dir.File("source.jpg");
    ASSERT_EQ(test::Run({"convert", "-size", "64x48", "xc:teal", source}).status, 0);
    // All four files are made from the same JPEG, by the encoder each kind needs. The commands are
    // kept as lists because Run takes arguments, not a command line.
    const struct {
        std::string name;
        std::vector<std::string> make;
    } kinds[] = {
        {"p.heic", {"heif-enc", "-q", "50", source, "-o", dir.File("p.heic")}},
        {"p.avif", {"heif-enc", "-A", source, "-o", dir.File("p.avif")}},
        {"p.webp", {"cwebp", "-quiet", source, "-o", dir.File("p.webp")}},
        {"p.tif", {"convert", source, dir.File("p.tif")}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string file = dir.File(kind.name);
        ASSERT_EQ(test::Run(kind.make).status, 0);
        // The reference letters are written with the numbers, since EXIF stores a latitude or
        // longitude without a sign. 35.5 and 139.25 come back in the map with eight decimals.
        const test::RunResult tag =
            test::Run({"exiftool", "-q", "-overwrite_original", "-Make=FormatCam", "-GPSLatitude=35.5",
                       "-GPSLatitudeRef=N", "-GPSLongitude=139.25", "-GPSLongitudeRef=E", file});
        ASSERT_EQ(tag.status, 0) << tag.err;
        const test::RunResult r = Exif({file});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "メーカー=FormatCam");
        EXPECT_NE(r.out.find("\nmap=https://maps.google.com/maps?q=35.50000000,139.25000000&hl=ja\n"),
                  std::string::npos)
            << r.out;
        // The count is 10: the nine letters of the name and the closing NUL. It shows that the
        // entries are read from these kinds of file too, not the rows alone.
        EXPECT_NE(Exif({"--entries", file}).out.find("main eiTIFF 0x010f 2 10\n"), std::string::npos);
        const Bytes before = test::ReadFile(file);
        const test::RunResult set = Exif({"--set", "Artist=someone", file});
        EXPECT_EQ(set.status, 1) << "a file that cannot be written, not a usage error";
        EXPECT_NE(set.err.find("--set writes JPEG files only"), std::string::npos) << set.err;
        EXPECT_EQ(test::ReadFile(file), before);
    }
}

// Nothing at all, an option without a file and an unknown option are mistakes in the command and
// give 2. A file that is not there gives 1, and help that was asked for gives 0 and goes to the
// standard output.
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

TEST_F(Tool, AFileWithOtherNamesIsRefusedUnlessLinksMayBreak) {
    test::TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Canon")};
    const Bytes original = test::JpegWithExif(b.Build());
    // An EXIF property and a rating (the JPEG's own XMP packet) alike.
    for (const std::string setting : {"Artist=Someone", "Rating=3"}) {
        SCOPED_TRACE(setting);
        // On the second round a.jpg is a separate file since the links were broken, so it can be
        // filled again. The old other.jpg must go before link is called, which fails when the new
        // name exists; on the first round there is nothing to remove, and unlink's failure does
        // not matter.
        const std::string a = Write("a.jpg", original), other = dir.File("other.jpg");
        ::unlink(other.c_str());
        ASSERT_EQ(::link(a.c_str(), other.c_str()), 0);
        test::RunResult r = Exif({"--set", setting, a});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("hard links"), std::string::npos) << r.err;
        EXPECT_EQ(test::ReadFile(a), original);
        r = Exif({"--set", setting, "--break-links", a});
        EXPECT_EQ(r.status, 0) << r.err;
        // Counts the names besides the one that was given: two links to the file make one other.
        EXPECT_NE(r.err.find("1 other name(s) keep the old content"), std::string::npos) << r.err;
        EXPECT_NE(test::ReadFile(a), original);
        // With the links broken, the new content belongs to a.jpg alone and the other name still
        // leads to the old bytes.
        EXPECT_EQ(test::ReadFile(other), original);
    }
    const std::string a = dir.File("a.jpg");
    // a.jpg comes from the last round, the one with the rating, so its packet must show the 3.
    EXPECT_NE(Exif({"--tags", a}).out.find("XMP-xmp:Rating=3"), std::string::npos);
    // Refused without --break-links, as said above; the EXIF edit's refusal names the option.
    const std::string c = Write("c.jpg", original), linked = dir.File("linked.jpg");
    ASSERT_EQ(::link(c.c_str(), linked.c_str()), 0);
    test::RunResult r = Exif({"--set", "Artist=Someone", c});
    // Here the count is of all the names, the given one included: 2, against the "1 other" of the
    // message after a write.
    EXPECT_NE(r.err.find("2 names (hard links)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--break-links"), std::string::npos) << r.err;
    r = Exif({"--set", "Artist=Someone", "--break-links", c});
    // Read back through the tool itself, to see that the edit arrived and not only that the file
    // changed.
    EXPECT_NE(Exif({c}).out.find("撮影者=Someone"), std::string::npos);
}

TEST_F(Tool, AnOwnerThatCannotBeKeptIsSaidAndTheFileStillWritten) {
    // Someone else's file in a folder anyone may write: only root could give the new file back to
    // its owner. Needs root to set the case up, and setpriv to run the tool as nobody.
    if (::geteuid() != 0 || !test::HaveProgram("setpriv")) GTEST_SKIP() << "needs root and setpriv";
    // TempDir's folder is made for its owner alone. Opened to everybody, it lets the tool, running
    // as user 65534, put a new file beside the old one.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    test::TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Canon")};
    const std::string f = Write("shared.jpg", test::JpegWithExif(b.Build()));
    // The file must be writable for the tool's user as well; 0666 is also an uncommon mode, so it
    // is easy to see below whether it was carried over.
    ASSERT_EQ(::chmod(f.c_str(), 0666), 0);
    const test::RunResult r = test::Run({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                         TARVELO_EXIF_TOOL, "--set", "Artist=Someone", f});
    // 126 and 127 are the usual statuses for a program that cannot be run or found. A denied path,
    // for example a build folder in root's home, says nothing about the tool either, so the test
    // is skipped.
    if (r.status == 126 || r.status == 127 || r.err.find("Permission denied") != std::string::npos)
        GTEST_SKIP() << "the tool cannot run as nobody here: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    // Root made the file, so it belonged to 0:0; the new one belongs to the user and group that
    // setpriv switched to. The edit counts as done, with status 0, and the change of owner is
    // reported as a note.
    EXPECT_NE(r.err.find("owner and group could not be kept (now 65534:65534, were 0:0)"), std::string::npos)
        << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    // The mask takes off the bits for the kind of file and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0666u) << "the permissions are kept";
    EXPECT_NE(Exif({f}).out.find("撮影者=Someone"), std::string::npos);
}

// -r walks folders depth first in name order, reads what holds a picture (by content) on every
// core, keeps the walk's order in every face, and reports what cannot be read while going on.
TEST_F(Tool, RecursiveWalksInNameOrderAndReportsWhatCannotBeRead) {
    // A small JPEG whose maker names it, so a row can be traced to the file it came from.
    auto tagged = [](const std::string& make) {
        test::TiffBuilder b;
        b.ifd0 = {Entry::Ascii(0x010F, make)};
        return test::JpegWithExif(b.Build());
    };
    const std::string root = dir.File("tree");
    // Parents stand before their children, as mkdir makes one level at a time.
    for (const char* folder : {"tree", "tree/b", "tree/b/deep", "tree/c", "tree/many"})
        ASSERT_EQ(::mkdir(dir.File(folder).c_str(), 0755), 0);
    Write("tree/a.jpg", tagged("A"));
    Write("tree/b/z.jpg", tagged("Z"));
    Write("tree/b/deep/y.jpg", tagged("Y"));
    Write("tree/b/notes.txt", test::FromString("not a picture"));
    // A write in progress (or one a kill left behind) is no picture of the folder's.
    Write("tree/b/.z.jpg.tarvelo-4242-Ab12Cd", tagged("T"));
    Write("tree/c/hidden.jpg", tagged("C"));
    Write("tree/d.jpg", tagged("D"));
    Write("tree/e.jpg", test::JpegWithoutExif());
    // Enough files to keep several threads busy at once, so results given out as they are finished
    // would show up as a wrong order. The numbers have three digits, which makes the order by name
    // the order by number.
    for (int i = 0; i < 150; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "tree/many/m%03d.jpg", i);
        Write(name, tagged("M" + std::to_string(i)));
    }
    // Unreadable: a folder and a file. Root reads everything: the tool then runs as nobody.
    ASSERT_EQ(::chmod(dir.File("tree/c").c_str(), 0), 0);
    // The rights are taken away after the files are written; with the folder closed first,
    // hidden.jpg could not have been put in it.
    ASSERT_EQ(::chmod(dir.File("tree/d.jpg").c_str(), 0), 0);
    std::vector<std::string> prefix = {TARVELO_EXIF_TOOL};
    // Root is not stopped by file modes, so the tool is started as user 65534. That user needs a
    // way through the temporary folder, which only its owner could enter before; 0755 is enough,
    // as nothing is written.
    if (::geteuid() == 0) {
        if (!test::HaveProgram("setpriv")) GTEST_SKIP() << "root without setpriv: nothing is unreadable";
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", TARVELO_EXIF_TOOL};
    }
    auto run = [&](std::vector<std::string> args) {
        // The prefix ends with the tool's path and may start with setpriv, so the runs below are
        // written alike for both users.
        args.insert(args.begin(), prefix.begin(), prefix.end());
        return test::Run(args);
    };
    // The order of the walk: a.jpg, b/deep/y.jpg, b/z.jpg (notes.txt left out), c (unreadable:
    // only reported), d.jpg (unreadable: headed and reported, as a file given by name is),
    // e.jpg, many/m000 ... m149.
    std::vector<std::string> expected = {root + "/a.jpg", root + "/b/deep/y.jpg", root + "/b/z.jpg",
                                         root + "/d.jpg", root + "/e.jpg"};
    for (int i = 0; i < 150; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/many/m%03d.jpg", i);
        expected.push_back(root + name);
    }
    const test::RunResult r = run({"-r", root});
    if (r.status == 126 || r.status == 127) GTEST_SKIP() << "the tool cannot run as nobody here: " << r.err;
    // The folder and the file that cannot be read make the status 1, though all the other files
    // are reported.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(root + "/c: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(root + "/d.jpg: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(root + "/b/notes.txt: skipped: not a picture file"), std::string::npos)
        << "what holds no picture is left out, and said";
    // The leftover is passed over without a word, unlike notes.txt, which is said to be skipped.
    EXPECT_EQ(r.err.find(".tarvelo-4242"), std::string::npos) << r.err;
    std::vector<std::string> heads;
    std::istringstream in(r.out);
    // Finding the mark at position 0 means the line starts with it; the path begins after its
    // three characters.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("== ", 0) == 0) heads.push_back(line.substr(3));
    EXPECT_EQ(heads, expected);
    // The head and the row after it are looked for together: results put under another file's name
    // would keep the heads in order and still fail here.
    EXPECT_NE(r.out.find("== " + root + "/many/m149.jpg\nメーカー=M149\n"), std::string::npos);
    // JSON: one array, the same order.
    const test::RunResult json = run({"-r", "--json", root});
    EXPECT_EQ(json.status, 1);
    // Checked first because the last two characters are cut off below, which a shorter text does
    // not have.
    ASSERT_GT(json.out.size(), 2u);
    EXPECT_EQ(json.out.front(), '[');
    EXPECT_EQ(json.out.substr(json.out.size() - 2), "]\n");
    size_t at = 0;
    for (const std::string& file : expected) {
        // The search goes on after the last hit, so a file that is present but too early in the
        // array is not found, and the test fails.
        const size_t found = json.out.find("{\"file\": \"" + file + "\"", at);
        ASSERT_NE(found, std::string::npos) << file;
        at = found + 1;
    }
    // The entries' face, and a file given beside a folder.
    const test::RunResult entries = run({"--entries", "-r", root + "/b", root + "/a.jpg"});
    EXPECT_EQ(entries.status, 0) << entries.err;
    EXPECT_EQ(entries.out, "== " + root + "/b/deep/y.jpg\nmain eiTIFF 0x010f 2 2\n== " + root +
                               "/b/z.jpg\nmain eiTIFF 0x010f 2 2\n== " + root +
                               "/a.jpg\nmain eiTIFF 0x010f 2 2\n");
}

// Adds one picture, made without outside programs, that the tests of --tags and of the command
// line share.
class Tags : public Tool {
  protected:
    // A block with values of every shape the names and typed values are checked on.
    std::string Camera() {
        // XPAuthor's bytes are pairs with the low byte first: 71 5C is U+5C71 and 30 75 is U+7530,
        // then a zero pair ends the text. Tag 0x9999 is there to see how a tag without a name is
        // shown.
        test::TiffBuilder b;
        b.ifd0 = {Entry::Ascii(0x010F, "Maker   "),    // Make: trailing blanks off, as exiftool
                  Entry::Ascii(0x010E, "two\nlines"),  // ImageDescription, kept as it is
                  Entry::Ascii(0x0132, "2020:01:02 03:04:05"),
                  Entry::Short(0x0112, {6}),
                  Entry::Rational(0x011A, {{300, 1}}),
                  Entry::Byte(0x9C9D, {0x71, 0x5C, 0x30, 0x75, 0, 0}),  // XPAuthor 山田 in UTF-16LE
                  Entry::Short(0x9999, {7})};                           // no known name
        // UserComment starts with eight bytes that name its encoding, "ASCII" and three NULs. The
        // s after the literal keeps them: without it the text would end at the first NUL.
        // ApertureValue is logarithmic, so a stored 4 means 2 to the power of 4/2, which is F4.
        b.exif = {Entry::Rational(0x829A, {{1, 3}}),
                  Entry::Short(0x8827, {200}),
                  Entry::SRational(0x9204, {{-2, 3}}),
                  Entry::Rational(0x9202, {{4, 1}}),  // ApertureValue 4: F4
                  Entry::Undefined(0x9000, test::FromString("0230")),
                  Entry::Undefined(0x9286, test::FromString("ASCII\0\0\0hello  "s)),
                  Entry::Undefined(0xA301, {1}),
                  Entry::Ascii(0xA434, "Lens \"Pro\" \\ 50mm")};
        // The latitude is 35 + 30/60 + 36/3600 = 35.51. The time is stored as three fractions, and
        // 7/2 gives the 3.5 seconds.
        b.gps = {Entry::Byte(0x0000, {2, 3, 0, 0}), Entry::Ascii(0x0001, "N"),
                 Entry::Rational(0x0002, {{35, 1}, {30, 1}, {36, 1}}),
                 Entry::Rational(0x0007, {{9, 1}, {5, 1}, {7, 2}})};
        b.interop = {Entry::Ascii(0x0001, "R98")};
        return Write("camera.jpg", test::JpegWithExif(b.Build()));
    }
};

TEST_F(Tags, EveryEntryByItsExiftoolNameAndTypedValue) {
    const std::string file = Camera();
    const test::RunResult r = Exif({"--tags", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // Fractions come out as decimals with ten digits, so 1/3 ends after the tenth 3 and 300/1 is
    // plainly 300. A line end inside a value is written as \n and a backslash is doubled, so a
    // value stays on one line and can be told from an escape.
    for (const char* line : {"IFD0:Make=Maker\n",
                             "IFD0:ImageDescription=two\\nlines\n",
                             "IFD0:ModifyDate=2020:01:02 03:04:05\n",
                             "IFD0:Orientation=6\n",
                             "IFD0:XResolution=300\n",
                             "IFD0:XPAuthor=山田\n",
                             "IFD0:Tag0x9999=7\n",
                             "ExifIFD:ExposureTime=0.3333333333\n",
                             "ExifIFD:ISO=200\n",
                             "ExifIFD:ExposureCompensation=-0.6666666667\n",
                             "ExifIFD:ApertureValue=4\n",
                             "ExifIFD:ExifVersion=0230\n",
                             "ExifIFD:UserComment=hello\n",
                             "ExifIFD:SceneType=1\n",
                             "ExifIFD:LensModel=Lens \"Pro\" \\\\ 50mm\n",
                             "GPS:GPSVersionID=2 3 0 0\n",
                             "GPS:GPSLatitudeRef=N\n",
                             "GPS:GPSLatitude=35.51\n",
                             "GPS:GPSTimeStamp=09:05:03.5\n",
                             "InteropIFD:InteropIndex=R98\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // JSON: numbers as numbers, texts as strings, escaped; the groups each an object.
    const test::RunResult j = Exif({"--json", file, "--tags"});
    ASSERT_EQ(j.status, 0) << j.err;
    // ExifVersion stays a text although it is all digits: as a number, 0230 would lose its leading
    // zero. The version of the GPS block, four numbers, becomes one text as well.
    for (const char* part :
         {"\"SourceFile\": ", "\"IFD0\": {\"Make\": \"Maker\"", "\"ImageDescription\": \"two\\nlines\"",
          "\"Orientation\": 6", "\"ExposureTime\": 0.3333333333", "\"ExifVersion\": \"0230\"",
          "\"LensModel\": \"Lens \\\"Pro\\\" \\\\ 50mm\"", "\"GPS\": {\"GPSVersionID\": \"2 3 0 0\"",
          "\"GPSLatitude\": 35.51", "\"InteropIFD\": {\"InteropIndex\": \"R98\"}"})
        EXPECT_NE(j.out.find(part), std::string::npos) << part << "\n" << j.out;
    // A file that could be read has no such member, so a script can go by its presence.
    EXPECT_EQ(j.out.find("Error"), std::string::npos);
}

TEST_F(Tags, AnUnreadableFileHasAnErrorAndADamagedOneWarnings) {
    const std::string good = Camera();
    const std::string text = Write("notes.jpg", test::FromString("not a picture"));
    // A block whose Exif directory lies past the end: IFD0 is read, the rest is not.
    test::TiffBuilder b;
    // 0x8769 is set by hand here: offset 60000 lies far past the end of this small block.
    b.ifd0 = {Entry::Ascii(0x010F, "Cut"), Entry::Long(0x8769, {60000})};
    const std::string cut = Write("cut.jpg", test::JpegWithExif(b.Build()));
    // Four files in one run: a good one, one that is no picture, a missing one and the damaged
    // one. What cannot be read gets an Error and no tags, while the damaged file gets Warnings
    // beside the tags that were found.
    const test::RunResult r = Exif({"--tags", "--json", good, text, dir.File("missing.jpg"), cut});
    EXPECT_EQ(r.status, 1);
    const std::string records = r.out;
    EXPECT_NE(records.find("notes.jpg\", \"Error\": \"not a picture file\"}"), std::string::npos) << records;
    EXPECT_NE(records.find("missing.jpg\", \"Error\": \""), std::string::npos) << records;
    EXPECT_NE(records.find("cut.jpg\", \"Warnings\": [\""), std::string::npos) << records;
    EXPECT_NE(records.find("\"Make\": \"Cut\""), std::string::npos) << "what could be read is shown";
    EXPECT_EQ(records.find("TExifInfo"), std::string::npos) << "no internals";
    // The same reason goes to the error output with the path, so it is seen also when the JSON is
    // sent to a file.
    EXPECT_NE(r.err.find(text + ": not a picture file"), std::string::npos) << r.err;
}

TEST_F(Tags, AFailedStandardOutputIsAnError) {
    const std::string file = Camera();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--tags", "--json", file}, {file}, {"--entries", file}, {"--help"}}) {
        SCOPED_TRACE(args[0]);
        // A write to /dev/full fails as on a full disk. Output is commonly buffered, so the
        // failure may not show until the buffer is written out at the end, and the tool must look
        // there too. Run has no way to redirect, hence the shell: $0 is the tool's path and "$@"
        // passes the arguments on unsplit.
        const test::RunResult r =
            test::Run({"sh", "-c", "\"$0\" \"$@\" > /dev/full", TARVELO_EXIF_TOOL, args[0],
                       args.size() > 1 ? args[1] : "", args.size() > 2 ? args[2] : ""});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.err;
    }
}

TEST_F(Tags, OptionsStandAnywhereAndUsageErrorsSayWhatWasWrong) {
    const std::string file = Camera();
    // The outputs are compared with each other, so this test does not depend on what the JSON
    // holds.
    EXPECT_EQ(Exif({file, "--json"}).out, Exif({"--json", file}).out) << "an option after the file";
    // The "--" ends the options; what follows is taken as a file.
    EXPECT_EQ(Exif({"--tags", "--", file}).status, 0);
    // One case for each kind of mistake: an unknown option, a value out of range or badly formed,
    // a value or a file left out, an option without the one it belongs to, two edits at once, and
    // a value for an option that takes none.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--bogus", file}, "unknown option --bogus"},
        {{"--rotate", "45", file}, "--rotate takes 90, 180 or 270, not 45"},
        {{"--set", "Make", file}, "--set takes NAME=VALUE, not Make"},
        {{"--thumbnail"}, "--thumbnail needs a value"},
        {{"--json"}, "no file given"},
        {{"--force", file}, "--force goes with --thumbnail"},
        {{"--set", "Make=A", "--rotate", "90", file}, "one at a time"},
        {{"--json=yes", file}, "--json takes no value"},
    };
    for (const Case& c : cases) {
        const test::RunResult r = Exif(c.args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Two line ends, so the reason is neither repeated nor followed by the whole help text.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2)
            << "one line, then where help is: " << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(Tags, ARecursiveWalkIsInNaturalOrder) {
    // Numbers in names are compared by value and letters without regard to case: 1, 2, 2, 10.
    // Between the two with a 2 the rest decides, and "." comes before "a". By plain bytes the
    // order would be IMG_002a, IMG_1, IMG_10, img_2.
    ASSERT_EQ(::mkdir(dir.File("walk").c_str(), 0755), 0);
    for (const char* name : {"IMG_10.jpg", "img_2.jpg", "IMG_1.jpg", "IMG_002a.jpg"})
        Write(std::string("walk/") + name, test::JpegWithoutExif());
    const test::RunResult r = Exif({"-r", "--tags", dir.File("walk")});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> heads;
    std::istringstream in(r.out);
    // Keeps the name after the last slash, so the temporary folder's path does not matter.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("== ", 0) == 0) heads.push_back(line.substr(line.rfind('/') + 1));
    EXPECT_EQ(heads, (std::vector<std::string>{"IMG_1.jpg", "img_2.jpg", "IMG_002a.jpg", "IMG_10.jpg"}));
}

// For tests that change files: pictures come from ImageMagick, and exiftool serves as the second
// opinion on what the tool wrote.
class Writes : public Tool {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test's body from running, so the tests below need no check of
        // their own.
        if (!test::HaveProgram("convert") || !test::HaveProgram("exiftool"))
            GTEST_SKIP() << "ImageMagick and exiftool are needed (scripts/deps.sh installs them)";
    }
    // A picture with a thumbnail, as a camera writes it.
    std::string Photo(const std::string& name) {
        // The checks here are EXPECTs because an ASSERT returns without a value, which a function
        // that returns a string cannot do.
        const std::string file = dir.File(name);
        EXPECT_EQ(test::Run({"convert", "-size", "320x240", "gradient:green-yellow", file}).status, 0);
        const std::string thumb = dir.File(name + ".thumb.jpg");
        EXPECT_EQ(test::Run({"convert", "-size", "160x120", "gradient:green-yellow", thumb}).status, 0);
        // With "<=" exiftool takes the tag's value from the named file, which is how the thumbnail
        // gets into the picture.
        EXPECT_EQ(test::Run({"exiftool", "-q", "-overwrite_original", "-Make=Cam",
                             "-ThumbnailImage<=" + thumb, file})
                      .status,
                  0);
        return file;
    }
    std::string Read(const std::string& file, const std::string& tag) {
        // Gives the bare value. A tag that is not there gives an empty text, which the tests use
        // to tell whether a thumbnail is present.
        std::string out = test::Run({"exiftool", "-s", "-s", "-s", "-" + tag, file}).out;
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
};

TEST_F(Writes, TheThumbnailIsNeverWrittenOverAFile) {
    const std::string picture = Photo("p.jpg");
    const std::string out = dir.File("out.jpg");
    const Bytes before = test::ReadFile(picture);
    // The two names swapped by mistake: the picture itself is never written over.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--thumbnail", picture, picture},
                                                 {"--thumbnail", picture, "--force", picture}}) {
        const test::RunResult r = Exif(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(test::ReadFile(picture), before);
    }
    ASSERT_EQ(Exif({"--thumbnail", out, picture}).status, 0);
    const Bytes first = test::ReadFile(out);
    // Other content in place of the thumbnail makes it visible whether the next two runs wrote the
    // file.
    test::WriteFile(out, test::FromString("mine"));
    const test::RunResult again = Exif({"--thumbnail", out, picture});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
    EXPECT_EQ(test::ReadFile(out), test::FromString("mine"));
    EXPECT_EQ(Exif({"--thumbnail", out, "--force", picture}).status, 0);
    EXPECT_EQ(test::ReadFile(out), first);
}

TEST_F(Writes, SetKeepsTheThumbnailAndAppliesToEveryFile) {
    const std::string a = Photo("a.jpg"), b = Photo("b.jpg");
    // Options stand before, between and after the files on purpose. All three settings must reach
    // both files, also a.jpg, which is named before any of them.
    const test::RunResult r = Exif({a, "--set", "Artist=Someone", b, "--set", "XPAuthor=山田太郎", "--set",
                                    "UserComment=日本語のコメント"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& file : {a, b}) {
        EXPECT_EQ(Read(file, "Artist"), "Someone");
        EXPECT_EQ(Read(file, "XPAuthor"), "山田太郎");
        EXPECT_EQ(Read(file, "UserComment"), "日本語のコメント");
        // ThumbnailLength is there as long as a thumbnail is. No option asks for it to be kept, so
        // keeping it is the default.
        EXPECT_NE(Read(file, "ThumbnailLength"), "") << "the thumbnail is kept";
        EXPECT_EQ(Read(file, "Make"), "Cam");
    }
    ASSERT_EQ(Exif({"--set", "Artist=Other", "--without-thumbnail", a}).status, 0);
    EXPECT_EQ(Read(a, "ThumbnailLength"), "") << "removed when asked";
}

TEST_F(Writes, WhatCannotBeWrittenAsGivenIsRefusedAndTheFileLeftAsItWas) {
    const std::string picture = Photo("p.jpg");
    const Bytes before = test::ReadFile(picture);
    // Letters beyond ASCII in ASCII fields, dates that are no dates or have a month 13 or dashes
    // for colons, and numbers that do not fit a byte: -5, 300 and 256 lie outside 0 to 255.
    for (const char* bad : {"Artist=Zoë Ångström ©", "Model=été", "DateTimeOriginalText=garbage",
                            "DateTimeOriginal=2020:13:40 25:00:00", "DateTimeText=2020-01-02 03:04:05",
                            "SceneType=-5", "SceneType=300", "FileSource=256"}) {
        const test::RunResult r = Exif({"--set", bad, picture});
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_FALSE(r.err.empty()) << bad;
        // The message is meant for the person at the command line and must not carry the engine's
        // class name.
        EXPECT_EQ(r.err.find("TExifInfo"), std::string::npos) << r.err;
        EXPECT_EQ(test::ReadFile(picture), before) << bad;
    }
    // The counterpart to the refusals: good values for two of the same properties are taken, so
    // the loop above did not fail merely because the names are unknown. The date set as a text is
    // read back under the tag's usual name.
    ASSERT_EQ(
        Exif({"--set", "SceneType=1", "--set", "DateTimeOriginalText=2021:02:03 04:05:06", picture}).status,
        0);
    EXPECT_EQ(Read(picture, "DateTimeOriginal"), "2021:02:03 04:05:06");
}

}  // namespace
}  // namespace tarvelo
