#include "FileSystem.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Exceptions.h"

namespace tarvelo {

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0;
}

namespace {

// Writes `content` whole into a new hidden file beside `target` (in `dir`), with `mode` (and the
// owner and group `owner` names, where allowed), on disk; gives its name. EFOpenError or
// EWriteError, and no file left, when it cannot be done.
std::string WriteBeside(const std::string& target, const TMemoryStream& content, mode_t mode,
                        const struct stat* owner) {
    const size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + "/." + base + ".tarvelo-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) throw EFOpenError(temp, errno);
    try {
        const uint8_t* p = content.Memory();
        size_t left = content.Bytes().size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw EWriteError(std::strerror(n < 0 ? errno : ENOSPC));
            p += n, left -= static_cast<size_t>(n);
        }
        if (::fchmod(fd, mode) != 0) throw EWriteError(std::strerror(errno));
        if (owner && ::fchown(fd, owner->st_uid, owner->st_gid) != 0) {
            // Only the owner's own files can be rewritten as someone else; the permissions stand.
        }
        if (::fsync(fd) != 0) throw EWriteError(std::strerror(errno));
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

void ReplaceFile(const std::string& fileName, const TMemoryStream& content) {
    char resolved[PATH_MAX];
    const std::string target = ::realpath(fileName.c_str(), resolved) ? std::string(resolved) : fileName;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) throw EFOpenError(target, errno);
    const std::string temp = WriteBeside(target, content, st.st_mode & 07777, &st);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw EWriteError(std::strerror(err));
    }
}

void WriteFileWhole(const std::string& fileName, const TMemoryStream& content) {
    if (FileExists(fileName)) {
        ReplaceFile(fileName, content);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const std::string temp = WriteBeside(fileName, content, 0666 & ~mask, nullptr);
    // Not over a file made meanwhile: link() fails where rename() would replace it.
    if (::link(temp.c_str(), fileName.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw EWriteError(std::strerror(err));
    }
    ::unlink(temp.c_str());
}

int LinkCount(const std::string& fileName) {
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 ? static_cast<int>(st.st_nlink) : 0;
}

TScratchFile::TScratchFile(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    FPath =
        (slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1)) + ".tarvelo-turn-XXXXXX";
    const int fd = ::mkstemp(FPath.data());
    if (fd < 0) throw EFOpenError(FPath, errno);
    ::close(fd);
}

TScratchFile::~TScratchFile() {
    ::unlink(FPath.c_str());
}

}  // namespace tarvelo
