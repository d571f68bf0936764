// File-system operations the engine and the window's operations need beside their streams:
// whether a name is there, replacing a file's content whole, copying and moving a file whole, and
// the temporary files all of these make on the way.
//
// Every temporary file is hidden and named for the file it will become and for the process that
// made it (".NAME.tarvelo-PID-XXXXXX"), so that one left behind by a process that was killed is
// known as such and removed by the next write in its folder (or by the window's listing of it).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "Exceptions.h"
#include "Stream.h"

namespace tarvelo {

// Whether the name leads to something in the file system (a link is followed).
bool FileExists(const std::string& fileName);

// What says a file is still the one that was read: its device, inode, size and modification time
// to the nanosecond. A program that writes a new file in its place, or writes into it, changes it.
struct TFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long seconds = 0;
    long nanoseconds = 0;
    bool operator==(const TFileIdentity&) const = default;
};
std::optional<TFileIdentity> IdentityOf(const std::string& fileName);

// A write of `fileName` replaced it whole on the assumption that it was still what this thread
// read after the basis was taken, and found it changed by someone else meanwhile: nothing written.
class EChangedMeanwhile : public EWriteError {
  public:
    explicit EChangedMeanwhile(const std::string& fileName);
};

// While it lives, ReplaceFile of the file (on this thread) first checks that the file is still the
// one it was when the basis was taken, and refuses with EChangedMeanwhile when it is not: another
// program's write is never undone by putting back a copy made from what was there before it. Take
// the basis before reading the file. A write of this thread's own moves the basis on.
class TWriteBasis {
  public:
    explicit TWriteBasis(const std::string& fileName);
    ~TWriteBasis();
    TWriteBasis(const TWriteBasis&) = delete;
    TWriteBasis& operator=(const TWriteBasis&) = delete;
};

// Runs `write` (which reads the file, changes what it read and writes it back) under a basis taken
// for each try; when another program changed the file meanwhile, reads it again and applies the
// change again, a few times at most, then gives up with EWriteError saying so.
template <class TWrite>
auto WriteOnLatest(const std::string& fileName, TWrite&& write) {
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        TWriteBasis basis(fileName);
        try {
            return write();
        } catch (const EChangedMeanwhile&) {
            if (attempt == kTries)
                throw EWriteError(
                    "another program kept writing the file at the same time; left as it wrote it");
        }
    }
}

// Replaces the file's content with `content`: a new file beside it is written whole, put on disk,
// given the file's permission bits (and its owner and group where allowed) and renamed over it,
// the folder put on disk. A link is followed: the file it names is replaced and the link stays. On
// any failure the new file is removed and the old one stays as it was (EFOpenError, EWriteError,
// EChangedMeanwhile under a TWriteBasis).
void ReplaceFile(const std::string& fileName, const TMemoryStream& content);

// The same for a file that may not be there yet (a sidecar): a new one is made the same way, with
// the permissions a new file gets (0666 less the umask).
void WriteFileWhole(const std::string& fileName, const TMemoryStream& content);

// Writes `content` whole into a new temporary file beside `target` (in its folder), with `mode`, on
// disk; its name, for the caller to give it its own name (or remove it). EFOpenError or
// EWriteError, and nothing left, when it cannot be done.
std::string WriteTemporaryBeside(const std::string& target, const TMemoryStream& content, mode_t mode = 0600);

// How many names the file has (hard links); 0 when it is not there.
int LinkCount(const std::string& fileName);

// Whether a file may be replaced by a new one under its name: not when it has other names (hard
// links), which would keep the old content, unless the caller lets them break. The one rule of
// every writer (the tool, the window's edits, turns and ratings).
bool MayReplaceFile(const std::string& fileName, bool breakLinks = false);

// What a whole copy could not carry over to the new file.
struct TCopyOutcome {
    bool ownerKept = true;  // the owner and group (only the superuser gives a file to someone else)
};

// Copies `from` to `to`, which must not be there: the bytes go to a temporary file in `to`'s
// folder, which is put on disk, compared with `from` byte for byte, given `from`'s permission
// bits, owner and group (where allowed), extended attributes and times, and only then takes the
// name `to` (never over a file that came there meanwhile); the folder is put on disk. On any
// failure (a full volume, a file of that name) nothing is left at `to` and EWriteError or
// EFOpenError says why.
// `beforePlacing` runs once the copy is whole and checked, just before it takes its name (to record
// the step, or to move a file of that name out of the way); what it throws ends the copy.
TCopyOutcome CopyFileWhole(const std::string& from, const std::string& to,
                           const std::function<void()>& beforePlacing = {});

// Renames `from` to `to` on the same volume, never over a file there: false with errno EXDEV when
// they are on different volumes; EWriteError for any other failure. The folders are put on disk.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Whether two files hold the same bytes (both readable).
bool SameContent(const std::string& a, const std::string& b);

// Puts a folder's entries (a rename, a new or removed name) on disk.
void SyncFolder(const std::string& folder);
// Makes a folder and the folders above it that are not there (mode 0700); EFOpenError when one
// cannot be made.
void MakeFolders(const std::string& folder);
// The folder a path is in ("." for a bare name).
std::string FolderOf(const std::string& path);

// Whether a name (without its folder) is one of the temporary files this program makes.
bool IsOwnTemporary(const std::string& name);
// Removes the temporary files in `folder` whose process no longer runs (those of older versions,
// which do not name theirs, once an hour old); how many were removed.
int RemoveStaleTemporaries(const std::string& folder);

// An empty file made beside `fileName` (in its folder, under a temporary name of its own),
// removed when this goes. EFOpenError when it cannot be made.
class TScratchFile {
  public:
    explicit TScratchFile(const std::string& fileName);
    ~TScratchFile();
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    const std::string& Path() const { return FPath; }

  private:
    std::string FPath;
};

}  // namespace tarvelo
