/*
 * Exercises file writing on a real temporary folder: temporaries and their clean-up, whole copies,
 * renames that never overwrite, and writes that must not undo another program's. The clean-up
 * tests depend on a process number being either alive or ended, which a forked child supplies.
 * Refusals are checked twice, by the exception and by what is left in the folder. The last tests
 * run a read-and-write step inside WriteOnLatest, which runs it again when the file changed in
 * between.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "rtl/FileSystem.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

using test::Bytes;

// A process number no process has: a child's, once it has ended and been waited for.
pid_t EndedProcess() {
    // The wait matters: until its parent collects it, an ended child still holds its number and
    // would look alive.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output the child inherited from the test program.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// In a picture's temporary the part before the last dash, where there is one, has to be digits: 12
// passes, x2 does not.
TEST(Temporaries, AreKnownByTheirNames) {
    const std::string mine = ".IMG_1.JPG.tarvelo-" + std::to_string(::getpid()) + "-a1B2c3";
    struct Case {
        std::string name;
        bool own;
    } cases[] = {
        {mine, true},
        {".IMG_1.JPG.tarvelo-12-zzzzzz", true},
        {".IMG_1.JPG.tarvelo-Ab12Cd", true},  // an older version's, without its process
        {".tarvelo-turn-Ab12Cd", true},
        {"IMG_1.JPG.tarvelo-12-zzzzzz", false},  // not hidden
        {".IMG_1.JPG.tarvelo-12-zzzzz", false},  // five random letters
        {".IMG_1.JPG.tarvelo-x2-zzzzzz", false},
        {".hidden.jpg", false},
        {".tarvelo-", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOwnTemporary(c.name), c.own) << c.name;
}

TEST(Temporaries, OnlyThoseOfEndedProcessesAreRemoved) {
    test::TempDir dir;
    const std::string dead = dir.File(".a.jpg.tarvelo-" + std::to_string(EndedProcess()) + "-Xy12Zw");
    const std::string alive = dir.File(".a.jpg.tarvelo-" + std::to_string(::getpid()) + "-Xy12Zw");
    // These two names carry no process number, so only their age can tell them apart.
    const std::string oldFresh = dir.File(".b.jpg.tarvelo-Qw12Er");
    const std::string oldStale = dir.File(".c.jpg.tarvelo-Qw12Er");
    const std::string picture = dir.File("a.jpg");
    for (const std::string& f : {dead, alive, oldFresh, oldStale, picture}) test::WriteFile(f, {1, 2, 3});
    // The first entry is the access time, the second the modification time.
    const struct timespec twoHoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, oldStale.c_str(), twoHoursAgo, 0), 0);
    // The two are the ended process's file and the two hours old one.
    EXPECT_EQ(RemoveStaleTemporaries(dir.Path()), 2);
    EXPECT_FALSE(FileExists(dead));
    EXPECT_FALSE(FileExists(oldStale));
    EXPECT_TRUE(FileExists(alive)) << "a running process's write";
    EXPECT_TRUE(FileExists(oldFresh));
    EXPECT_TRUE(FileExists(picture));
}

TEST(Temporaries, AWriteRemovesThoseLeftInItsFolderAndLeavesNoneOfItsOwn) {
    test::TempDir dir;
    // Left by a write of a.jpg, while the test writes a.xmp: the clean-up goes by folder, not by
    // the name being written.
    const std::string left = dir.File(".a.jpg.tarvelo-" + std::to_string(EndedProcess()) + "-Xy12Zw");
    test::WriteFile(left, {9});
    const std::string file = dir.File("a.xmp");
    WriteFileWhole(file, TMemoryStream(Bytes{1, 2}));
    ReplaceFile(file, TMemoryStream(Bytes{3}));
    EXPECT_FALSE(FileExists(left));
    EXPECT_EQ(test::ReadFile(file), Bytes{3});
    int entries = 0;
    // is_regular_file gives a bool, which adds 0 or 1.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
}

class WholeCopies : public ::testing::Test {
  protected:
    std::string Picture(const std::string& name, mode_t mode) {
        const std::string path = dir.File(name);
        test::WriteFile(path, Bytes(300000, 0x5a));
        ::chmod(path.c_str(), mode);
        // The times are set last because writing the content would move the modification time. The
        // uneven nanoseconds catch a copy that keeps only microseconds, which would give
        // 987654000.
        const struct timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }
    test::TempDir dir;
};

TEST_F(WholeCopies, CarryTheBytesModeTimesAndExtendedAttributes) {
    // 0640 is not what a new file gets under the usual umask of 022 (0644), so it can only come
    // from the original.
    const std::string from = Picture("a.jpg", 0640);
    // Some file systems refuse user attributes; the check below is then left out instead of
    // failing.
    const bool xattrs = ::setxattr(from.c_str(), "user.xdg.comment", "kept", 4, 0) == 0;
    ::mkdir(dir.File("to").c_str(), 0755);
    const std::string to = dir.File("to/a.jpg");
    const TCopyOutcome outcome = CopyFileWhole(from, to);
    EXPECT_TRUE(outcome.ownerKept);
    EXPECT_EQ(test::ReadFile(to), test::ReadFile(from));
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(from.c_str(), &a), 0);
    ASSERT_EQ(::stat(to.c_str(), &b), 0);
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky.
    EXPECT_EQ(b.st_mode & 07777, 0640u);
    EXPECT_EQ(b.st_uid, a.st_uid);
    EXPECT_EQ(b.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(b.st_mtim.tv_nsec, 987654321);
    if (xattrs) {
        // The attribute is stored as 4 bytes without a terminator; the zeroed buffer supplies it
        // for the string comparison.
        char value[16] = {};
        EXPECT_EQ(::getxattr(to.c_str(), "user.xdg.comment", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
}

TEST_F(WholeCopies, NeverReplaceAFileAndLeaveNothingWhenRefused) {
    const std::string from = Picture("a.jpg", 0644);
    const std::string there = dir.File("b.jpg");
    test::WriteFile(there, {7, 7});
    EXPECT_THROW(CopyFileWhole(from, there), EWriteError);
    EXPECT_EQ(test::ReadFile(there), (Bytes{7, 7}));
    EXPECT_THROW(CopyFileWhole(from, dir.File("no/such/folder/a.jpg")), EStreamError);
    EXPECT_THROW(CopyFileWhole(dir.File("missing.jpg"), dir.File("c.jpg")), EFOpenError);
    EXPECT_FALSE(FileExists(dir.File("c.jpg")));
    // What runs before the copy takes its name may stop it: nothing is left.
    EXPECT_THROW(CopyFileWhole(from, dir.File("d.jpg"), [] { throw EWriteError("stopped"); }), EWriteError);
    EXPECT_FALSE(FileExists(dir.File("d.jpg")));
    // a.jpg and b.jpg are the two expected; a third would be a temporary from one of the refused
    // copies.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 2) << "no temporary file left";
}

TEST_F(WholeCopies, ARenameNeverReplacesAndSaysWhenTheVolumeDiffers) {
    const std::string a = Picture("a.jpg", 0644), b = Picture("b.jpg", 0644);
    EXPECT_THROW(RenameNoReplace(a, b), EWriteError);
    EXPECT_TRUE(FileExists(a));
    EXPECT_TRUE(RenameNoReplace(a, dir.File("c.jpg")));
    EXPECT_FALSE(FileExists(a));
    struct stat shm {
    }, here{};
    // A rename cannot cross devices. Where /dev/shm is missing or on the same device there is
    // nothing to try, and this part is skipped.
    if (::stat("/dev/shm", &shm) == 0 && ::stat(dir.Path().c_str(), &here) == 0 &&
        shm.st_dev != here.st_dev) {
        const std::string far = "/dev/shm/tarvelo-rename-" + std::to_string(::getpid());
        // Another volume is answered with false, not an exception, and the source stays in place.
        EXPECT_FALSE(RenameNoReplace(b, far));
        EXPECT_TRUE(FileExists(b));
        EXPECT_FALSE(FileExists(far));
    }
}

// Another program's write between this thread's read and its write.
TEST(WritesOnTheLatest, AnotherProgramsWriteIsReadAgainNotUndone) {
    test::TempDir dir;
    const std::string file = dir.File("a.txt");
    test::WriteFile(file, test::FromString("one"));
    int tries = 0;
    WriteOnLatest(file, [&] {
        const Bytes read = test::ReadFile(file);
        // Try 1 has read "one" when the file becomes "one two". Writing "one three" then would
        // lose a word, so the step has to run again; try 2 reads "one two" and adds to that.
        if (++tries == 1) {
            // Another program puts a new file in its place, as exiftool does.
            test::WriteFile(file + ".new", test::FromString("one two"));
            ::rename((file + ".new").c_str(), file.c_str());
        }
        Bytes out = read;
        const Bytes three = test::FromString(" three");
        out.insert(out.end(), three.begin(), three.end());
        ReplaceFile(file, TMemoryStream(out));
    });
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(test::ReadFile(file), test::FromString("one two three"));
}

TEST(WritesOnTheLatest, ThisThreadsOwnWritesMoveTheBasisOn) {
    test::TempDir dir;
    const std::string file = dir.File("a.txt");
    test::WriteFile(file, {1});
    int tries = 0;
    // The second ReplaceFile meets a file that differs from the one at the start, but the change
    // is this thread's own, so it does not count as a conflict and one try is enough.
    WriteOnLatest(file, [&] {
        ++tries;
        ReplaceFile(file, TMemoryStream(Bytes{2}));
        ReplaceFile(file, TMemoryStream(Bytes{3}));
    });
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(test::ReadFile(file), Bytes{3});
}

TEST(WritesOnTheLatest, AFileChangedAtEveryTryIsLeftAsTheOtherWroteIt) {
    test::TempDir dir;
    const std::string file = dir.File("a.txt");
    test::WriteFile(file, {1});
    int tries = 0;
    EXPECT_THROW(WriteOnLatest(file,
                               [&] {
                                   ++tries;
                                   // Each try leaves its own byte, 11 up to 15, so the final
                                   // content shows that the fifth outside write stood and the 0
                                   // never landed.
                                   test::WriteFile(file + ".new", Bytes{static_cast<uint8_t>(10 + tries)});
                                   ::rename((file + ".new").c_str(), file.c_str());
                                   ReplaceFile(file, TMemoryStream(Bytes{0}));
                               }),
                 EWriteError);
    EXPECT_EQ(tries, 5);
    EXPECT_EQ(test::ReadFile(file), Bytes{15});
    // A sidecar someone else made meanwhile is read, not written over.
    const std::string sidecar = dir.File("b.xmp");
    // The counter still holds 5 from above; without the reset the outside write below would not
    // happen.
    tries = 0;
    WriteOnLatest(sidecar, [&] {
        if (++tries == 1) test::WriteFile(sidecar, {4});
        // The check belongs inside the step, since the file may appear between tries. Here it
        // exists by the time of the check, so the replacing branch runs; {5} alone at the end
        // would mean the other's byte was lost.
        if (FileExists(sidecar)) {
            ReplaceFile(sidecar, TMemoryStream(Bytes{4, 5}));
        } else {
            WriteFileWhole(sidecar, TMemoryStream(Bytes{5}));
        }
    });
    EXPECT_EQ(test::ReadFile(sidecar), (Bytes{4, 5}));
}

}  // namespace
}  // namespace tarvelo
