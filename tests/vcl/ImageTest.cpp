// The picture control showing what the loader decoded: reduced, animated, damaged, and pictures of
// any size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <set>
#include <vector>

#include "exif/ExifInfo.h"
#include "loader/PictureLoader.h"
#include "support/AnimatedGif.h"
#include "support/LargeJpeg.h"
#include "support/TestFiles.h"
#include "vcl/Image.h"

namespace tarvelo {
namespace {

// A picture with detail everywhere, so that any difference in decoding shows.
QImage Pattern(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255));
    return image;
}

// The file decoded by the loader for `box` and shown by the control, as the window shows a
// picture; false (and the control left as it was) when it cannot be decoded.
bool Load(TImage& image, const QString& name, QSize box = {}) {
    const TDecodedPicture picture = DecodePicture(name, box);
    if (picture.IsNull()) return false;
    image.SetDecoded(picture, box);
    return true;
}

TEST(Animation, AGifPlaysItsFramesScaledToTheBox) {
    test::TempDir dir;
    const QString name = QString::fromStdString(dir.File("anim.gif"));
    {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(test::AnimatedGif(40, 20, {0, 1, 2}, 2)));
    }
    {
        TImage image;
        ASSERT_TRUE(Load(image, name, QSize(10, 10)));
        ASSERT_TRUE(image.Animated());
        EXPECT_EQ(image.Movie()->frameCount(), 3);
        EXPECT_EQ(image.PictureSize(), QSize(10, 5)) << "fitted to the box, proportions kept";
        // The frames follow one another: red first, then green and blue.
        std::set<QRgb> seen;
        QElapsedTimer t;
        t.start();
        while (seen.size() < 3 && t.elapsed() < 5000) {
            seen.insert(image.CurrentImage().pixel(5, 2) & 0xFFFFFF);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_EQ(seen, (std::set<QRgb>{0xFF0000, 0x00FF00, 0x0000FF}));
    }
    // A still GIF is no animation: one frame, held as a picture.
    const QString still = QString::fromStdString(dir.File("still.gif"));
    {
        QFile out(still);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(test::AnimatedGif(6, 4, {3}, 0)));
    }
    TImage image;
    ASSERT_TRUE(Load(image, still, QSize(100, 100)));
    EXPECT_FALSE(image.Animated());
    EXPECT_EQ(image.PictureSize(), QSize(6, 4));
    EXPECT_EQ(image.CurrentImage().pixel(3, 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(LoadFailures, DamagedAndMissingFilesFailAndKeepThePictureOnShow) {
    test::TempDir dir;
    const QString good = QString::fromStdString(dir.File("good.png"));
    ASSERT_TRUE(Pattern(40, 30).save(good));
    const QString damaged = QString::fromStdString(dir.File("bad.jpg"));
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\xFF\xD8\xFF\xE0 not a picture at all");
    }
    TImage image;
    ASSERT_TRUE(Load(image, good, QSize(100, 100)));
    for (const QString& name : {damaged, QString::fromStdString(dir.File("missing.jpg"))}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(Load(image, name, QSize(100, 100)));
        EXPECT_EQ(image.PictureSize(), QSize(40, 30));
    }
}

// Whether `c` is within `tolerance` of the colour `want` on every channel.
bool Near(QColor c, test::Rgb want, int tolerance = 14) {
    return std::abs(c.red() - want.r) <= tolerance && std::abs(c.green() - want.g) <= tolerance &&
           std::abs(c.blue() - want.b) <= tolerance;
}

// A 41-megapixel JPEG, stored turned by its EXIF orientation or not: held reduced, and every zoom
// shows the right pixels in the right place (the parts beyond the held copy decoded from the
// file).
TEST(LargePictures, AJpegOverTheBoundIsHeldReducedAndShowsTheRightPixelsAtEveryZoom) {
    test::TempDir dir;
    const int w = 8192, h = 5000;
    const QString name = QString::fromStdString(dir.File("large.jpg"));
    ASSERT_TRUE(test::WriteLargeJpeg(name.toStdString(), w, h));
    for (const int orientation : {1, 6, 3}) {
        SCOPED_TRACE(orientation);
        {
            TExifInfo info;
            TEntryItem& entry = info.Entrys().AddTag(0x0112);
            entry.SetIFD(eiTIFF);
            entry.AddData(uint64_t(orientation), ftShort);
            ASSERT_TRUE(info.WriteExif(name.toStdString(), false));
        }
        // Upright picture pixel -> the stored one whose colour it shows.
        const bool turned = orientation == 6;
        const QSize full = turned ? QSize(h, w) : QSize(w, h);
        auto stored = [&](int x, int y) {
            if (orientation == 6) return QPoint(y, h - 1 - x);
            if (orientation == 3) return QPoint(w - 1 - x, h - 1 - y);
            return QPoint(x, y);
        };
        TImage image;
        image.SetProportional(true);
        image.SetStretch(true);
        ASSERT_TRUE(Load(image, name));
        EXPECT_EQ(image.FullSize(), full);
        EXPECT_EQ(image.PictureSize(), full);
        EXPECT_EQ(image.CurrentImage().size(), full / 2) << "held at half size: within the bound";
        // Fitted, at 100 % about the middle, and at 800 %: the grabbed pixels at the centres of
        // blocks have the blocks' colours.
        for (const int percent : {5, 100, 800}) {
            SCOPED_TRACE(percent);
            image.resize(full * percent / 100);
            const QRect area =
                percent == 5 ? image.rect()
                             : QRect(full.width() * percent / 200, full.height() * percent / 200, 400, 300);
            const QImage shot = image.grab(area).toImage();
            // Points of the grab, far enough from the edges of the stored picture's blocks that
            // compression leaves their colours alone, have their blocks' colours.
            int checked = 0;
            for (int y = 2; y < shot.height() - 2; y += 7)
                for (int x = 2; x < shot.width() - 2; x += 7) {
                    const QPoint picture = (area.topLeft() + QPoint(x, y)) * 100 / percent;
                    if (picture.x() >= full.width() || picture.y() >= full.height()) continue;
                    const QPoint from = stored(picture.x(), picture.y());
                    const int edge = percent == 5 ? 60 : 16;  // a grabbed pixel averages 20 x 20 when fitted
                    if (std::abs(from.x() % 256 - 128) > 128 - edge ||
                        std::abs(from.y() % 256 - 128) > 128 - edge)
                        continue;
                    ++checked;
                    EXPECT_TRUE(Near(shot.pixelColor(x, y), test::LargeJpegColour(from.x(), from.y())))
                        << x << "," << y << " of the grab";
                }
            EXPECT_GT(checked, 0);
        }
    }
}

// Qt refuses pictures of more than 128 MB decoded unless told otherwise: a 36-megapixel PNG
// (137 MB) shows.
TEST(LargePictures, APngOverQtsDefaultLimitShows) {
    test::TempDir dir;
    const QString name = QString::fromStdString(dir.File("large.png"));
    {
        QImage picture(6000, 6000, QImage::Format_RGB32);
        picture.fill(QColor(10, 120, 90));
        ASSERT_TRUE(picture.save(name, "PNG", 100));
    }
    TImage image;
    ASSERT_TRUE(Load(image, name));
    EXPECT_EQ(image.PictureSize(), QSize(6000, 6000));
    EXPECT_EQ(image.CurrentImage().pixelColor(3000, 3000), QColor(10, 120, 90));
}

// A fitted picture is reduced by averaging areas, not by sampling: one-pixel stripes become an
// even grey. Zoomed in, each picture pixel is a sharp square of its own colour.
TEST(LargePictures, FittedIsAveragedAndZoomedInIsSharp) {
    QImage stripes(403, 301, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    TImage image;
    image.SetProportional(true);
    image.SetStretch(true);
    image.SetPicture(stripes);
    image.resize(97, 72);
    const QImage fitted = image.grab().toImage();
    for (int x = 2; x < 95; ++x) EXPECT_NEAR(qGray(fitted.pixel(x, 30)), 128, 24) << x;
    image.resize(403 * 8, 301 * 8);
    const QImage zoomed = image.grab(QRect(80, 80, 64, 64)).toImage();
    for (int x = 0; x < 64; ++x) {
        const int gray = qGray(zoomed.pixel(x, 10));
        EXPECT_EQ(gray, ((80 + x) / 8) % 2 ? 255 : 0) << x;
    }
}

}  // namespace
}  // namespace tarvelo
