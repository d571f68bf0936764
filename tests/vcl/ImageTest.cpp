// The picture control's loading while something else is let run, and the file that lets it run.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/TestFiles.h"
#include "vcl/Image.h"
#include "vcl/YieldingFile.h"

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

TEST(YieldingFile, YieldsBeforeReadsOnceTheIntervalHasPassedAndReadsTheSameBytes) {
    test::TempDir dir;
    const QString name = QString::fromStdString(dir.File("data.bin"));
    QByteArray bytes(100 * 1024, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 256);
    {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    struct Case {
        qint64 interval;
        bool yields;
    };
    for (const Case c : {Case{0, true}, Case{3600 * 1000, false}}) {
        SCOPED_TRACE(c.interval);
        int calls = 0;
        const std::function<void()> yield = [&] { ++calls; };
        TYieldingFile file(name, yield, c.interval);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QByteArray read;
        int reads = 0;
        while (!file.atEnd()) {
            read += file.read(4096);
            ++reads;
        }
        EXPECT_EQ(read, bytes);
        EXPECT_EQ(calls, c.yields ? reads : 0) << "one call before each read when the interval is 0";
    }
}

struct LoadCase {
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    const char* format;
    int w, h;
    QSize box;
    bool exact;
};

class LoadWhileYielding : public ::testing::TestWithParam<LoadCase> {};

// Letting the window run during a load changes nothing of what is loaded.
TEST_P(LoadWhileYielding, GivesThePictureAPlainLoadGives) {
    const LoadCase& c = GetParam();
    test::TempDir dir;
    const QString name = QString::fromStdString(dir.File(std::string("p.") + c.format));
    ASSERT_TRUE(Pattern(c.w, c.h).save(name, c.format, 95));

    TImage plain, yielding;
    ASSERT_TRUE(plain.LoadReduced(name, c.box, c.exact));
    // The callback runs the event loop, as the window's does.
    ASSERT_TRUE(yielding.LoadReduced(name, c.box, c.exact, [] { QCoreApplication::processEvents(); }));
    EXPECT_EQ(yielding.PictureSize(), plain.PictureSize());
    EXPECT_EQ(yielding.CurrentImage(), plain.CurrentImage());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LoadWhileYielding,
    ::testing::Values(LoadCase{"LargeJpegReduced", "jpg", 2400, 1800, QSize(100, 75), true},
                      LoadCase{"JpegFittedToABox", "jpg", 640, 480, QSize(100, 100), false},
                      LoadCase{"JpegWhole", "jpg", 300, 200, QSize(), false},
                      LoadCase{"PngReduced", "png", 800, 600, QSize(100, 75), true},
                      LoadCase{"BmpWhole", "bmp", 90, 60, QSize(100, 100), false}),
    [](const ::testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

TEST(LoadWhileYieldingFailures, DamagedAndMissingFilesFailAndKeepThePictureOnShow) {
    test::TempDir dir;
    const QString good = QString::fromStdString(dir.File("good.png"));
    ASSERT_TRUE(Pattern(40, 30).save(good));
    const QString damaged = QString::fromStdString(dir.File("bad.jpg"));
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\xFF\xD8\xFF\xE0 not a picture at all");
    }
    int calls = 0;
    const std::function<void()> count = [&] { ++calls; };
    TImage image;
    ASSERT_TRUE(image.LoadReduced(good, QSize(100, 100), false, count));
    for (const QString& name : {damaged, QString::fromStdString(dir.File("missing.jpg"))}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(image.LoadReduced(name, QSize(100, 100), false, count));
        EXPECT_EQ(image.PictureSize(), QSize(40, 30));
    }
}

}  // namespace
}  // namespace tarvelo
