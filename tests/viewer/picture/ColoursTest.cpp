// Pictures shown in the colours they hold: tagged with Adobe RGB, ProPhoto RGB and Display P3
// in every format, with a profile split over several JPEG segments or damaged, Adobe RGB told by
// EXIF alone, and the display's own profile. What is drawn is checked against ImageMagick's
// conversion (lcms2 underneath) of the same stored pixels.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <cstdlib>

#include "codec/ColourProfile.h"
#include "codec/ColourTransform.h"
#include "display/DisplayProfile.h"
#include "imageformats/HeifImageIO.h"
#include "loader/PictureLoader.h"
#include "support/ColourFixtures.h"
#include "support/TestFiles.h"
#include "vcl/Image.h"
#include "viewer/thumbnails/ThumbnailMaker.h"

namespace tarvelo {
namespace {

using test::BlockColours;
using test::kBlock;

// Where the blocks are flat: their centres.
QPoint Centre(size_t block) {
    return QPoint(static_cast<int>(block) * kBlock + kBlock / 2, kBlock / 2);
}

int Distance(QColor a, QColor b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

bool Have(std::initializer_list<const char*> programs) {
    for (const char* p : programs)
        if (!test::HaveProgram(p)) return false;
    return true;
}

bool Ran(std::vector<std::string> argv) {
    return test::Run(argv).status == 0;
}

// A folder with the blocks as an untagged sRGB PNG and the profiles as files.
class Colours : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Have({"convert", "cwebp", "heif-enc", "heif-convert", "exiftool"}))
            GTEST_SKIP() << "ImageMagick, webp, libheif-examples or exiftool missing";
        QImage blocks(kBlock * static_cast<int>(BlockColours().size()), kBlock, QImage::Format_RGB32);
        for (size_t i = 0; i < BlockColours().size(); ++i)
            for (int y = 0; y < kBlock; ++y)
                for (int x = 0; x < kBlock; ++x)
                    blocks.setPixelColor(static_cast<int>(i) * kBlock + x, y, BlockColours()[i]);
        ASSERT_TRUE(blocks.save(Path("blocks.png")));
        for (const char* name : {"srgb", "adobe", "prophoto", "p3", "big"})
            ASSERT_TRUE(test::WriteProfile(name, Path(QString(name) + ".icc")));
        RegisterHeifImageFormat();  // as the window does when it makes its first picture control
        SetDisplayProfile({});
    }
    void TearDown() override { SetDisplayProfile({}); }

    QString Path(const QString& name) const { return QString::fromStdString(dir.Path()) + "/" + name; }
    std::string P(const QString& name) const { return Path(name).toStdString(); }

    // The blocks converted from sRGB into `profile` and tagged with it (8 bits a channel).
    std::string Converted(const QString& profile) {
        const QString out = profile + "-tagged.png";
        if (!QFile::exists(Path(out))) {
            EXPECT_TRUE(Ran({"convert", P("blocks.png"), "-profile", P("srgb.icc"), "-profile",
                             P(profile + ".icc"), "-depth", "8", "PNG24:" + P(out)}));
        }
        return P(out);
    }

    // The blocks in `profile`'s values, saved as `format` with the profile embedded.
    QString Tagged(const QString& profile, const QString& format) {
        const std::string png = Converted(profile);
        const QString name = profile + "." + format;
        bool made = false;
        if (format == "png") made = Ran({"cp", png, P(name)});
        if (format == "jpg")
            made = Ran({"convert", png, "-quality", "97", "-sampling-factor", "1x1", P(name)});
        if (format == "tif") made = Ran({"convert", png, "-compress", "none", P(name)});
        if (format == "webp")
            made = Ran({"cwebp", "-quiet", "-lossless", "-metadata", "icc", png, "-o", P(name)});
        if (format == "heic") made = Ran({"heif-enc", "-q", "95", png, "-o", P(name)});
        EXPECT_TRUE(made) << name.toStdString();
        return Path(name);
    }

    // The file's stored values as ImageMagick decodes them, taken as `profile`'s and converted
    // to sRGB (or to `to`).
    QImage Expected(const QString& file, const QString& profile, const QString& to = "srgb") {
        const QString out = Path("expected.png");
        QFile::remove(out);
        EXPECT_TRUE(Ran({"convert", file.toStdString(), "+profile", "*", "-profile", P(profile + ".icc"),
                         "-profile", P(to + ".icc"), "-depth", "8", out.toStdString()}));
        return QImage(out).convertToFormat(QImage::Format_RGB32);
    }
    // The values as stored, as ImageMagick decodes them.
    QImage Stored(const QString& file) {
        const QString out = Path("stored.png");
        QFile::remove(out);
        EXPECT_TRUE(Ran({"convert", file.toStdString(), "+profile", "*", "-depth", "8", out.toStdString()}));
        return QImage(out).convertToFormat(QImage::Format_RGB32);
    }

    // What the picture control draws of the file, at 100 %.
    static QImage Drawn(const QString& file) {
        TImage image;
        image.resize(kBlock * static_cast<int>(BlockColours().size()), kBlock);
        const TDecodedPicture picture = DecodePicture(file);
        EXPECT_FALSE(picture.IsNull()) << file.toStdString();
        image.SetDecoded(picture);
        return image.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Every block of `drawn` within `tolerance` of `expected`.
    static void ExpectBlocks(const QImage& drawn, const QImage& expected, int tolerance) {
        ASSERT_FALSE(drawn.isNull());
        ASSERT_FALSE(expected.isNull());
        for (size_t i = 0; i < BlockColours().size(); ++i) {
            const QColor d = drawn.pixelColor(Centre(i));
            const QColor e = expected.pixelColor(Centre(i));
            EXPECT_LE(Distance(d, e), tolerance) << "block " << i << ": drawn " << d.name().toStdString()
                                                 << ", expected " << e.name().toStdString();
        }
    }

    test::TempDir dir;
};

TEST_F(Colours, TaggedPicturesOfEveryFormatShowTheirColours) {
    for (const QString profile : {"adobe", "prophoto", "p3"}) {
        for (const QString format : {"jpg", "png", "tif", "webp", "heic"}) {
            SCOPED_TRACE((profile + " " + format).toStdString());
            const QString file = Tagged(profile, format);
            EXPECT_EQ(ReadColourDescription(file).source, TColourDescription::TSource::Icc);
            const QImage expected = Expected(file, profile);
            // The fixture can tell: the stored red is far from the colour it stands for.
            EXPECT_GT(Distance(Stored(file).pixelColor(Centre(0)), expected.pixelColor(Centre(0))), 10);
            ExpectBlocks(Drawn(file), expected, 4);
        }
    }
}

TEST_F(Colours, AnAvifNamingDisplayP3ByCodePointsShowsItsColours) {
    // A colr box of type nclx without a profile: primaries 12 (Display P3), transfer 13 (sRGB).
    // heif-enc writes the box with AV1 but leaves its code points unspecified whatever it is
    // told: they are set in the box here.
    const QString file = Path("p3-nclx.avif");
    const std::string untagged = P("p3-untagged.png");
    ASSERT_TRUE(Ran({"convert", Converted("p3"), "+profile", "*", "PNG24:" + untagged}));
    ASSERT_TRUE(Ran({"heif-enc", "-A", "-q", "95", untagged, "-o", file.toStdString()}));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype at = bytes.indexOf("colrnclx");
        ASSERT_GT(at, 0);
        bytes.replace(at + 8, 4, QByteArray("\x00\x0C\x00\x0D", 4));
        f.seek(0);
        f.write(bytes);
    }
    const TColourDescription d = ReadColourDescription(file);
    ASSERT_EQ(d.source, TColourDescription::TSource::Primaries);
    EXPECT_NEAR(d.green[0], 0.265, 0.001);
    // The values as libheif decodes them, taken as Display P3.
    ASSERT_TRUE(Ran({"heif-convert", file.toStdString(), P("decoded.png")}));
    ExpectBlocks(Drawn(file), Expected(Path("decoded.png"), "p3"), 4);
}

TEST_F(Colours, ThePartsAZoomDecodesFromALargeJpegAreConvertedToo) {
    // 4000 x 3000 of one Adobe RGB colour: held reduced when fitted, decoded in parts at 100 %.
    const QString file = Path("large.jpg");
    ASSERT_TRUE(Ran({"convert", "-size", "4000x3000", "xc:rgb(172,62,61)", "-profile", P("adobe.icc"),
                     "-quality", "95", file.toStdString()}));
    const QColor expected = Expected(file, "adobe").pixelColor(100, 100);
    TImage image;
    image.resize(4000, 3000);
    const TDecodedPicture picture = DecodePicture(file, QSize(400, 300));
    ASSERT_FALSE(picture.IsNull());
    image.SetDecoded(picture);
    ASSERT_LT(image.CurrentImage().width(), 4000) << "held reduced";
    EXPECT_LE(Distance(image.CurrentImage().pixelColor(10, 10), expected), 3) << "the held copy";
    const QImage part = image.grab(QRect(1000, 1000, 64, 64)).toImage();
    EXPECT_LE(Distance(part.pixelColor(32, 32), expected), 3) << "a part decoded at 100 %";
    EXPECT_GT(Distance(QColor(172, 62, 61), expected), 10);
}

TEST_F(Colours, ThumbnailsShowTheirColoursAndTheSharedCacheHoldsSrgb) {
    TThumbnailCache cache(Path("thumbnails"));
    SetDisplayProfile(test::MakeProfile("p3"));
    for (const QString format : {"jpg", "png", "heic"}) {
        SCOPED_TRACE(format.toStdString());
        const QString file = Tagged("adobe", format);
        const TThumbnail thumbnail = MakeThumbnailImage(file, 1, &cache);
        ASSERT_FALSE(thumbnail.image.isNull());
        // The thumbnail is the picture reduced: a block's centre keeps its colour, in the
        // display's values; the desktop's entry holds sRGB ones.
        const qreal scale = qreal(thumbnail.image.width()) / (kBlock * BlockColours().size());
        const QImage display = Expected(file, "adobe", "p3");
        const QImage srgb = Expected(file, "adobe");
        const QImage entry = cache.Read(file, QFileInfo(file).lastModified(), false);
        ASSERT_FALSE(entry.isNull());
        const qreal entryScale = qreal(entry.width()) / (kBlock * BlockColours().size());
        for (size_t i = 0; i < BlockColours().size(); ++i) {
            const QPoint at = Centre(i);
            EXPECT_LE(
                Distance(thumbnail.image.pixelColor((QPointF(at) * scale).toPoint()), display.pixelColor(at)),
                5)
                << "block " << i;
            EXPECT_LE(Distance(entry.pixelColor((QPointF(at) * entryScale).toPoint()), srgb.pixelColor(at)),
                      5)
                << "block " << i;
        }
    }
}

TEST_F(Colours, AProfileSplitOverSegmentsIsJoinedAndADamagedSetIsIgnored) {
    // Adobe RGB values tagged with the long Adobe RGB profile.
    const QString file = Path("big.jpg");
    ASSERT_TRUE(Ran({"convert", Converted("adobe"), "+profile", "*", "-profile", P("big.icc"), "-quality",
                     "97", "-sampling-factor", "1x1", P("big.jpg")}));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    in.close();
    const qsizetype first = bytes.indexOf(QByteArray("ICC_PROFILE\0", 12));
    const qsizetype second = bytes.indexOf(QByteArray("ICC_PROFILE\0", 12), first + 1);
    ASSERT_GT(second, 0) << "the profile is carried in more than one segment";
    QFile profile(Path("big.icc"));  // the one embedded (a profile made again has another date)
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadColourDescription(file).icc, profile.readAll());
    ExpectBlocks(Drawn(file), Expected(file, "adobe"), 4);

    // Each way a set of segments is damaged: shown as sRGB (its values as they are).
    const QImage stored = Stored(file);
    const struct {
        const char* what;
        qsizetype at;  // a byte of the second segment's header: 12 sequence, 13 count
        char value;
    } damages[] = {{"a count that differs", second + 13, char(bytes[second + 13] + 1)},
                   {"a repeated sequence number", second + 12, 1},
                   {"a sequence number beyond the count", second + 12, 9}};
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        QByteArray damaged = bytes;
        damaged[damage.at] = damage.value;
        const QString path = Path("damaged.jpg");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        EXPECT_EQ(ReadColourDescription(path).source, TColourDescription::TSource::None);
        ExpectBlocks(Drawn(path), stored, 2);
    }
}

TEST_F(Colours, AdobeRgbToldByExifAloneIsAdobeRgb) {
    // Adobe RGB values without a profile: ColorSpace "uncalibrated" and the index "R03" make
    // them Adobe RGB; either alone leaves them sRGB.
    const std::string png = Converted("adobe");
    const struct {
        const char* colourSpace;
        const char* index;
        bool adobe;
    } cases[] = {{"65535", "R03", true}, {"65535", "R98", false}, {"1", "R03", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.colourSpace) + " " + c.index);
        const QString file = Path("untagged.jpg");
        QFile::remove(file);
        ASSERT_TRUE(Ran({"convert", png, "+profile", "*", "-quality", "97", "-sampling-factor", "1x1",
                         file.toStdString()}));
        ASSERT_TRUE(Ran({"exiftool", "-q", "-overwrite_original", "-n",
                         std::string("-ExifIFD:ColorSpace=") + c.colourSpace,
                         std::string("-InteropIndex=") + c.index, file.toStdString()}));
        EXPECT_EQ(ReadColourDescription(file).source, TColourDescription::TSource::None);
        ExpectBlocks(Drawn(file), c.adobe ? Expected(file, "adobe") : Stored(file), c.adobe ? 4 : 2);
    }
}

TEST_F(Colours, TheDisplaysProfileConvertsEverythingAndItsAbsenceMeansSrgb) {
    const QString plain = Path("blocks.png");
    SetDisplayProfile(test::MakeProfile("adobe"));
    ExpectBlocks(Drawn(plain), Expected(plain, "srgb", "adobe"), 4);
    const QString tagged = Tagged("p3", "jpg");
    ExpectBlocks(Drawn(tagged), Expected(tagged, "p3", "adobe"), 4);
    // A profile lcms2 refuses is no profile: sRGB.
    SetDisplayProfile("not a profile at all");
    ExpectBlocks(Drawn(plain), Stored(plain), 1);
    SetDisplayProfile({});
    ExpectBlocks(Drawn(plain), Stored(plain), 1);
    // Unmanaged: values as stored, whatever the profiles.
    SetColourManaged(false);
    SetDisplayProfile(test::MakeProfile("adobe"));
    ExpectBlocks(Drawn(tagged), Stored(tagged), 2);
    SetColourManaged(true);
}

}  // namespace
}  // namespace tarvelo
