// Where thumbnails come from: the desktop's shared cache (named, keyed and checked as the
// freedesktop Thumbnail Managing Standard says), the embedded EXIF thumbnail, the reduced decode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "exif/ExifInfo.h"
#include "support/TestFiles.h"
#include "viewer/thumbnails/ThumbnailMaker.h"

namespace tarvelo {
namespace {

// A single flat colour means that one sampled pixel is enough to tell which image a result was
// made from.
QImage Solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Compares channel by channel, because JPEG compression and scaling shift colours slightly. The
// default of 20 still keeps the test colours apart: the green (0, 160, 0) and the magenta (200, 0,
// 200) differ by at least 160 in every channel.
bool NearColour(QColor a, QColor b, int tolerance = 20) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// GoogleTest builds this fixture anew for each test, so every test starts with its own folder and
// a cache root inside it that no other test has filled.
class Thumbnails : public ::testing::Test {
  protected:
    // Builds the path only; the test has to create the file itself, and some tests leave it
    // missing on purpose.
    QString File(const QString& name) const { return QString::fromStdString(dir.Path()) + "/" + name; }
    test::TempDir dir;
    // Must stay declared after dir: members are initialised in the order of declaration, and this
    // initialiser already uses dir's path.
    TThumbnailCache cache{QString::fromStdString(dir.Path()) + "/cache/thumbnails"};
};

TEST_F(Thumbnails, EntriesAreNamedAsTheStandardsExample) {
    // Nothing creates these paths, so the URI and the entry name have to come from the text of the
    // path alone.
    EXPECT_EQ(TThumbnailCache::UriOf("/home/jens/photos/me.png"), "file:///home/jens/photos/me.png");
    EXPECT_EQ(TThumbnailCache::EntryName("file:///home/jens/photos/me.png"),
              "c6ee772d9e49320e97ec29a7eb5b1697.png");
    // Spaces and other languages' letters are escaped in the URI (UTF-8, percent-encoded).
    EXPECT_EQ(TThumbnailCache::UriOf("/tmp/a b/写真.jpg"), "file:///tmp/a%20b/%E5%86%99%E7%9C%9F.jpg");
    // The flag picks only the folder, false for normal and true for large. The file name is the
    // same in both, since it depends on the picture's URI and not on the size of the thumbnail.
    EXPECT_EQ(cache.EntryPath("/home/jens/photos/me.png", false),
              cache.Root() + "/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(cache.EntryPath("/home/jens/photos/me.png", true),
              cache.Root() + "/large/c6ee772d9e49320e97ec29a7eb5b1697.png");
}

TEST_F(Thumbnails, AnEntryIsWrittenWithItsKeysAndUsedOnlyWhileCurrent) {
    const QString picture = File("p.jpg");
    ASSERT_TRUE(Solid(640, 480, Qt::darkCyan).save(picture));
    const QDateTime modified = QFileInfo(picture).lastModified();
    const qint64 size = QFileInfo(picture).size();
    // The image is handed over at full size and Write reduces it: 640 x 480 divided by 5 gives the
    // 128 x 96 expected below. The time and size passed along are those of the picture file, not
    // of the thumbnail.
    ASSERT_TRUE(cache.Write(picture, modified, size, Solid(640, 480, Qt::darkCyan), false));
    const QString entry = cache.EntryPath(picture, false);
    // A PNG of at most 128 pixels, the user's alone, with the keys.
    QImage written(entry, "png");
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(128, 96));
    EXPECT_EQ(written.text("Thumb::URI"), TThumbnailCache::UriOf(picture));
    // The time is kept in whole seconds, so two writes within one second look alike by time. That
    // is why the file's size is stored and compared as well.
    EXPECT_EQ(written.text("Thumb::MTime"), QString::number(modified.toSecsSinceEpoch()));
    EXPECT_EQ(written.text("Thumb::Size"), QString::number(size));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(entry).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Hidden files are counted too, so a leftover temporary whose name starts with a dot would
    // also make this more than the one entry.
    EXPECT_EQ(QDir(QFileInfo(entry).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary left";
    EXPECT_FALSE(cache.Read(picture, modified, false).isNull());
    EXPECT_TRUE(cache.Read(picture, modified, true).isNull()) << "large is another folder";
    // Stale: another time, another size, another file's entry under this name.
    EXPECT_TRUE(cache.Read(picture, modified.addSecs(1), false).isNull());
    // Written again within the same second, with another size.
    ASSERT_TRUE(Solid(640, 480, Qt::red).save(picture, "JPEG", 10));
    {
        // Puts the old modification time back on the rewritten picture, so that the time matches
        // the entry again and only the size can give the change away. The inner block closes the
        // file before its time and size are read below.
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // A precondition of the next check: had quality 10 happened to give the same number of bytes,
    // the entry would rightly count as current.
    ASSERT_NE(QFileInfo(picture).size(), size);
    EXPECT_TRUE(cache.Read(picture, QFileInfo(picture).lastModified(), false).isNull()) << "size differs";
    QImage foreign = written;
    foreign.setText("Thumb::URI", "file:///somewhere/else.jpg");
    ASSERT_TRUE(foreign.save(entry, "PNG"));
    EXPECT_TRUE(cache.Read(picture, modified, false).isNull());
    // Writing turned off writes nothing.
    TThumbnailCache readOnly(cache.Root(), false);
    EXPECT_FALSE(readOnly.Write(File("other.jpg"), modified, 1, Solid(10, 10, Qt::red), false));
    // Both caches share one root, so the writable one can name the place where the entry would
    // have landed.
    EXPECT_FALSE(QFileInfo::exists(cache.EntryPath(File("other.jpg"), false)));
}

TEST_F(Thumbnails, AFileThatFailsIsNotedAndNotTriedAgainWhileUnchanged) {
    const QString damaged = File("bad.jpg");
    test::WriteFile(damaged.toStdString(), test::FromString("\xFF\xD8\xFF\xE0 damaged"));
    // Passing the cache matters here: the failure is noted in it, at the path that FailurePath
    // gives for this picture.
    const TThumbnail first = MakeThumbnailImage(damaged, 1, &cache);
    EXPECT_EQ(first.source, TThumbnailSource::Failed);
    const QString failure = cache.FailurePath(damaged);
    // Only the start of the folder's name is checked, so what follows the prefix may change
    // without breaking this test.
    EXPECT_TRUE(failure.startsWith(cache.Root() + "/fail/tarvelo-"));
    EXPECT_TRUE(QFileInfo::exists(failure));
    EXPECT_TRUE(cache.Failed(damaged, QFileInfo(damaged).lastModified()));
    // Changed (here: made whole with another size, in the same second): tried again.
    ASSERT_TRUE(Solid(64, 48, Qt::blue).save(damaged, "JPEG"));
    EXPECT_FALSE(cache.Failed(damaged, QFileInfo(damaged).lastModified()));
    // The test does not remove the earlier note. That it no longer fits the file has to be enough
    // for the picture to be decoded.
    EXPECT_EQ(MakeThumbnailImage(damaged, 1, &cache).source, TThumbnailSource::Decoded);
}

TEST_F(Thumbnails, TheCacheThenTheEmbeddedThumbnailThenTheDecode) {
    const QString picture = File("photo.jpg");
    // Saved by QImage, the picture carries no embedded thumbnail, so with an empty cache only the
    // decode is left.
    ASSERT_TRUE(Solid(1600, 1200, QColor(0, 160, 0)).save(picture, "JPEG", 90));
    // A first listing decodes and writes the entry; the next reads it.
    TThumbnail made = MakeThumbnailImage(picture, 1, &cache);
    EXPECT_EQ(made.source, TThumbnailSource::Decoded);
    // At ratio 1 the longer side is 100 pixels: 1600 x 1200 divided by 16 is 100 x 75. At ratio 2,
    // further down, it is 200 x 150.
    EXPECT_EQ(made.image.size(), QSize(100, 75));
    EXPECT_EQ(made.held, QSize(100, 75));
    // The same call again, now with the entry in place. The size must not depend on the source, so
    // the result is 100 x 75 once more.
    made = MakeThumbnailImage(picture, 1, &cache);
    EXPECT_EQ(made.source, TThumbnailSource::Cache);
    EXPECT_EQ(made.image.size(), QSize(100, 75));
    EXPECT_TRUE(NearColour(made.image.pixelColor(50, 37), QColor(0, 160, 0)));
    // At ratio 2 the large entry is wanted: made once, then read.
    EXPECT_EQ(MakeThumbnailImage(picture, 2, &cache).source, TThumbnailSource::Decoded);
    // This depends on the large entry written by the call just before. The normal entry from ratio
    // 1 holds at most 128 pixels and could not fill 200.
    made = MakeThumbnailImage(picture, 2, &cache);
    EXPECT_EQ(made.source, TThumbnailSource::Cache);
    EXPECT_EQ(made.image.size(), QSize(200, 150));
    // Without a cache, a decode.
    EXPECT_EQ(MakeThumbnailImage(picture, 1, nullptr).source, TThumbnailSource::Decoded);
}

// A JPEG with an embedded thumbnail of another colour than the picture, so that what is shown
// says where it came from.
void WithEmbedded(const QString& path, QSize picture, QSize thumb, int orientation = 1) {
    // ASSERT macros need a function that returns void, and a failure here leaves only this helper;
    // the calling test runs on.
    ASSERT_TRUE(Solid(picture.width(), picture.height(), QColor(0, 160, 0)).save(path, "JPEG", 90));
    const QString thumbPath = path + ".thumb.jpg";
    QImage t = Solid(thumb.width(), thumb.height(), QColor(200, 0, 200));
    // Its top left quarter white, to see the orientation.
    for (int y = 0; y < thumb.height() / 2; ++y)
        for (int x = 0; x < thumb.width() / 2; ++x) t.setPixel(x, y, qRgb(255, 255, 255));
    ASSERT_TRUE(t.save(thumbPath, "JPEG", 95));
    // In exiftool's syntax the # sets the orientation by its number instead of its description,
    // and <= takes the tag's value from the named file. With -overwrite_original no backup copy of
    // the picture is left in the folder.
    const test::RunResult r =
        test::Run({"exiftool", "-q", "-overwrite_original", "-Orientation#=" + std::to_string(orientation),
                   "-ThumbnailImage<=" + thumbPath.toStdString(), path.toStdString()});
    ASSERT_EQ(r.status, 0) << r.err;
}

TEST_F(Thumbnails, TheEmbeddedThumbnailIsUsedWhenItShowsTheWholePicture) {
    if (!test::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool missing";
    // The thumbnail counts only if its shape fits the picture's. For 1500 x 1000, a width of 160
    // calls for a height of 106.7, so 107 passes and 120 does not; for 1600 x 900 it calls for 90.
    // The last case has the right shape, but its 80 pixels cannot fill the 100 of the cell.
    const struct {
        const char* name;
        QSize picture, thumb;
        TThumbnailSource expected;
    } cases[] = {
        {"4:3 with 4:3", {1600, 1200}, {160, 120}, TThumbnailSource::Embedded},
        {"3:2 with a rounded 3:2", {1500, 1000}, {160, 107}, TThumbnailSource::Embedded},
        {"3:2 with black bars (160 x 120)", {1500, 1000}, {160, 120}, TThumbnailSource::Decoded},
        {"16:9 with another crop", {1600, 900}, {160, 120}, TThumbnailSource::Decoded},
        {"too small for the cell", {1600, 1200}, {80, 60}, TThumbnailSource::Decoded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop variable refers to the array's own element, so the subtraction gives its index
        // and each case gets a file of its own, e0.jpg to e4.jpg.
        const QString path = File(QString("e%1.jpg").arg(&c - cases));
        WithEmbedded(path, c.picture, c.thumb);
        // No cache is passed, so the answer can only come from the file itself.
        const TThumbnail made = MakeThumbnailImage(path, 1, nullptr);
        EXPECT_EQ(made.source, c.expected);
        // Sampled near the bottom right corner, because the embedded thumbnail's top left quarter
        // is white and would match neither colour.
        const QColor seen = made.image.pixelColor(made.image.width() - 5, made.image.height() - 5);
        EXPECT_TRUE(NearColour(
            seen, c.expected == TThumbnailSource::Embedded ? QColor(200, 0, 200) : QColor(0, 160, 0)));
    }
    // The picture's orientation turns its thumbnail too: 6 turns a quarter clockwise, the white
    // quarter goes top right.
    const QString turned = File("turned.jpg");
    WithEmbedded(turned, {1600, 1200}, {160, 120}, 6);
    const TThumbnail made = MakeThumbnailImage(turned, 1, nullptr);
    EXPECT_EQ(made.source, TThumbnailSource::Embedded);
    // The stored 160 x 120 becomes 120 x 160 when turned, and reduced to a longer side of 100 that
    // is 75 x 100. The white quarter then covers x from about 38 and y up to 50, so (60, 15) lies
    // inside it and (15, 15) to its left.
    EXPECT_EQ(made.image.size(), QSize(75, 100));
    EXPECT_TRUE(NearColour(made.image.pixelColor(60, 15), Qt::white));
    EXPECT_TRUE(NearColour(made.image.pixelColor(15, 15), QColor(200, 0, 200)));
}

// The desktop's thumbnailer: the longer side as asked (never more than the picture), upright, from
// the embedded thumbnail when it shows the whole picture with pixels enough.
TEST_F(Thumbnails, ForTheDesktopTheLongerSideIsTheSizeAskedAndTheEmbeddedOneIsUsedWhenItIsEnough) {
    if (!test::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool missing";
    // The embedded thumbnail's longer side of 160 is enough for 128 but not for 256. Sizes are
    // given upright, so orientation 6 swaps the sides: 128 x 96 becomes 96 x 128. For 1500 x 1000
    // the shorter side comes to 85.3 and is expected as 85. The last picture keeps its 100 x 75,
    // as nothing is enlarged.
    const struct {
        const char* name;
        QSize picture, thumb;
        int orientation, size;
        TThumbnailSource expected;
        QSize made;
    } cases[] = {
        {"embedded, large enough", {1600, 1200}, {160, 120}, 1, 128, TThumbnailSource::Embedded, {128, 96}},
        {"embedded, too small", {1600, 1200}, {160, 120}, 1, 256, TThumbnailSource::Decoded, {256, 192}},
        {"embedded with black bars", {1500, 1000}, {160, 120}, 1, 128, TThumbnailSource::Decoded, {128, 85}},
        {"embedded, turned", {1600, 1200}, {160, 120}, 6, 128, TThumbnailSource::Embedded, {96, 128}},
        {"decoded, turned", {1600, 1200}, {80, 60}, 6, 256, TThumbnailSource::Decoded, {192, 256}},
        {"a picture smaller than asked", {100, 75}, {80, 60}, 1, 256, TThumbnailSource::Decoded, {100, 75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = File(QString("d%1.jpg").arg(&c - cases));
        WithEmbedded(path, c.picture, c.thumb, c.orientation);
        // Starts with a value that no case expects, so a call that forgot to report its source
        // would fail the comparison.
        TThumbnailSource source = TThumbnailSource::Failed;
        const QImage made = DesktopThumbnail(path, c.size, &source);
        EXPECT_EQ(source, c.expected);
        EXPECT_EQ(made.size(), c.made);
        // The bottom right corner stays clear of the white quarter both as stored (top left) and
        // turned by 6 (top right).
        const QColor corner = made.pixelColor(made.width() - 3, made.height() - 3);
        EXPECT_TRUE(NearColour(
            corner, c.expected == TThumbnailSource::Embedded ? QColor(200, 0, 200) : QColor(0, 160, 0)));
        // Upright: the thumbnail's white quarter, top left as stored, is top right turned by 6.
        if (c.expected == TThumbnailSource::Embedded && c.orientation == 6) {
            EXPECT_TRUE(NearColour(made.pixelColor(made.width() - 10, 10), Qt::white));
        }
    }
    EXPECT_TRUE(DesktopThumbnail(File("missing.jpg"), 128).isNull());
}

TEST_F(Thumbnails, TheThumbnailerCommandWritesAPngWholeOrNothing) {
    ASSERT_TRUE(Solid(640, 480, QColor(0, 160, 0)).save(File("p.jpg"), "JPEG", 90));
    ASSERT_TRUE(Solid(300, 200, QColor(0, 160, 0)).save(File("p.webp"), "WEBP"));
    ASSERT_TRUE(Solid(300, 200, QColor(0, 160, 0)).save(File("p.tif"), "TIFF"));
    // Named as a JPEG but holding plain text, so it has to fail by its content.
    test::WriteFile(File("text.jpg").toStdString(), test::FromString("not a picture"));
    const struct {
        QString input;
        QString size;
        // The exit status expected of the program: 0 when the thumbnail is written, 1 when the
        // input gives none, 2 when the size is not a number.
        int status;
        // An empty initialiser makes an invalid QSize, which the loop reads as no output expected.
        QSize made;  // none: no output file
    } cases[] = {
        {File("p.jpg"), "128", 0, {128, 96}},
        {"file://" + File("p.jpg"), "256", 0, {256, 192}},  // as file managers pass it
        {File("p.webp"), "128", 0, {128, 85}},
        {File("p.tif"), "512", 0, {300, 200}},  // never more than the picture
        {File("text.jpg"), "128", 1, {}},
        {File("missing.jpg"), "128", 1, {}},
        {File("p.jpg"), "large", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString() + " " + c.size.toStdString());
        // Each case writes to its own name, so an output left by an earlier case cannot pass for
        // the result of a later one.
        const QString out = File(QString("out%1.png").arg(&c - cases));
        const test::RunResult r = test::Run({TARVELO_PROGRAM, "--thumbnailer", c.size.toStdString(),
                                             c.input.toStdString(), out.toStdString()});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(QFileInfo::exists(out), c.made.isValid());
        if (c.made.isValid()) {
            QImageReader png(out);
            EXPECT_EQ(png.format(), "png");
            EXPECT_EQ(png.size(), c.made);
        }
    }
    // Finished outputs end in .png and do not match; the pattern finds names with something more
    // after it, such as out0.png.tmp.
    const QStringList left = QDir(QString::fromStdString(dir.Path())).entryList({"*.png.*"}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << "no temporary file left: " << left.join(", ").toStdString();
}

// The package's thumbnailer entry names the RAW types, and its command makes their thumbnails
// from the preview the camera embedded, upright (a DNG made by make-raw-fixture.py: a red
// preview over green sensor data, stored turned a quarter clockwise).
TEST_F(Thumbnails, TheThumbnailerEntryMakesThumbnailsOfRawFiles) {
    if (!test::HaveProgram("python3")) GTEST_SKIP() << "python3 missing";
    QFile entry(TARVELO_SOURCE_DIR "/packaging/tarvelo.thumbnailer");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QString exec;
    QStringList types;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split('\n')) {
        // 5 and 9 are the lengths of the two keys with their equals signs. Skipping empty parts
        // drops the piece after a closing semicolon in the list of types.
        if (line.startsWith("Exec=")) exec = line.mid(5);
        if (line.startsWith("MimeType=")) types = line.mid(9).split(';', Qt::SkipEmptyParts);
    }
    // Each of these must be present; the entry may name further types without failing the test.
    for (const char* type : {"image/x-adobe-dng", "image/x-canon-cr2", "image/x-canon-cr3",
                             "image/x-nikon-nef", "image/x-sony-arw", "image/x-olympus-orf",
                             "image/x-panasonic-rw2", "image/x-fuji-raf", "image/x-pentax-pef"})
        EXPECT_TRUE(types.contains(type)) << type;
    const QString dng = File("raw.dng");
    const test::RunResult made =
        test::Run({"python3", TARVELO_SOURCE_DIR "/tests/support/make-raw-fixture.py", dng.toStdString(),
                   "--preview", "600x400", "--orientation", "6"});
    ASSERT_EQ(made.status, 0) << made.err;
    // The command as a file manager runs it: %s the size, %i the input's URI, %o the output.
    std::vector<std::string> argv;
    // The line is split before the placeholders are filled in, so a path containing spaces would
    // still arrive as one argument. The loop takes a copy because the replacements change it.
    for (QString arg : exec.split(' ', Qt::SkipEmptyParts)) {
        // Runs the program under test instead of whatever the search path would find by that name.
        if (arg == "tarvelo") arg = TARVELO_PROGRAM;
        arg.replace("%s", "256").replace("%i", "file://" + dng).replace("%o", File("raw.png"));
        argv.push_back(arg.toStdString());
    }
    const test::RunResult r = test::Run(argv);
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage thumbnail(File("raw.png"), "png");
    // The 600 x 400 preview is 400 x 600 once upright. With a longer side of 256 the other comes
    // to 170.7, expected here as 170.
    EXPECT_EQ(thumbnail.size(), QSize(170, 256)) << "upright, the longer side as asked";
    // Red near the middle shows that the preview was used; developed sensor data would be green.
    EXPECT_TRUE(NearColour(thumbnail.pixelColor(80, 120), QColor(255, 0, 0)))
        << thumbnail.pixelColor(80, 120).name().toStdString();
}

TEST(ThumbnailProportions, MatchWithinOnePixelOfRoundingEitherWay) {
    // For 6000 x 4000 a width of 160 calls for a height of 106.7, so both 106 and 107 match, while
    // 120 is far off. Sides are not swapped to find a match: 160 x 120 does not fit 3000 x 4000,
    // but 120 x 160 does. A zero size on either side gives no match.
    const struct {
        int tw, th, pw, ph;
        bool match;
    } cases[] = {
        {160, 120, 4000, 3000, true},  {160, 106, 6000, 4000, true},  {160, 107, 6000, 4000, true},
        {160, 120, 6000, 4000, false}, {160, 90, 1920, 1080, true},   {160, 120, 1920, 1080, false},
        {120, 160, 3000, 4000, true},  {160, 120, 3000, 4000, false}, {0, 0, 10, 10, false},
        {160, 120, 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailProportionsMatch(c.tw, c.th, c.pw, c.ph), c.match)
            << c.tw << "x" << c.th << " of " << c.pw << "x" << c.ph;
}

}  // namespace
}  // namespace tarvelo
