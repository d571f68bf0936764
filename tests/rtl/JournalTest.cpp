/*
 * Tests the record that lets a group of file operations be undone or finished after the process
 * dies halfway. A forked child notes its steps, carries out some of them and exits without ending
 * its record; the parent then recovers and looks at the files. Without a commit, moves and copies
 * are taken back; with one, the pending removals are carried out. Steps are noted before they are
 * done, so a kill between the two still leaves a trace. The state folder comes from an environment
 * variable, which each test redirects and then restores.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "rtl/FileSystem.h"
#include "rtl/Journal.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

using test::Bytes;

// Each test keeps its records in a state folder of its own.
class Journals : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* had = std::getenv("XDG_STATE_HOME");
        // Copied into a string because the setenv below may invalidate the pointer getenv gave.
        FHad = had ? had : "";
        // Tells an unset variable from one set to empty, so that TearDown can put back either.
        FHadOne = had != nullptr;
        ::setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    }
    void TearDown() override {
        if (FHadOne)
            ::setenv("XDG_STATE_HOME", FHad.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    // Runs `steps` in a child process that then ends without ending its record, as a kill would.
    static void Killed(const std::function<void(TJournal&)>& steps) {
        // The child shares the files but not the memory: whatever `steps` changes in captured
        // variables is lost to the test.
        const pid_t child = ::fork();
        if (child == 0) {
            auto* journal = new TJournal;  // never destroyed: the record stays, as after a kill
            steps(*journal);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that crashed would also leave a record, but not the one the test meant to make.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TRecovered Recover() {
        // Edits are only collected here, by file, so the tests can name paths that do not exist.
        return RecoverJournals(
            [this](const std::string& file, const std::string& edit) { marked[file] = edit; });
    }
    int Records() const {
        int n = 0;
        // The folder may not have been made yet, and iterating over a missing one throws; that
        // counts as no records.
        if (std::filesystem::exists(JournalFolder()))
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(JournalFolder())) ++n;
        return n;
    }
    // A different `byte` per file lets a test tell afterwards which content ended up where.
    std::string File(const std::string& name, uint8_t byte = 1) {
        const std::string path = dir.File(name);
        test::WriteFile(path, Bytes(1000, byte));
        return path;
    }
    test::TempDir dir;
    std::map<std::string, std::string> marked;
    std::string FHad;
    bool FHadOne = false;
};

TEST_F(Journals, AnOperationCutShortBeforeItsCommitIsTakenBackLastStepFirst) {
    const std::string a = File("a.jpg"), b = File("a.nef", 2);
    ::mkdir(dir.File("to").c_str(), 0755);
    Killed([&](TJournal& j) {
        // a.jpg renamed; a.nef copied whole (its removal waits for the commit); then the kill.
        j.Moved(a, dir.File("to/a.jpg"));
        ASSERT_TRUE(RenameNoReplace(a, dir.File("to/a.jpg")));
        j.Copied(b, dir.File("to/a.nef"));
        CopyFileWhole(b, dir.File("to/a.nef"));
        j.RemoveAtCommit(b);
    });
    EXPECT_EQ(Records(), 1);
    const TRecovered r = Recover();
    // One record is one operation, however many steps it holds; this one has two files in it.
    EXPECT_EQ(r.operations, 1);
    EXPECT_TRUE(r.failed.empty());
    EXPECT_TRUE(FileExists(a));
    EXPECT_TRUE(FileExists(b));
    EXPECT_FALSE(FileExists(dir.File("to/a.jpg")));
    EXPECT_FALSE(FileExists(dir.File("to/a.nef")));
    EXPECT_EQ(Records(), 0);
    EXPECT_EQ(Recover().operations, 0) << "put right once";
}

TEST_F(Journals, ACommittedOperationHasItsRemovalsFinished) {
    const std::string a = File("a.jpg"), b = File("a.nef", 2);
    ::mkdir(dir.File("to").c_str(), 0755);
    Killed([&](TJournal& j) {
        for (const std::string& f : {a, b}) {
            const std::string to = dir.File("to/" + std::filesystem::path(f).filename().string());
            j.Copied(f, to);
            CopyFileWhole(f, to);
            j.RemoveAtCommit(f);
        }
        // The commit is on disk; the kill comes before either original is removed.
        std::string path;
        // The state folder is this test's own and holds a single record, so the last path found is
        // the only one.
        for (const auto& e : std::filesystem::directory_iterator(JournalFolder())) path = e.path();
        // The line is appended by hand because Commit() would also do the removals, and the test
        // needs the moment between the two. Mode "a" keeps the steps already noted.
        FILE* f = std::fopen(path.c_str(), "a");
        std::fputs("commit\n", f);
        // Needed before the child ends: _exit does not flush stdio, and the commit line would be
        // lost.
        std::fclose(f);
    });
    Recover();
    EXPECT_FALSE(FileExists(a));
    EXPECT_FALSE(FileExists(b));
    EXPECT_EQ(test::ReadFile(dir.File("to/a.jpg")), Bytes(1000, 1));
    EXPECT_EQ(test::ReadFile(dir.File("to/a.nef")), Bytes(1000, 2));
}

TEST_F(Journals, ATrashNoteGoesOnlyWhenItIsTheOperationsOwn) {
    const std::string a = File("a.jpg");
    ::mkdir(dir.File("files").c_str(), 0700);
    ::mkdir(dir.File("info").c_str(), 0700);
    // The note is written under this hidden name and then hard-linked to its final one. Both names
    // are then one file, which sets the operation's own note apart from a.2.jpg.trashinfo, a
    // separate file.
    const std::string written = dir.File("info/.note.tarvelo-1-abcdef");
    Killed([&](TJournal& j) {
        test::WriteFile(written, test::FromString("[Trash Info]\n"));
        // Its own note made, the file not moved yet; then a second try whose note was another's.
        j.Trashed(a, dir.File("files/a.jpg"), dir.File("info/a.jpg.trashinfo"), written);
        ::link(written.c_str(), dir.File("info/a.jpg.trashinfo").c_str());
        test::WriteFile(dir.File("info/a.2.jpg.trashinfo"), test::FromString("someone else's"));
        j.Trashed(a, dir.File("files/a.2.jpg"), dir.File("info/a.2.jpg.trashinfo"), written);
    });
    Recover();
    EXPECT_TRUE(FileExists(a));
    EXPECT_FALSE(FileExists(dir.File("info/a.jpg.trashinfo")));
    EXPECT_FALSE(FileExists(written));
    EXPECT_TRUE(FileExists(dir.File("info/a.2.jpg.trashinfo")));
}

TEST_F(Journals, ACopyThatIsNoLongerTheOriginalsTwinIsKeptAndSaid) {
    const std::string a = File("a.jpg");
    Killed([&](TJournal& j) {
        j.Copied(a, dir.File("b.jpg"));
        test::WriteFile(dir.File("b.jpg"), Bytes(10, 9));  // changed since by someone
    });
    const TRecovered r = Recover();
    // The failure names the original, not the copy. The copy holds 10 bytes against 1000, so
    // removing it would destroy content found nowhere else.
    EXPECT_EQ(r.failed, std::vector<std::string>{a});
    EXPECT_TRUE(FileExists(dir.File("b.jpg")));
    EXPECT_EQ(Records(), 1) << "kept for the next start";
}

TEST_F(Journals, MarksAreFinishedOnEveryFileAndALiveRecordIsLeftAlone) {
    // Marks need no commit: once noted, recovery carries them forward to each file.
    Killed([&](TJournal& j) { j.Marks({{"/p/a.jpg", "rating=3\n"}, {"/p/a.nef", "rating=3\n"}}); });
    Recover();
    EXPECT_EQ(marked,
              (std::map<std::string, std::string>{{"/p/a.jpg", "rating=3\n"}, {"/p/a.nef", "rating=3\n"}}));
    // This process's own record, while it runs, is its own business.
    TJournal mine;
    mine.Moved(dir.File("x"), dir.File("y"));
    EXPECT_EQ(Recover().operations, 0);
    // The one left is `mine`; the killed process's record went with the first recovery.
    EXPECT_EQ(Records(), 1);
}

TEST_F(Journals, NamesWithSpacesLineBreaksAndBytesThatAreNoUtf8SurviveTheRecord) {
    // A line break in the name would split an entry if it were written as it is, since the record
    // is made of lines.
    const std::string odd = dir.File("a b\nc\xff%.jpg");
    test::WriteFile(odd, {1});
    Killed([&](TJournal& j) {
        j.Moved(odd, dir.File("moved.jpg"));
        RenameNoReplace(odd, dir.File("moved.jpg"));
    });
    Recover();
    EXPECT_TRUE(FileExists(odd));
    EXPECT_FALSE(FileExists(dir.File("moved.jpg")));
}

TEST_F(Journals, TakenBackInTheProcessAsTheNextStartWouldAndCommittedWhole) {
    const std::string a = File("a.jpg");
    {
        // The inner scope destroys this journal before the next one begins.
        TJournal j;
        j.Moved(a, dir.File("b.jpg"));
        RenameNoReplace(a, dir.File("b.jpg"));
        j.Rollback();
    }
    EXPECT_TRUE(FileExists(a));
    {
        TJournal j;
        j.Copied(a, dir.File("c.jpg"));
        CopyFileWhole(a, dir.File("c.jpg"));
        // Only noted at this point; the original goes when Commit runs, after the copy is
        // complete.
        j.RemoveAtCommit(a);
        EXPECT_TRUE(j.Commit().empty());
    }
    EXPECT_FALSE(FileExists(a));
    EXPECT_TRUE(FileExists(dir.File("c.jpg")));
    EXPECT_EQ(Records(), 0);
}

}  // namespace
}  // namespace tarvelo
