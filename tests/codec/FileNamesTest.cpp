// File names as the window holds them: a name that is no UTF-8 (a card's Latin-1 or Shift-JIS) is
// listed, stat'ed, opened, read by Qt's image readers and given to other programs by its bytes;
// ordinary names are as Qt and the desktop spell them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include "codec/FileNames.h"
#include "support/ExifBuilder.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

const std::string kLatin1 = "caf\xE9.png";             // "café.png" as Latin-1
const std::string kShiftJis = "\x8E\xCA\x90\x5E.jpg";  // "写真.jpg" as Shift-JIS

TEST(FileNames, AnyNameComesBackAsItsBytesAndIsShownWithReplacementCharacters) {
    for (const std::string& bytes : std::vector<std::string>{
             "/tmp/IMG_0001.JPG", "/tmp/写真.jpg", "/tmp/" + kLatin1, "/tmp/" + kShiftJis, "/tmp/\xFF\xFE"}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(NativeFileName(PathFromNative(bytes)), bytes);
    }
    EXPECT_EQ(PathFromNative("/tmp/写真.jpg"), QString::fromUtf8("/tmp/写真.jpg"))
        << "UTF-8 reads as Qt reads it";
    EXPECT_EQ(ShownName(PathFromNative(kLatin1)), QString::fromUtf8("caf\uFFFD.png"));
    EXPECT_NE(PathFromNative(kLatin1), PathFromNative("caf\xEF\xBF\xBD.png"))
        << "a name with U+FFFD itself is another file";
}

class FileNamesOnDisk : public ::testing::Test {
  protected:
    QString Path(const std::string& name) const { return PathFromNative(dir.File(name)); }
    void Make(const std::string& name, const QByteArray& bytes) const {
        test::WriteFile(dir.File(name), test::Bytes(bytes.begin(), bytes.end()));
    }
    test::TempDir dir;
};

TEST_F(FileNamesOnDisk, AFolderListsItsFilesByTheirBytesAndNotItsFolders) {
    Make(kLatin1, "a");
    Make(kShiftJis, "bb");
    Make("plain.jpg", "ccc");
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.File("folder").c_str(), dir.File("link-to-folder").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("plain.jpg").c_str(), dir.File("link.jpg").c_str()), 0);
    QStringList names = FileNamesIn(QString::fromStdString(dir.Path()));
    names.sort();
    QStringList expected{PathFromNative(kLatin1), PathFromNative(kShiftJis), "link.jpg", "plain.jpg"};
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(FileNamesIn(Path("nothing-here")).isEmpty());

    const TPathFacts facts = PathFacts(Path(kShiftJis));
    EXPECT_TRUE(facts.exists && facts.file && !facts.folder);
    EXPECT_EQ(facts.size, 2);
    struct stat st {};
    ASSERT_EQ(::stat(dir.File(kShiftJis).c_str(), &st), 0);
    EXPECT_EQ(facts.modified.toMSecsSinceEpoch(),
              qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    EXPECT_TRUE(PathFacts(Path("folder")).folder);
    EXPECT_FALSE(PathFacts(Path("gone.jpg")).exists);
    // A link to nothing: no file, but its name is taken.
    ASSERT_EQ(::symlink(dir.File("gone.jpg").c_str(), dir.File("dangling.jpg").c_str()), 0);
    EXPECT_FALSE(PathFacts(Path("dangling.jpg")).exists);
    EXPECT_TRUE(PathTaken(Path("dangling.jpg")));
    EXPECT_FALSE(PathTaken(Path("gone.jpg")));
}

TEST_F(FileNamesOnDisk, AFileOpenedByItsBytesKeepsItsNameForQtsReaders) {
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 90));
    const QString written = QString::fromStdString(dir.File("w.png"));
    ASSERT_TRUE(picture.save(written, "PNG"));
    ASSERT_EQ(::rename(dir.File("w.png").c_str(), dir.File(kLatin1).c_str()), 0);

    TNamedFile file(Path(kLatin1));
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.fileName(), Path(kLatin1));
    QImageReader reader(&file);
    EXPECT_EQ(reader.format(), "png");
    const QImage read = reader.read();
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.pixelColor(3, 2), QColor(200, 30, 90));
    EXPECT_FALSE(TNamedFile(Path("gone.png")).isOpen());
}

TEST(FileNames, AddressesAreTheDesktopsAndComeBackAsTheBytes) {
    const struct {
        const char* path;  // bytes
        const char* url;
    } cases[] = {
        {"/tmp/a b/c.jpg", "file:///tmp/a%20b/c.jpg"},
        {"/tmp/写真.jpg", "file:///tmp/%E5%86%99%E7%9C%9F.jpg"},
        {"/tmp/caf\xE9.jpg", "file:///tmp/caf%E9.jpg"},
        {"/tmp/p!$&'()*+,;=:@~.jpg", "file:///tmp/p!$&'()*+,;=:@~.jpg"},
        {"/tmp/x[1]#?%.jpg", "file:///tmp/x%5B1%5D%23%3F%25.jpg"},  // brackets as GLib writes them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = PathFromNative(c.path);
        EXPECT_EQ(FileUrl(path), QByteArray(c.url));
        EXPECT_EQ(PathFromFileUrl(c.url), path);
        // Qt keeps the bytes of an address it is given, as a drop hands it over.
        EXPECT_EQ(PathFromFileUrl(QUrl::fromEncoded(c.url).toEncoded()), path);
    }
    EXPECT_EQ(PathFromFileUrl("file://localhost/tmp/a.jpg"), "/tmp/a.jpg");
    EXPECT_EQ(PathFromFileUrl("file:/tmp/a.jpg"), "/tmp/a.jpg");
    EXPECT_EQ(PathFromFileUrl("file:///tmp/a.jpg?x=1#top"), "/tmp/a.jpg");
    EXPECT_TRUE(PathFromFileUrl("file://server/tmp/a.jpg").isEmpty());
    EXPECT_TRUE(PathFromFileUrl("https://example.org/a.jpg").isEmpty());
    // A relative path is made absolute from the working folder.
    EXPECT_EQ(FileUrl("a.jpg"), FileUrl(QDir::current().absoluteFilePath("a.jpg")));
}

}  // namespace
}  // namespace tarvelo
