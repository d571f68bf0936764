#include "Journal.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "Exceptions.h"
#include "FileSystem.h"

namespace tarvelo {

namespace {

// A field of a record line: bytes that are not printable ASCII, and "%", as %XX (names may hold
// spaces, line breaks and bytes that are no UTF-8).
std::string Encoded(const std::string& field) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : field) {
        const auto b = static_cast<unsigned char>(c);
        // Spaces and line breaks separate fields and lines in a record, so neither may appear raw:
        // "a b%" becomes "a%20b%25".
        if (b <= 0x20 || b >= 0x7F || b == '%') {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes Encoded: "%C3" gives 12 * 16 + 3 = 195, the byte 0xC3. A "%" without two hex digits after
// it is kept as it stands.
std::string Decoded(const std::string& field) {
    std::string out;
    auto digit = [](char c) {
        // Setting bit 0x20 makes a letter lower case, so 'C' and 'c' both give 12. The argument
        // must already be known to be a hex digit.
        return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10;
    };
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size() &&
            std::isxdigit(static_cast<unsigned char>(field[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(field[i + 2]))) {
            out += static_cast<char>(digit(field[i + 1]) * 16 + digit(field[i + 2]));
            i += 2;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link whose target is gone still counts as
    // present and its name as taken.
    return ::lstat(path.c_str(), &st) == 0;
}

// Numbers the records of this process, so that two journals open at once get different names; the
// process id in the name keeps processes apart.
std::atomic<unsigned> gRecordCount{0};

// Takes one first-half step back; false when what stands in the way leaves it undone (nothing is
// removed that might be the only copy of a picture). What is to go once every step is taken back
// (the trash notes' temporary files, which tell a note of this operation's own) is added to
// `afterwards`.
bool TakeBack(const std::vector<std::string>& step, std::vector<std::string>& afterwards) {
    const std::string& kind = step[0];
    try {
        if (kind == "move" && step.size() == 3) {
            const std::string &from = step[1], &to = step[2];
            // The two tests tell a rename that happened from one only recorded: with `from` still
            // in place there is nothing to undo, and the step counts as taken back. A second run
            // over the same record passes it by in the same way.
            if (Exists(to) && !Exists(from)) return RenameNoReplace(to, from);
            return true;
        }
        if (kind == "copy" && step.size() == 3) {
            const std::string &from = step[1], &to = step[2];
            // Only a copy that is the original's whole twin goes; the original stays.
            if (Exists(to) && Exists(from)) {
                // A copy that differs from the original is left in place and the step reported as
                // not undone.
                if (!SameContent(from, to)) return false;
                if (::unlink(to.c_str()) != 0) return false;
                SyncFolder(FolderOf(to));
            }
            return true;
        }
        if (kind == "trash" && step.size() == 5) {
            const std::string &from = step[1], &place = step[2], &info = step[3], &written = step[4];
            if (Exists(place) && !Exists(from) && !RenameNoReplace(place, from)) return false;
            // After a successful rename `place` is free, so this catches the case where both names
            // exist: the old name has been taken again, and the trashed file stays where it is.
            if (Exists(place)) return false;
            // The note goes only when it is this operation's own (another name of what it wrote).
            struct stat a {
            }, b{};
            // Equal device and inode mean that `info` and `written` are two names of one file. A
            // note that something else put under that name has another inode and is kept.
            if (::lstat(info.c_str(), &a) == 0 && ::lstat(written.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
                a.st_ino == b.st_ino)
                ::unlink(info.c_str());
            // Put off rather than removed now: if recovery is interrupted, the next run still
            // needs `written` to recognise the note.
            afterwards.push_back(written);
            SyncFolder(FolderOf(info));
            return true;
        }
    } catch (const std::exception&) {
        return false;
    }
    // Kinds with nothing to take back, such as "marks" and "remove", end here and count as done.
    return true;
}

}  // namespace

std::string JournalFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative path is passed over: it would tie the folder to the current directory, and the
    // next start might look elsewhere.
    if (state && state[0] == '/') return std::string(state) + "/tarvelo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state/tarvelo";
}

TJournal::~TJournal() {
    Close();
}

// Does nothing when no record is open, so the destructor may follow Commit or Rollback. The name
// goes before the descriptor is closed, because closing releases the lock and a record found
// unlocked is taken for an abandoned operation.
void TJournal::Close() {
    if (FFd < 0) return;
    ::unlink(FPath.c_str());
    ::close(FFd);
    FFd = -1;
    FSteps.clear();
}

// Creates the record on the first call, so an operation that records nothing leaves no file. A
// step enters FSteps only after its line is synced, so Rollback does not see one whose recording
// threw.
void TJournal::Append(const std::vector<std::string>& fields) {
    if (FFd < 0) {
        const std::string folder = JournalFolder();
        MakeFolders(folder);
        FPath = folder + "/journal-" + std::to_string(::getpid()) + "-" + std::to_string(++gRecordCount);
        // O_EXCL refuses a name that exists, so a record left by an earlier process with the same
        // id is not appended to.
        FFd = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (FFd < 0) throw EFOpenError(FPath, errno);
        // Held while the process runs: the next start leaves a locked record alone.
        ::flock(FFd, LOCK_EX);
        // The fdatasync below covers the file's data, not its entry in the folder.
        SyncFolder(folder);
    }
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : " ") + Encoded(field);
    line += '\n';
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(FFd, p, left);
        if (n < 0 && errno == EINTR) continue;
        // A write that accepts nothing sets no errno, so it is reported as a full disk instead of
        // being retried forever.
        if (n <= 0)
            throw EWriteError(std::string("the operation's record: ") +
                              std::strerror(n < 0 ? errno : ENOSPC));
        p += n, left -= static_cast<size_t>(n);
    }
    if (::fdatasync(FFd) != 0)
        throw EWriteError(std::string("the operation's record: ") + std::strerror(errno));
    FSteps.push_back(fields);
}

void TJournal::Moved(const std::string& from, const std::string& to) {
    Append({"move", from, to});
}
void TJournal::Copied(const std::string& from, const std::string& to) {
    Append({"copy", from, to});
}
void TJournal::Trashed(const std::string& from, const std::string& place, const std::string& info,
                       const std::string& infoWritten) {
    Append({"trash", from, place, info, infoWritten});
}
void TJournal::RemoveAtCommit(const std::string& file) {
    Append({"remove", file});
}
void TJournal::Marks(const std::vector<std::pair<std::string, std::string>>& edits) {
    // The pairs are laid out flat, as "marks file1 edit1 file2 edit2", so files stand at odd
    // indexes; RecoverJournals relies on that.
    std::vector<std::string> fields{"marks"};
    for (const auto& [file, edit] : edits) {
        fields.push_back(file);
        fields.push_back(edit);
    }
    Append(fields);
}

std::vector<std::string> TJournal::Commit() {
    std::vector<std::string> left;
    if (FFd < 0) return left;
    // The turning point: if the process dies during the removals, recovery finds this line and
    // finishes them instead of undoing. Should this call throw, nothing has been removed yet.
    Append({"commit"});
    for (const auto& step : FSteps)
        if (step[0] == "remove" && ::unlink(step[1].c_str()) != 0 && errno != ENOENT) left.push_back(step[1]);
    // Folders are synced after the removals and before Close drops the record that could repeat
    // them.
    for (const auto& step : FSteps)
        if (step[0] == "remove") SyncFolder(FolderOf(step[1]));
    Close();
    return left;
}

void TJournal::Rollback() {
    std::vector<std::string> afterwards;
    // Newest first, because a later step may rest on an earlier one: after moves a to b and b to
    // c, c must return to b before b can return to a.
    for (auto it = FSteps.rbegin(); it != FSteps.rend(); ++it) TakeBack(*it, afterwards);
    for (const std::string& file : afterwards) ::unlink(file.c_str());
    Close();
}

TRecovered RecoverJournals(const std::function<void(const std::string&, const std::string&)>& marks) {
    TRecovered recovered;
    const std::string folder = JournalFolder();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return recovered;
    // Collected before any record is unlinked, so the folder does not change under the listing.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (std::strncmp(entry->d_name, "journal-", 8) == 0) names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // A record its process still holds is that process's business.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        std::string text;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < (16u << 20);)
            text.append(buffer, static_cast<size_t>(n));
        // Whole lines only: a line cut short was being written, and its step was never done.
        std::vector<std::vector<std::string>> steps;
        bool committed = false;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            std::vector<std::string> fields;
            // Splitting comes before decoding: a space inside a name is still %20 here and cannot
            // be taken for a separator.
            const std::string line = text.substr(at, end - at);
            // With `<=`, even an empty line yields one empty field, so fields[0] below exists.
            for (size_t f = 0, space; f <= line.size(); f = space + 1) {
                space = line.find(' ', f);
                if (space == std::string::npos) space = line.size();
                fields.push_back(Decoded(line.substr(f, space - f)));
            }
            if (fields[0] == "commit")
                committed = true;
            else if (fields.size() >= 2)
                steps.push_back(std::move(fields));
        }
        // Cleared by any failure, which keeps the record for another run.
        bool whole = true;
        std::vector<std::string> afterwards;
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            const auto& step = *it;
            if (step[0] == "marks") {
                for (size_t f = 1; f + 1 < step.size(); f += 2) {
                    // Caught per file, so one edit that fails does not hold up the rest.
                    try {
                        marks(step[f], step[f + 1]);
                    } catch (const std::exception&) {
                        whole = false;
                        recovered.failed.push_back(step[f]);
                    }
                }
            } else if (step[0] == "remove") {
                // Without the commit the file may still be the one to go back to, so it is left
                // alone.
                if (committed && ::unlink(step[1].c_str()) != 0 && errno != ENOENT) {
                    whole = false;
                    recovered.failed.push_back(step[1]);
                }
            } else if (!committed && !TakeBack(step, afterwards)) {
                whole = false;
                recovered.failed.push_back(step[1]);
            }
        }
        for (const std::string& file : afterwards) ::unlink(file.c_str());
        // Reports the first path of each step; removals that were not due are left out.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            if ((*it)[0] == "marks")
                for (size_t f = 1; f + 1 < it->size(); f += 2) recovered.files.push_back((*it)[f]);
            else if ((*it)[0] != "remove" || committed)
                recovered.files.push_back((*it)[1]);
        }
        ++recovered.operations;
        // A record not put right whole stays for the next start.
        if (whole) ::unlink(path.c_str());
        ::close(fd);
    }
    if (recovered.operations > 0) SyncFolder(folder);
    return recovered;
}

}  // namespace tarvelo
