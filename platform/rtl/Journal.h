// A record of an operation on several files (a RAW file and its JPEG twin, their sidecars, a
// selection), kept on disk while it runs, so that one cut short by a kill or a power cut is put
// right at the next start of the window or the tool: either finished or taken back, never left
// half done.
//
// The operation runs in two halves. The first half's steps can all be taken back (a rename to a
// free name, a whole copy made at a free name, a file moved into the trash); each is recorded on
// disk before it is done. Then the operation is committed, and only then does the second half
// remove what the first made redundant (the original of a copy to another volume, the trash's
// note of a file brought back). At the next start, a record without its commit is taken back,
// last step first; one with it has its removals finished. Ratings and labels are recorded as the
// edit to make and are always finished (writing them again is harmless).
//
// The records live in $XDG_STATE_HOME/tarvelo (~/.local/state/tarvelo), one file each, locked by
// their process while it runs: only those of processes that no longer run are put right.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

// The folder of the records.
std::string JournalFolder();

class TJournal {
  public:
    TJournal() = default;
    // The record is removed: the operation ended (done whole, or taken back here by Rollback).
    ~TJournal();
    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;

    // First-half steps, each on disk before the caller does it. EWriteError when the record cannot
    // be written (the step must then not be done).
    void Moved(const std::string& from, const std::string& to);
    void Copied(const std::string& from, const std::string& to);
    // Into the desktop's trash: `info` is the trash's note of where it came from, made as a second
    // name of `infoWritten` (a temporary file that holds it whole), which stays until the
    // operation ends so that a note is only ever taken back by the operation that made it.
    void Trashed(const std::string& from, const std::string& place, const std::string& info,
                 const std::string& infoWritten);
    // A file the second half removes (once the operation is committed).
    void RemoveAtCommit(const std::string& file);
    // Rating or label edits (as the summary encodes them) to be made, a file and its edit each: one
    // record, so that the next start finishes them on all the files or on none.
    void Marks(const std::vector<std::pair<std::string, std::string>>& edits);

    // The operation is done whole: the commit recorded, the files RemoveAtCommit named removed, the
    // record removed. The names that could not be removed.
    std::vector<std::string> Commit();
    // Takes back the first-half steps recorded, last first, as the next start would; the record is
    // removed.
    void Rollback();
    // Whether anything was recorded.
    bool Recorded() const { return FFd >= 0; }

  private:
    void Append(const std::vector<std::string>& fields);
    void Close();

    int FFd = -1;
    std::string FPath;
    std::vector<std::vector<std::string>> FSteps;
};

// What the next start put right.
struct TRecovered {
    int operations = 0;               // records found and ended
    std::vector<std::string> files;   // the files concerned, as recorded
    std::vector<std::string> failed;  // what could not be put right (the record is kept)
};

// Ends the records left by processes that no longer run. `marks` makes a recorded marks edit
// (it may throw: the record is then kept for the next start).
TRecovered RecoverJournals(
    const std::function<void(const std::string& file, const std::string& edit)>& marks);

}  // namespace tarvelo
