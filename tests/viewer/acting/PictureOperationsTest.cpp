// Acting on pictures: a turn and its undo, the trash and bringing back, deleting for good,
// renaming with its refusals, and the shared thumbnail cache following each.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QUrl>

#include "exif/ExifInfo.h"
#include "support/TestFiles.h"
#include "viewer/acting/PictureOperations.h"

namespace tarvelo {
namespace {

class Operations : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::HaveProgram("convert") || !test::HaveProgram("djpeg"))
            GTEST_SKIP() << "ImageMagick or djpeg missing";
        // The trash of this test: the desktop's "home trash" under XDG_DATA_HOME, with the home
        // on the same file system as the pictures (a file elsewhere goes to that file system's
        // own trash).
        had = qgetenv("XDG_DATA_HOME");
        hadHome = qgetenv("HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(Path("data")));
        qputenv("HOME", QFile::encodeName(Path("")));
        QDir().mkpath(Path("pics"));
        QDir().mkpath(Path("data"));
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", had);
        qputenv("HOME", hadHome);
    }
    QString Path(const QString& name) const { return QString::fromStdString(dir.Path()) + "/" + name; }
    QString Picture(const QString& name) {
        const QString file = Path("pics/" + name);
        EXPECT_EQ(test::Run({"convert", "-size", "64x48", "gradient:red-blue", "-quality", "95",
                             file.toStdString()})
                      .status,
                  0);
        return file;
    }
    static std::string Pixels(const QString& file) {
        return test::Run({"djpeg", "-ppm", file.toStdString()}).out;
    }
    // A current cache entry for the file (as the window writes them).
    void Cache(const TThumbnailCache& cache, const QString& file) {
        QImage entry(16, 12, QImage::Format_RGB32);
        entry.fill(Qt::red);
        const QFileInfo info(file);
        ASSERT_TRUE(cache.Write(file, info.lastModified(), info.size(), entry, false));
    }
    test::TempDir dir;
    QByteArray had, hadHome;
};

TEST_F(Operations, ATurnIsUndoneByTheOppositeTurnAndItsThumbnailIsMadeAgain) {
    TThumbnailCache cache(Path("thumbnails"), true);
    TPictureOperations ops(&cache);
    const QString file = Picture("a.jpg");
    const std::string before = Pixels(file);
    Cache(cache, file);
    TOperationResult r = ops.Turn(file, true);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(QImage(file).size(), QSize(48, 64));
    EXPECT_FALSE(QFileInfo::exists(cache.EntryPath(file, false))) << "the stale entry is gone";
    r = ops.Turn(file, true);
    ASSERT_TRUE(r.done);
    // Undone one after another: the half turn, then the quarter.
    ASSERT_TRUE(ops.Undo().done);
    EXPECT_EQ(QImage(file).size(), QSize(48, 64));
    ASSERT_TRUE(ops.Undo().done);
    EXPECT_TRUE(Pixels(file) == before) << "the same pixels as at first";
    EXPECT_FALSE(ops.CanUndo());
    EXPECT_FALSE(ops.Undo().done);
    // Another kind of picture is not turned, and says why.
    const QString png = Path("pics/b.png");
    ASSERT_TRUE(QImage(file).save(png));
    r = ops.Turn(png, true);
    EXPECT_FALSE(r.done);
    EXPECT_FALSE(r.message.isEmpty());
}

TEST_F(Operations, TheTrashKeepsWhereAFileCameFromAndBringsItBack) {
    TThumbnailCache cache(Path("thumbnails"), true);
    TPictureOperations ops(&cache);
    const QString file = Picture("a.jpg");
    const QByteArray bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Cache(cache, file);
    TOperationResult r = ops.Trash(file);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(cache.EntryPath(file, false)));
    // As the freedesktop trash keeps it: the file under files/, its .trashinfo under info/.
    const QString info = Path("data/Trash/info/a.jpg.trashinfo");
    QFile infoFile(info);
    ASSERT_TRUE(infoFile.open(QIODevice::ReadOnly)) << info.toStdString();
    const QString text = QString::fromUtf8(infoFile.readAll());
    infoFile.close();
    EXPECT_TRUE(text.startsWith("[Trash Info]\nPath=")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLatin1(QUrl::toPercentEncoding(file, "/")))) << text.toStdString();
    EXPECT_TRUE(text.contains("\nDeletionDate=")) << text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path("data/Trash/files/a.jpg")));

    // Not brought back over a file that now stands in its place.
    Picture("a.jpg");
    r = ops.Undo();
    EXPECT_FALSE(r.done);
    EXPECT_FALSE(r.message.isEmpty());
    QFile::remove(file);
    r = ops.Undo();
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.path, file);
    QFile back(file);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), bytes);
    EXPECT_FALSE(QFileInfo::exists(info)) << "its .trashinfo is gone with it";
    EXPECT_FALSE(QFileInfo::exists(Path("data/Trash/files/a.jpg")));

    // Deleted for good: gone, nothing to undo.
    r = ops.Delete(file);
    EXPECT_TRUE(r.done);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(ops.CanUndo());
}

TEST_F(Operations, ARenameIsRefusedWithItsReasonOrDoneAndUndone) {
    TThumbnailCache cache(Path("thumbnails"), true);
    TPictureOperations ops(&cache);
    const QString file = Picture("a.jpg");
    Picture("taken.jpg");
    const struct {
        const char* name;
        bool done;
    } cases[] = {{"", false},      {"  ", false}, {"x/y.jpg", false}, {"taken.jpg", false},
                 {"a.jpg", false}, {"..", false}, {"b.jpg", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TOperationResult r = ops.Rename(file, QString::fromUtf8(c.name));
        EXPECT_EQ(r.done, c.done);
        EXPECT_EQ(r.message.isEmpty(), c.done) << "a refusal says why";
    }
    EXPECT_TRUE(QFileInfo::exists(Path("pics/b.jpg")));
    EXPECT_FALSE(QFileInfo::exists(file));
    // The cache entry moves with the file.
    Cache(cache, Path("pics/b.jpg"));
    const TOperationResult r = ops.Undo();
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.path, file);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(cache.EntryPath(Path("pics/b.jpg"), false)));
    EXPECT_FALSE(cache.Read(file, QFileInfo(file).lastModified(), false).isNull())
        << "the entry names a.jpg now";
}

TEST_F(Operations, AnExifValueIsWrittenOrRefusedWithItsReasonAndUndoneToTheSameBytes) {
    TPictureOperations ops;
    const QString file = Picture("a.jpg");
    const auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray original = bytes();
    const auto make = [&] {
        TExifInfo info;
        info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
        info.SetImageFileName(file.toStdString());
        return QString::fromStdU16String(info.Make()) + "|" +
               QString::fromStdU16String(info.DateTimeOriginalText());
    };
    const struct {
        const char* property;
        const char* value;
        bool done;
    } cases[] = {{"Make", "Someone's camera", true},
                 {"DateTimeOriginal", "2024/02/29 10:20:30", true},
                 {"DateTimeOriginal", "2023/02/29 10:20:30", false},  // no such day
                 {"DateTimeOriginal", "yesterday", false},
                 {"NoSuchProperty", "x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + "=" + c.value);
        const QByteArray before = bytes();
        const TOperationResult r = ops.SetExif(file, c.property, QString::fromUtf8(c.value));
        EXPECT_EQ(r.done, c.done) << r.message.toStdString();
        EXPECT_EQ(r.message.isEmpty(), c.done);
        if (!c.done) {
            EXPECT_EQ(bytes(), before) << "a refused value changes nothing";
        }
    }
    EXPECT_EQ(make(), "Someone's camera|2024:02:29 10:20:30");
    ASSERT_TRUE(ops.Undo().done);
    ASSERT_TRUE(ops.Undo().done);
    EXPECT_EQ(bytes(), original) << "undone to the very bytes";
    // A file with another name (a hard link) is not replaced, nor turned.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(Path("pics/b.jpg")).constData()),
              0);
    for (const TOperationResult& r : {ops.SetExif(file, "Make", "x"), ops.Turn(file, true)}) {
        EXPECT_FALSE(r.done);
        EXPECT_TRUE(r.message.contains("ハードリンク")) << r.message.toStdString();
    }
    EXPECT_EQ(bytes(), original);
}

TEST_F(Operations, CopiesAndMovesNeverReplaceUnaskedAndAreUndone) {
    TThumbnailCache cache(Path("thumbnails"), true);
    TPictureOperations ops(&cache);
    QDir().mkpath(Path("kept"));
    const QString file = Picture("a.jpg");
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray original = bytes(file);

    // A copy, then its undo: the copy goes, the original stays.
    TOperationResult r = ops.Copy(file, Path("kept"));
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.path, Path("kept/a.jpg"));
    EXPECT_EQ(bytes(Path("kept/a.jpg")), original);
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_TRUE(ops.Undo().done);
    EXPECT_FALSE(QFileInfo::exists(Path("kept/a.jpg")));

    // A file of the same name there: refused unless asked, then replaced and kept in the trash.
    QFile other(Path("kept/a.jpg"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("the other one");
    other.close();
    r = ops.Move(file, Path("kept"));
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.contains(Path("kept/a.jpg"))) << r.message.toStdString();
    EXPECT_EQ(bytes(Path("kept/a.jpg")), "the other one");
    EXPECT_TRUE(QFileInfo::exists(file));
    Cache(cache, file);
    r = ops.Move(file, Path("kept"), true);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(bytes(Path("kept/a.jpg")), original);
    EXPECT_TRUE(QFileInfo::exists(Path("data/Trash/files/a.jpg"))) << "the replaced file is in the trash";
    EXPECT_FALSE(cache.Read(Path("kept/a.jpg"), QFileInfo(Path("kept/a.jpg")).lastModified(), false).isNull())
        << "the cache entry moved with the file";
    // Undone: the picture back in its place, the replaced file back in its own.
    r = ops.Undo();
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.path, file);
    EXPECT_EQ(bytes(file), original);
    EXPECT_EQ(bytes(Path("kept/a.jpg")), "the other one");
    EXPECT_FALSE(QFileInfo::exists(Path("data/Trash/files/a.jpg")));
    // Into its own folder, or one that is not there: refused.
    EXPECT_FALSE(ops.Copy(file, Path("pics")).done);
    EXPECT_FALSE(ops.Move(file, Path("nowhere")).done);
}

// The trash whatever the account: no data folder yet (a new account), one that cannot be made, and
// a picture on another volume; each undone.
// A photograph of several files: a RAW file, its JPEG twin and their sidecars go together.
TEST_F(Operations, APairWithItsSidecarsGoesWholeAndComesBackWhole) {
    TPictureOperations ops;
    const QString jpeg = Picture("IMG_1.JPG");
    // The RAW and the sidecars' bytes: every one must come back as it was.
    QHash<QString, QByteArray> bytes;
    for (const QString name : {"IMG_1.CR2", "IMG_1.CR2.xmp", "IMG_1.xmp"}) {
        QFile f(Path("pics/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray content = name.toUtf8() + QByteArray(4096, char(name.size()));
        f.write(content);
        bytes.insert(name, content);
    }
    const QStringList companions = {Path("pics/IMG_1.CR2"), Path("pics/IMG_1.CR2.xmp"),
                                    Path("pics/IMG_1.xmp")};
    auto unchanged = [&](const QString& folder) {
        for (auto it = bytes.cbegin(); it != bytes.cend(); ++it) {
            QFile f(folder + "/" + it.key());
            if (!f.open(QIODevice::ReadOnly) || f.readAll() != it.value()) return false;
        }
        return QFileInfo::exists(folder + "/IMG_1.JPG");
    };
    auto gone = [&](const QString& folder) {
        return !QFileInfo::exists(folder + "/IMG_1.JPG") && !QFileInfo::exists(folder + "/IMG_1.CR2") &&
               !QFileInfo::exists(folder + "/IMG_1.CR2.xmp") && !QFileInfo::exists(folder + "/IMG_1.xmp");
    };

    // To the trash and back: all four, in one undo.
    TOperationResult r = ops.Trash(jpeg, companions);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_TRUE(gone(Path("pics")));
    EXPECT_TRUE(QFileInfo::exists(Path("data/Trash/files/IMG_1.CR2")));
    r = ops.Undo();
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.path, jpeg);
    EXPECT_TRUE(unchanged(Path("pics")));
    EXPECT_FALSE(ops.CanUndo());

    // Renamed together: each keeps what follows the base name; undone together. A name typed
    // without an extension keeps the picture's, and the pair stays one.
    for (const char* typed : {"beach.JPG", "beach"}) {
        SCOPED_TRACE(typed);
        r = ops.Rename(jpeg, typed, companions);
        ASSERT_TRUE(r.done) << r.message.toStdString();
        for (const char* name : {"beach.JPG", "beach.CR2", "beach.CR2.xmp", "beach.xmp"})
            EXPECT_TRUE(QFileInfo::exists(Path("pics/") + name)) << name;
        ASSERT_TRUE(ops.Undo().done);
        EXPECT_TRUE(unchanged(Path("pics")));
    }

    // Moved together and back.
    QDir().mkpath(Path("other"));
    r = ops.Move(jpeg, Path("other"), false, companions);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_TRUE(gone(Path("pics")));
    EXPECT_TRUE(unchanged(Path("other")));
    ASSERT_TRUE(ops.Undo().done);
    EXPECT_TRUE(unchanged(Path("pics")));
    EXPECT_TRUE(gone(Path("other")));

    // All or none: a file of a companion's name in the way, not to be replaced, stops the move,
    // and what was moved already comes back.
    QFile blocker(Path("other/IMG_1.CR2.xmp"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("theirs");
    blocker.close();
    r = ops.Move(jpeg, Path("other"), false, companions);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.contains("IMG_1.CR2.xmp")) << r.message.toStdString();
    EXPECT_TRUE(unchanged(Path("pics")));
    EXPECT_FALSE(QFileInfo::exists(Path("other/IMG_1.JPG")));
    EXPECT_FALSE(QFileInfo::exists(Path("other/IMG_1.CR2")));
    EXPECT_FALSE(ops.CanUndo()) << "a refused move leaves nothing to undo";

    // A copy asked to replace: the one in the way goes to the trash, and back with the undo.
    r = ops.Copy(jpeg, Path("other"), true, companions);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_TRUE(unchanged(Path("other")));
    ASSERT_TRUE(ops.Undo().done);
    QFile theirs(Path("other/IMG_1.CR2.xmp"));
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), QByteArray("theirs"));
    EXPECT_FALSE(QFileInfo::exists(Path("other/IMG_1.CR2")));

    // Deleted for good: every file of it.
    r = ops.Delete(jpeg, companions);
    EXPECT_TRUE(r.done);
    EXPECT_TRUE(gone(Path("pics")));
}

class TrashAnywhere : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
        had = qgetenv("XDG_DATA_HOME");
        hadHome = qgetenv("HOME");
        qunsetenv("XDG_DATA_HOME");
        home = QString::fromStdString(dir.Path()) + "/home";
        QDir().mkpath(home + "/Pictures");
        qputenv("HOME", QFile::encodeName(home));
        hadCwd = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir.Path()));
    }
    void TearDown() override {
        QDir::setCurrent(hadCwd);
        qputenv("XDG_DATA_HOME", had);
        qputenv("HOME", hadHome);
    }
    static QString Picture(const QString& file) {
        EXPECT_EQ(test::Run({"convert", "-size", "32x24", "gradient:red-blue", file.toStdString()}).status,
                  0);
        return file;
    }
    test::TempDir dir;
    QString home, hadCwd;
    QByteArray had, hadHome;
};

TEST_F(TrashAnywhere, ANewAccountGetsItsHomeTrashAndTheFileComesBack) {
    ASSERT_FALSE(QFileInfo::exists(home + "/.local")) << "no data folder yet";
    const QString file = Picture(home + "/Pictures/a.jpg");
    TPictureOperations ops;
    const TOperationResult r = ops.Trash(file);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    const QString trash = home + "/.local/share/Trash";
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(trash + "/info/a.jpg.trashinfo"));
    for (const QString& folder : {trash, trash + "/files", trash + "/info"})
        EXPECT_EQ(QFileInfo(folder).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                                QFile::ExeOwner | QFile::ReadUser |
                                                                QFile::WriteUser | QFile::ExeUser)
            << folder.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.Path()) + "/files"))
        << "never in the working folder";
    ASSERT_TRUE(ops.Undo().done);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(trash + "/info/a.jpg.trashinfo"));
}

TEST_F(TrashAnywhere, WhereNoTrashCanBeMadeTheFileStaysAndSaysWhy) {
    // ~/.local is a file: no data folder can be made below it (not even by root).
    test::WriteFile((home + "/.local").toStdString(), test::FromString("in the way"));
    const QString file = Picture(home + "/Pictures/a.jpg");
    TPictureOperations ops;
    const TOperationResult r = ops.Trash(file);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.contains("ごみ箱")) << r.message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file)) << "the file has not moved";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.Path()) + "/files"));
    EXPECT_FALSE(ops.CanUndo());
}

TEST_F(TrashAnywhere, APictureOnAnotherVolumeGoesToThatVolumesTrash) {
    struct stat shm {
    }, here{};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.Path().c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no other writable volume (/dev/shm) here";
    const QString elsewhere = QString("/dev/shm/tarvelo-trash-%1").arg(::getpid());
    QDir().mkpath(elsewhere);
    const QString file = Picture(elsewhere + "/b.jpg");
    TPictureOperations ops;
    const TOperationResult r = ops.Trash(file);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    const QString volumeTrash = QString("/dev/shm/.Trash-%1").arg(::getuid());
    EXPECT_TRUE(QFileInfo::exists(volumeTrash + "/files/b.jpg")) << "the volume's own trash";
    EXPECT_FALSE(QFileInfo::exists(home + "/.local/share/Trash/files/b.jpg"));
    ASSERT_TRUE(ops.Undo().done);
    EXPECT_TRUE(QFileInfo::exists(file));
    QDir(elsewhere).removeRecursively();
}

}  // namespace
}  // namespace tarvelo

namespace tarvelo {
namespace {

TEST(OwnersKept, AWriteThatCannotKeepTheOwnerSaysSo) {
    // Someone else's picture in a folder anyone may write: rated as nobody, the new file is
    // nobody's. Needs root to set the case up.
    if (::geteuid() != 0 || !test::HaveProgram("convert")) GTEST_SKIP() << "needs root and ImageMagick";
    test::TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const std::string file = dir.File("shared.jpg");
    ASSERT_EQ(test::Run({"convert", "-size", "32x24", "gradient:red-blue", file}).status, 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        TMarksEdit edit;
        edit.setRating = true;
        edit.rating = 2;
        const auto written = TPictureOperations::WriteMarksTogether(QString::fromStdString(file), edit, {});
        ::_exit(!written.result.done ? 1 : written.result.note.contains("所有者") ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not written, 2: written without a word on the owner";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

}  // namespace
}  // namespace tarvelo
