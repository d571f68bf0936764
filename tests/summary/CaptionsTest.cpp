// The captions a picture carries, reconciled as exiftool's MWG tags read them: the rule's cases as
// a table, and files captioned here by exiftool in IIM and XMP (agreeing, disagreeing, with the
// IIM changed after the XMP) read as `exiftool -MWG:Description -MWG:Keywords` reads them.
#include <gtest/gtest.h>

#include "exif/ExifInfo.h"
#include "rtl/Stream.h"
#include "summary/Captions.h"
#include "summary/PictureFile.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

TIptcBlock Iim(std::vector<std::pair<std::string, std::string>> values) {
    TIptcBlock b;
    for (auto& [name, value] : values) b.values.push_back({2, 0, name, value});
    return b;
}

TEST(Captions, XmpWinsUnlessTheIimStandsAloneOrItsDigestSaysItChangedAfter) {
    const std::vector<TXmpValue> xmp = {{"XMP-dc", "Description", "from XMP"},
                                        {"XMP-dc", "Subject", "x1, x2"}};
    const TIptcBlock iim = Iim({{"Caption-Abstract", "from IIM"}, {"Keywords", "i1"}, {"Keywords", "i2"}});
    struct TCase {
        const char* what;
        TIptcBlock iim;
        bool changed;
        std::vector<TXmpValue> xmp;
        std::string description;
        std::vector<std::string> keywords;
    } cases[] = {
        {"XMP alone", {}, false, xmp, "from XMP", {"x1", "x2"}},
        {"IIM alone", iim, false, {}, "from IIM", {"i1", "i2"}},
        {"both, the IIM's digest current or none: the XMP", iim, false, xmp, "from XMP", {"x1", "x2"}},
        {"both, the digest stale: the IIM, changed after the XMP", iim, true, xmp, "from IIM", {"i1", "i2"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TCaptions got = ReconcileCaptions(nullptr, c.iim, c.changed, c.xmp);
        EXPECT_EQ(got.description, c.description);
        EXPECT_EQ(got.keywords, c.keywords);
    }
}

// Runs exiftool's MWG reading of a file: its description and keywords, a line each.
std::string Mwg(const std::string& file) {
    return test::Run({"exiftool", "-q", "-f", "-sep", "; ", "-p", "${MWG:Description}|${MWG:Keywords}", file})
        .out;
}

std::string Ours(const std::string& file) {
    TExifInfo info;
    bool read = false;
    try {
        TFileStream s(file, TFileStream::Mode::fmOpenRead);
        read = ReadPictureExifQuietly(s, info);
    } catch (const std::exception&) {
    }
    const TCaptions c = ReadCaptions(file, read ? &info : nullptr);
    std::string keywords;
    for (size_t i = 0; i < c.keywords.size(); ++i) keywords += (i ? "; " : "") + c.keywords[i];
    return (c.description.empty() ? "-" : c.description) + "|" + (keywords.empty() ? "-" : keywords) + "\n";
}

TEST(Captions, FilesCaptionedByExiftoolReadAsItsMwgTagsReadThem) {
    if (!test::HaveProgram("exiftool") || !test::HaveProgram("convert"))
        GTEST_SKIP() << "exiftool or ImageMagick missing";
    test::TempDir dir;
    using TArgs = std::vector<std::string>;
    struct TFile {
        const char* what;
        std::vector<TArgs> steps;  // exiftool's arguments, a run each
    } files[] = {
        {"IIM only, Japanese in UTF-8",
         {{"-IPTC:CodedCharacterSet=UTF8", "-IPTC:Caption-Abstract=祇園祭の夜", "-IPTC:Keywords=京都",
           "-IPTC:Keywords=祭"}}},
        {"XMP only",
         {{"-XMP-dc:Description=Harbour at dawn", "-XMP-dc:Subject=sea", "-XMP-dc:Subject=boats"}}},
        {"both, written together (the digest current)",
         {{"-MWG:Description=Same words", "-MWG:Keywords=one", "-MWG:Keywords=two"}}},
        {"both, the IIM written after without a digest: still the XMP",
         {{"-MWG:Description=Old words", "-MWG:Keywords=old"},
          {"-IPTC:Caption-Abstract=New words", "-IPTC:Keywords=new"}}},
        {"both, the digest stale: the IIM",
         {{"-IPTC:Caption-Abstract=IIM words", "-IPTC:Keywords=iim", "-XMP-dc:Description=XMP words",
           "-XMP-dc:Subject=xmp", "-IPTCDigest=0123456789abcdef0123456789abcdef"}}},
        {"both, the digest current: the XMP",
         {{"-IPTC:Caption-Abstract=IIM words", "-XMP-dc:Description=XMP words", "-IPTCDigest=new"}}},
        {"a keyword with a comma in it", {{"-XMP-dc:Subject=Kyoto, Japan", "-XMP-dc:Subject=night"}}},
        {"EXIF's description first", {{"-EXIF:ImageDescription=From EXIF", "-XMP-dc:Description=From XMP"}}},
    };
    int n = 0;
    for (const TFile& f : files) {
        SCOPED_TRACE(f.what);
        const std::string path = dir.File("c" + std::to_string(n++) + ".jpg");
        ASSERT_EQ(test::Run({"convert", "-size", "32x24", "xc:gray", path}).status, 0);
        for (const TArgs& step : f.steps) {
            TArgs argv = {"exiftool", "-q", "-overwrite_original", "-charset", "iptc=UTF8"};
            argv.insert(argv.end(), step.begin(), step.end());
            argv.push_back(path);
            const test::RunResult r = test::Run(argv);
            ASSERT_EQ(r.status, 0) << r.err;
        }
        EXPECT_EQ(Ours(path), Mwg(path));
    }
}

}  // namespace
}  // namespace tarvelo
