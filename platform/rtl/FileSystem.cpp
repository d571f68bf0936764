#include "FileSystem.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace tarvelo {

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0;
}

namespace {

TFileIdentity IdentityFrom(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

// The file a name leads to, links followed; the name itself when it leads nowhere.
std::string Resolved(const std::string& fileName) {
    char resolved[PATH_MAX];
    return ::realpath(fileName.c_str(), resolved) ? std::string(resolved) : fileName;
}

// The bases of this thread's writes, innermost last: a file (resolved) and what it was when its
// basis was taken (none: it was not there).
thread_local std::vector<std::pair<std::string, std::optional<TFileIdentity>>> tBases;

std::optional<TFileIdentity>* BasisOf(const std::string& target) {
    for (auto it = tBases.rbegin(); it != tBases.rend(); ++it)
        if (it->first == target) return &it->second;
    return nullptr;
}

// Throws EChangedMeanwhile when this thread holds a basis for `target` that it no longer matches.
void CheckBasis(const std::string& target) {
    const std::optional<TFileIdentity>* basis = BasisOf(target);
    if (basis && IdentityOf(target) != *basis) throw EChangedMeanwhile(target);
}

void MoveBasisOn(const std::string& target, const TFileIdentity& now) {
    if (std::optional<TFileIdentity>* basis = BasisOf(target)) *basis = now;
}

std::string BaseOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr const char* kMark = ".tarvelo-";

// The temporary-file pattern for mkstemp beside `target`: ".NAME.tarvelo-PID-XXXXXX" in its folder,
// the name shortened so that the whole stays within a name's 255 bytes.
std::string TemporaryPattern(const std::string& target) {
    std::string base = BaseOf(target).substr(0, 200);
    return FolderOf(target) + "/." + base + kMark + std::to_string(::getpid()) + "-XXXXXX";
}

// Folders whose stale temporaries this process has removed already: once each is enough.
std::mutex gSweptLock;
std::set<std::string> gSwept;

void SweepOnce(const std::string& folder) {
    {
        std::lock_guard<std::mutex> lock(gSweptLock);
        if (!gSwept.insert(folder).second) return;
    }
    RemoveStaleTemporaries(folder);
}

// A new temporary file beside `target` (mode 0600), open for writing: its descriptor and name.
std::pair<int, std::string> MakeTemporary(const std::string& target) {
    SweepOnce(FolderOf(target));
    std::string temp = TemporaryPattern(target);
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw EFOpenError(temp, errno);
    return {fd, temp};
}

void WriteAllTo(int fd, const uint8_t* p, size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EWriteError(std::strerror(n < 0 ? errno : ENOSPC));
        p += n, left -= static_cast<size_t>(n);
    }
}

// Reads up to `size` bytes (fewer only at the end of the file); -1 on an error.
ssize_t ReadFull(int fd, uint8_t* p, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool SameContentOf(int a, int b) {
    if (::lseek(a, 0, SEEK_SET) != 0 || ::lseek(b, 0, SEEK_SET) != 0) return false;
    std::vector<uint8_t> x(1 << 20), y(1 << 20);
    for (;;) {
        const ssize_t n = ReadFull(a, x.data(), x.size());
        const ssize_t m = ReadFull(b, y.data(), y.size());
        if (n < 0 || m < 0 || n != m) return false;
        if (n == 0) return true;
        if (std::memcmp(x.data(), y.data(), static_cast<size_t>(n)) != 0) return false;
    }
}

// Writes `content` whole into a new temporary file beside `target`, with `mode` (and the owner and
// group `owner` names, where allowed), on disk; gives its name and what it is. EFOpenError or
// EWriteError, and no file left, when it cannot be done.
std::string WriteBeside(const std::string& target, const TMemoryStream& content, mode_t mode,
                        const struct stat* owner, TFileIdentity& written) {
    auto [fd, temp] = MakeTemporary(target);
    try {
        WriteAllTo(fd, content.Memory(), content.Bytes().size());
        if (owner && ::fchown(fd, owner->st_uid, owner->st_gid) != 0) {
            // Only the owner's own files can be rewritten as someone else; the permissions stand.
        }
        if (::fchmod(fd, mode) != 0) throw EWriteError(std::strerror(errno));
        if (::fsync(fd) != 0) throw EWriteError(std::strerror(errno));
        struct stat st {};
        if (::fstat(fd, &st) != 0) throw EWriteError(std::strerror(errno));
        written = IdentityFrom(st);
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) throw EWriteError(std::strerror(errno));
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    return temp;
}

}  // namespace

std::optional<TFileIdentity> IdentityOf(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return std::nullopt;
    return IdentityFrom(st);
}

EChangedMeanwhile::EChangedMeanwhile(const std::string& fileName)
    : EWriteError(fileName + " was changed by another program meanwhile") {}

TWriteBasis::TWriteBasis(const std::string& fileName) {
    const std::string target = Resolved(fileName);
    tBases.emplace_back(target, IdentityOf(target));
}

TWriteBasis::~TWriteBasis() {
    tBases.pop_back();
}

void MakeFolders(const std::string& folder) {
    struct stat st {};
    if (folder.empty() || folder == "." || folder == "/" || ::lstat(folder.c_str(), &st) == 0) return;
    MakeFolders(FolderOf(folder));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw EFOpenError(folder, errno);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // Some file systems cannot sync a folder; their renames are as durable as they get.
    ::close(fd);
}

void ReplaceFile(const std::string& fileName, const TMemoryStream& content) {
    const std::string target = Resolved(fileName);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) throw EFOpenError(target, errno);
    TFileIdentity written;
    const std::string temp = WriteBeside(target, content, st.st_mode & 07777, &st, written);
    if (const std::optional<TFileIdentity>* basis = BasisOf(target); basis && *basis) {
        // The new file and the old change places in one step, and what came out is checked to be
        // what was read: a program that renamed its own file over the old one a moment before is
        // never undone, however close the two writes come. What came out goes; another's is put
        // back and the write refused.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            const bool theOneRead = IdentityOf(temp) == **basis;
            if (!theOneRead) ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
            ::unlink(temp.c_str());
            if (!theOneRead) throw EChangedMeanwhile(target);
            MoveBasisOn(target, written);
            SyncFolder(FolderOf(target));
            return;
        }
        // A file system without the exchange: checked just before the rename below.
    }
    try {
        // The last moment before the old content goes: it must still be what was read.
        CheckBasis(target);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw EWriteError(std::strerror(err));
    }
    MoveBasisOn(target, written);
    SyncFolder(FolderOf(target));
}

void WriteFileWhole(const std::string& fileName, const TMemoryStream& content) {
    if (FileExists(fileName)) {
        ReplaceFile(fileName, content);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    TFileIdentity written;
    const std::string temp = WriteBeside(fileName, content, 0666 & ~mask, nullptr, written);
    // Not over a file made meanwhile: link() fails where rename() would replace it.
    if (::link(temp.c_str(), fileName.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        if (err == EEXIST && BasisOf(Resolved(fileName))) throw EChangedMeanwhile(fileName);
        throw EWriteError(std::strerror(err));
    }
    ::unlink(temp.c_str());
    MoveBasisOn(Resolved(fileName), written);
    SyncFolder(FolderOf(fileName));
}

std::string WriteTemporaryBeside(const std::string& target, const TMemoryStream& content, mode_t mode) {
    TFileIdentity written;
    return WriteBeside(target, content, mode, nullptr, written);
}

int LinkCount(const std::string& fileName) {
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 ? static_cast<int>(st.st_nlink) : 0;
}

bool MayReplaceFile(const std::string& fileName, bool breakLinks) {
    return breakLinks || LinkCount(fileName) <= 1;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EXDEV) return false;
        if (errno != EINVAL && errno != ENOSYS) throw EWriteError(std::strerror(errno));
        // A file system without the flag: a second name made where none is, then the first removed.
        if (::link(from.c_str(), to.c_str()) != 0) {
            if (errno == EXDEV) return false;
            if (errno == EEXIST || FileExists(to)) throw EWriteError(std::strerror(EEXIST));
            // Nor hard links (FAT): only a rename is left, the name checked just before.
            if (::rename(from.c_str(), to.c_str()) != 0) {
                if (errno == EXDEV) return false;
                throw EWriteError(std::strerror(errno));
            }
        } else if (::unlink(from.c_str()) != 0) {
            const int err = errno;
            ::unlink(to.c_str());
            throw EWriteError(std::strerror(err));
        }
    }
    SyncFolder(FolderOf(to));
    if (FolderOf(to) != FolderOf(from)) SyncFolder(FolderOf(from));
    return true;
}

TCopyOutcome CopyFileWhole(const std::string& from, const std::string& to,
                           const std::function<void()>& beforePlacing) {
    TCopyOutcome outcome;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw EFOpenError(from, errno);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        throw EWriteError(from + ": not a file that can be copied");
    }
    int fd = -1;
    std::string temp;
    try {
        std::tie(fd, temp) = MakeTemporary(to);
        std::vector<uint8_t> buffer(1 << 20);
        for (;;) {
            const ssize_t n = ReadFull(in, buffer.data(), buffer.size());
            if (n < 0) throw EWriteError(from + ": " + std::strerror(errno));
            if (n == 0) break;
            WriteAllTo(fd, buffer.data(), static_cast<size_t>(n));
        }
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) outcome.ownerKept = false;
        if (::fchmod(fd, st.st_mode & 07777) != 0) throw EWriteError(std::strerror(errno));
        // Extended attributes (a desktop's tags and comments, where's-it-from): carried where the
        // target's file system takes them; those only the system may set are left behind.
        std::vector<char> names(65536);
        const ssize_t listed = ::flistxattr(in, names.data(), names.size());
        for (ssize_t at = 0; listed > 0 && at < listed;
             at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
            const char* name = names.data() + at;
            std::vector<char> value(65536);
            const ssize_t size = ::fgetxattr(in, name, value.data(), value.size());
            if (size >= 0) ::fsetxattr(fd, name, value.data(), static_cast<size_t>(size), 0);
        }
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(fd, times) != 0) throw EWriteError(std::strerror(errno));
        if (::fsync(fd) != 0) throw EWriteError(std::strerror(errno));
        // What is on the target's disk is read back and compared with the original.
        struct stat copied {};
        if (::fstat(fd, &copied) != 0 || copied.st_size != st.st_size || !SameContentOf(in, fd))
            throw EWriteError("the copy does not read back as the original");
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) throw EWriteError(std::strerror(errno));
        if (beforePlacing) beforePlacing();
        if (!RenameNoReplace(temp, to)) throw EWriteError(std::strerror(EXDEV));
    } catch (...) {
        if (fd >= 0) ::close(fd);
        if (!temp.empty()) ::unlink(temp.c_str());
        ::close(in);
        throw;
    }
    ::close(in);
    if (st.st_uid == ::geteuid() && st.st_gid == ::getegid()) outcome.ownerKept = true;
    return outcome;
}

bool SameContent(const std::string& a, const std::string& b) {
    const int x = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int y = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    const bool same = x >= 0 && y >= 0 && SameContentOf(x, y);
    if (x >= 0) ::close(x);
    if (y >= 0) ::close(y);
    return same;
}

namespace {

// The process a temporary file's name gives: its number, 0 for the names of older versions
// (".NAME.tarvelo-XXXXXX", ".tarvelo-turn-XXXXXX"), -1 for a name that is not one.
long TemporaryOwner(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return -1;
    const size_t mark = name.rfind(kMark);
    if (mark == std::string::npos) return -1;
    const std::string rest = name.substr(mark + std::strlen(kMark));
    auto isRandom = [](const std::string& s) {
        if (s.size() != 6) return false;
        for (const char c : s)
            if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        return true;
    };
    if (rest.rfind("turn-", 0) == 0 && mark == 0) return isRandom(rest.substr(5)) ? 0 : -1;
    const size_t dash = rest.find('-');
    if (dash == std::string::npos) return isRandom(rest) ? 0 : -1;
    if (dash == 0 || dash > 9 || !isRandom(rest.substr(dash + 1))) return -1;
    long pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return -1;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid > 0 ? pid : -1;
}

}  // namespace

bool IsOwnTemporary(const std::string& name) {
    return TemporaryOwner(name) >= 0;
}

int RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const long pid = TemporaryOwner(entry->d_name);
        if (pid < 0) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const bool stale = pid > 0 ? ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH
                                   : st.st_mtim.tv_sec < now - 3600;
        if (stale && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

TScratchFile::TScratchFile(const std::string& fileName) {
    const auto [fd, temp] = MakeTemporary(fileName);
    ::close(fd);
    FPath = temp;
}

TScratchFile::~TScratchFile() {
    ::unlink(FPath.c_str());
}

}  // namespace tarvelo
