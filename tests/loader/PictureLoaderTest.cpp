// The loader: a picture and what it says, read with its EXIF block parsed once.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <mutex>

#include "exif/ExifInfo.h"
#include "loader/PictureLoader.h"
#include "rtl/WindowsRating.h"
#include "support/AnimatedGif.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

// Counts the loader's parses of EXIF blocks, by file, for as long as it lives.
class ParseCounter {
  public:
    ParseCounter() {
        SetExifParseHook([this](const QString& name) {
            std::lock_guard lock(FMutex);
            FParsed << name;
        });
    }
    ~ParseCounter() { SetExifParseHook({}); }
    int Of(const QString& name) const {
        std::lock_guard lock(FMutex);
        return static_cast<int>(FParsed.count(name));
    }

  private:
    mutable std::mutex FMutex;
    QStringList FParsed;
};

QString SaveJpeg(const test::TempDir& dir, const char* name, int w, int h) {
    const QString path = QString::fromStdString(dir.File(name));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(150, 60, 40));
    EXPECT_TRUE(image.save(path, "JPEG", 95));
    return path;
}

bool HasValue(const TExifSummary& summary, const char16_t* value) {
    const auto& rows = summary.Rows();
    return std::any_of(rows.begin(), rows.end(), [&](const TSummaryRow& r) { return r.value == value; });
}

TEST(Loader, OneLoadReadsRowsColoursAndMarksFromOneParseOfTheExifBlock) {
    test::TempDir dir;
    const QString path = SaveJpeg(dir, "adobe.jpg", 64, 48);
    {
        // No profile, but Adobe RGB by its EXIF block; Windows' rating and no XMP packet.
        TExifInfo info;
        TEntryItems& items = info.Entrys();
        items.AddTag(0x010F).SetStringData(u"Canon");
        TEntryItem& rating = items.AddTag(kWindowsRatingTag);
        rating.SetIFD(eiTIFF);
        rating.AddData(uint64_t(4), ftShort);
        TEntryItem& space = items.AddTag(0xA001);
        space.SetIFD(eiExif);
        space.AddData(uint64_t(0xFFFF), ftShort);
        TEntryItem& index = items.AddTag(0x0001);
        index.SetIFD(eiInteroperability);
        index.SetStringData(u"R03");
        ASSERT_TRUE(info.WriteExif(path.toStdString(), false));
    }
    ParseCounter counter;
    const TLoadedPicture loaded = LoadPicture(path, QSize(32, 24));
    EXPECT_EQ(counter.Of(path), 1) << "rows, colour rule and marks from one parse";
    ASSERT_FALSE(loaded.picture.IsNull());
    EXPECT_EQ(loaded.picture.image.size(), QSize(32, 24)) << "decoded at the reduction that fills the fit";
    EXPECT_EQ(loaded.picture.fullSize, QSize(64, 48));
    EXPECT_EQ(loaded.picture.source, path) << "the parts a zoom shows come from the file";
    ASSERT_EQ(loaded.facts.summary.Rows().size(), size_t(TExifSummary::kRowCount));
    EXPECT_TRUE(HasValue(loaded.facts.summary, u"Canon"));
    EXPECT_EQ(loaded.facts.colours.Key(), AdobeRgbDescription().Key());
    EXPECT_EQ(loaded.facts.marks.rating, 4);
}

TEST(Loader, WhatAFileDoesNotHoldIsEmptyAndADamagedFileGivesNoPicture) {
    test::TempDir dir;
    const QString plain = SaveJpeg(dir, "plain.jpg", 20, 10);
    const QString damaged = QString::fromStdString(dir.File("damaged.jpg"));
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\xFF\xD8\xFF\xE0 not a picture at all");
    }
    const QString missing = QString::fromStdString(dir.File("missing.jpg"));
    const struct {
        QString path;
        bool picture;
    } cases[] = {{plain, true}, {damaged, false}, {missing, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ParseCounter counter;
        const TLoadedPicture loaded = LoadPicture(c.path);
        EXPECT_EQ(counter.Of(c.path), 1);
        EXPECT_EQ(loaded.picture.IsNull(), !c.picture);
        ASSERT_EQ(loaded.facts.summary.Rows().size(), size_t(TExifSummary::kRowCount)) << "the 29 labels";
        for (const TSummaryRow& row : loaded.facts.summary.Rows()) EXPECT_TRUE(row.value.empty());
        EXPECT_EQ(loaded.facts.colours.source, TColourDescription::TSource::None);
        EXPECT_FALSE(loaded.facts.marks.rating.has_value());
    }
}

TEST(Loader, AnAnimationGivesItsFirstFrameAndTheFileToPlayAStillGifIsAPicture) {
    test::TempDir dir;
    const QString animated = QString::fromStdString(dir.File("anim.gif"));
    test::WriteFile(animated.toStdString(), test::FromString(test::AnimatedGif(40, 20, {0, 1, 2}, 2)));
    const QString still = QString::fromStdString(dir.File("still.gif"));
    test::WriteFile(still.toStdString(), test::FromString(test::AnimatedGif(6, 4, {3}, 0)));
    const TDecodedPicture moving = DecodePicture(animated);
    ASSERT_FALSE(moving.IsNull());
    EXPECT_TRUE(moving.Animated());
    EXPECT_EQ(moving.animation, animated);
    EXPECT_EQ(moving.image.size(), QSize(40, 20));
    EXPECT_EQ(moving.image.pixel(5, 5) & 0xFFFFFF, 0xFF0000u) << "the first frame, red";
    const TDecodedPicture picture = DecodePicture(still);
    ASSERT_FALSE(picture.IsNull());
    EXPECT_FALSE(picture.Animated());
    EXPECT_EQ(picture.image.size(), QSize(6, 4));
}

}  // namespace
}  // namespace tarvelo
