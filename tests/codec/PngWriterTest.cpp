// The fast PNG writer: the pixels and the text keys come back as written, with and without
// transparency, through the toolkit's own PNG reader.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "codec/PngWriter.h"

namespace tarvelo {
namespace {

QImage Decode(const QByteArray& png) {
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

TEST(PngWriter, PixelsAndTextKeysComeBackAsWritten) {
    struct Case {
        const char* name;
        QImage::Format format;
        bool alpha;
    };
    for (const Case& c :
         {Case{"opaque", QImage::Format_RGB32, false}, Case{"transparent", QImage::Format_ARGB32, true}}) {
        SCOPED_TRACE(c.name);
        // Every pixel its own colour, so that a wrong filter or row shows.
        QImage picture(37, 23, c.format);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y,
                                      QColor(x * 7, y * 11, (x * y) % 256, c.alpha ? (x + y) * 5 : 255));
        const QByteArray png =
            EncodePng(picture, {{"Thumb::URI", "file:///tmp/a%20b.jpg"}, {"Thumb::MTime", "1700000000"}});
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage back = Decode(png);
        ASSERT_EQ(back.size(), picture.size());
        EXPECT_EQ(back.hasAlphaChannel(), c.alpha);
        EXPECT_EQ(back.text("Thumb::URI"), "file:///tmp/a%20b.jpg");
        EXPECT_EQ(back.text("Thumb::MTime"), "1700000000");
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32),
                  picture.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(PngWriter, ANullPictureGivesNothing) {
    EXPECT_TRUE(EncodePng(QImage(), {}).isEmpty());
}

}  // namespace
}  // namespace tarvelo
