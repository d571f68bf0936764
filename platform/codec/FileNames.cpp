#include "codec/FileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <memory>

#include "rtl/Text.h"

namespace tarvelo {

std::string NativeFileName(const QString& path) {
    return FileNameBytes(path.toStdU16String());
}

QString PathFromNative(std::string_view bytes) {
    return QString::fromStdU16String(FileNameText(bytes));
}

bool QtSpellsIt(const QString& path) {
    return QFile::encodeName(path).toStdString() == NativeFileName(path);
}

QString ShownName(const QString& path) {
    return QString::fromStdU16String(ShownFileName(path.toStdU16String()));
}

TPathFacts PathFacts(const QString& path) {
    TPathFacts facts;
    struct stat st {};
    if (path.isEmpty() || ::stat(NativeFileName(path).c_str(), &st) != 0) return facts;
    facts.exists = true;
    facts.file = S_ISREG(st.st_mode);
    facts.folder = S_ISDIR(st.st_mode);
    facts.size = static_cast<qint64>(st.st_size);
    facts.modified =
        QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return facts;
}

bool PathReadable(const QString& path) {
    return !path.isEmpty() && ::access(NativeFileName(path).c_str(), R_OK) == 0;
}

bool PathTaken(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::lstat(NativeFileName(path).c_str(), &st) == 0;
}

QStringList FileNamesIn(const QString& folder) {
    QStringList names;
    const std::string native = NativeFileName(folder);
    const int dirFd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return names;
    // fdopendir takes the descriptor over: closedir closes it.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dirFd), ::closedir);
    if (!dir) {
        ::close(dirFd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (entry->d_type == DT_DIR) continue;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // What the entry is (or a link leads to) is asked of the file system.
            struct stat st {};
            if (::fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) continue;
        }
        names.push_back(PathFromNative(name));
    }
    return names;
}

bool TNamedFile::OpenToRead(const QString& path) {
    if (isOpen()) close();
    FName = path;
    const int fd = ::open(NativeFileName(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A reader that tries to open it again (QImageReader does) fails as for any missing file.
        QFile::setFileName(path);
        return false;
    }
    if (!open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QByteArray FileUrl(const QString& path) {
    const std::string bytes =
        NativeFileName(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    // Unreserved characters, the path's slashes and the sub-delimiters a path may hold stand as
    // they are, every other byte as %XX: the form GLib gives (g_filename_to_uri), so that the
    // thumbnail cache's entries are the desktop's.
    return "file://" + QByteArray::fromStdString(bytes).toPercentEncoding("/!$&'()*+,;=:@");
}

QString PathFromFileUrl(const QByteArray& url) {
    QByteArray rest;
    if (url.startsWith("file:///"))
        rest = url.mid(7);
    else if (url.startsWith("file://localhost/"))
        rest = url.mid(16);
    else if (url.startsWith("file:/") && !url.startsWith("file://"))
        rest = url.mid(5);
    else
        return {};
    // A query or fragment is no part of the file's name.
    if (const qsizetype end = rest.indexOf('?'); end >= 0) rest.truncate(end);
    if (const qsizetype end = rest.indexOf('#'); end >= 0) rest.truncate(end);
    return PathFromNative(QByteArray::fromPercentEncoding(rest).toStdString());
}

}  // namespace tarvelo
