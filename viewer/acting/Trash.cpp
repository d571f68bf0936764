#include "viewer/acting/Trash.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cstring>
#include <vector>

#include "loader/PictureLoader.h"
#include "rtl/FileSystem.h"
#include "rtl/Journal.h"

namespace tarvelo {

namespace {

// The device of the file or folder, or of its nearest ancestor that exists; -1 when none does.
long long DeviceOf(QString path) {
    for (;;) {
        struct stat st {};
        if (::stat(NativeFileName(path).c_str(), &st) == 0) return static_cast<long long>(st.st_dev);
        const QString up = QFileInfo(path).absolutePath();
        if (up == path) return -1;
        path = up;
    }
}

// Makes a folder the owner's alone where it is not there; whether it is a folder now.
bool MakeOwnFolder(const QString& folder) {
    const std::string name = NativeFileName(folder);
    if (::mkdir(name.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the home trash's folders, the new ones the owner's alone. False when they cannot be made.
bool MakeHomeTrash(const QString& trash) {
    if (!QFileInfo(trash).isDir() && !QDir().mkpath(QFileInfo(trash).absolutePath())) return false;
    for (const QString& folder : {trash, trash + "/files", trash + "/info"})
        if (!MakeOwnFolder(folder)) return false;
    return QFileInfo(trash + "/files").isWritable() && QFileInfo(trash + "/info").isWritable();
}

// The top folder of the volume the file is on: the highest folder above it on the same device.
QString TopOfVolume(const QString& path) {
    QString top = QFileInfo(path).absolutePath();
    const long long device = DeviceOf(top);
    for (;;) {
        const QString up = QFileInfo(top).absolutePath();
        if (up == top || DeviceOf(up) != device) return top;
        top = up;
    }
}

// A volume's trash for this user: $top/.Trash/UID where the administrator made $top/.Trash (a
// folder, not a link, with the sticky bit), else $top/.Trash-UID; empty when neither can be made.
QString VolumeTrash(const QString& top) {
    const QString uid = QString::number(::getuid());
    struct stat st {};
    const QString shared = top + "/.Trash";
    if (::lstat(NativeFileName(shared).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString mine = shared + "/" + uid;
        if (MakeOwnFolder(mine) && MakeOwnFolder(mine + "/files") && MakeOwnFolder(mine + "/info"))
            return mine;
    }
    const QString own = top + "/.Trash-" + uid;
    if (MakeOwnFolder(own) && MakeOwnFolder(own + "/files") && MakeOwnFolder(own + "/info")) return own;
    return {};
}

// The trash's note, written whole into a temporary file in `info`; its name, or empty with the
// reason.
QString WriteNote(const QString& info, const QByteArray& note, QString& reason) {
    try {
        const std::string name = WriteTemporaryBeside(
            NativeFileName(info + "/note"), TMemoryStream(std::vector<uint8_t>(note.begin(), note.end())));
        return PathFromNative(name);
    } catch (const std::exception& e) {
        reason = QCoreApplication::translate("tarvelo::Trash",
                                             "ごみ箱に元の場所を書けないため、そのままにしました: ") +
                 QString::fromUtf8(e.what());
        return {};
    }
}

}  // namespace

QString HomeTrash() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (data.isEmpty() ? QDir::homePath() + "/.local/share" : data) + "/Trash";
}

QString TrashInfoOf(const QString& trashed) {
    const QFileInfo file(trashed);
    return file.dir().absolutePath() + "/../info/" + file.fileName() + ".trashinfo";
}

QString MoveToTrash(const QString& path, QString& reason, TJournal& journal) {
    const QFileInfo file(path);
    const QString from = file.absoluteFilePath();
    QString trash = HomeTrash();
    // A file on the home volume goes to the home trash, made first as file managers make it; one on
    // another volume to that volume's own, its note naming the file from the volume's top.
    QString noted = from;
    if (DeviceOf(from) == DeviceOf(trash)) {
        if (!MakeHomeTrash(trash)) {
            reason = QCoreApplication::translate("tarvelo::Trash",
                                                 "ごみ箱のフォルダを作れないため、そのままにしました: ") +
                     trash;
            return {};
        }
    } else {
        const QString top = TopOfVolume(from);
        trash = VolumeTrash(top);
        if (trash.isEmpty()) {
            reason =
                QCoreApplication::translate("tarvelo::Trash", "ごみ箱が見つからないため、そのままにしました");
            return {};
        }
        noted = QDir(top).relativeFilePath(from);
    }
    const QByteArray note =
        "[Trash Info]\nPath=" + QByteArray::fromStdString(NativeFileName(noted)).toPercentEncoding("/") +
        "\nDeletionDate=" + QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:ss").toLatin1() + "\n";
    const QString written = WriteNote(trash + "/info", note, reason);
    if (written.isEmpty()) return {};
    const std::string writtenName = NativeFileName(written);
    // A free name in the trash: the file's own, else "NAME.2.EXT", "NAME.3.EXT" ...
    const QString stem = file.completeBaseName(), suffix = file.suffix();
    for (int n = 1; n < 10000; ++n) {
        const QString name =
            n == 1 ? file.fileName()
                   : stem + "." + QString::number(n) + (suffix.isEmpty() ? QString() : "." + suffix);
        const QString place = trash + "/files/" + name, info = trash + "/info/" + name + ".trashinfo";
        struct stat st {};
        if (::lstat(NativeFileName(place).c_str(), &st) == 0 ||
            ::lstat(NativeFileName(info).c_str(), &st) == 0)
            continue;
        try {
            journal.Trashed(NativeFileName(from), NativeFileName(place), NativeFileName(info), writtenName);
            journal.RemoveAtCommit(writtenName);
        } catch (const std::exception& e) {
            ::unlink(writtenName.c_str());
            reason = QCoreApplication::translate("tarvelo::Trash", "ごみ箱に移せません: ") +
                     QString::fromUtf8(e.what());
            return {};
        }
        // The note takes its name whole (never over another's), and only then the file moves.
        if (::link(writtenName.c_str(), NativeFileName(info).c_str()) != 0) {
            if (errno == EEXIST) continue;
            reason = QCoreApplication::translate("tarvelo::Trash", "ごみ箱に移せません: ") +
                     QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
        SyncFolder(NativeFileName(trash + "/info"));
        try {
            if (RenameNoReplace(NativeFileName(from), NativeFileName(place))) return place;
            reason = QCoreApplication::translate("tarvelo::Trash", "ごみ箱に移せません: ") +
                     QString::fromLocal8Bit(std::strerror(EXDEV));
        } catch (const std::exception& e) {
            reason = QCoreApplication::translate("tarvelo::Trash", "ごみ箱に移せません: ") +
                     QString::fromUtf8(e.what());
        }
        // The journal's step is taken back with the operation: the note goes, the file stays.
        return {};
    }
    // No free name: the note written for it was recorded nowhere, and goes now.
    ::unlink(writtenName.c_str());
    reason = QCoreApplication::translate("tarvelo::Trash", "ごみ箱に移せません: ") + trash;
    return {};
}

bool BringBackFromTrash(const QString& trashed, const QString& to, TJournal& journal) {
    if (PathFacts(to).exists) return false;
    try {
        journal.Moved(NativeFileName(trashed), NativeFileName(to));
        if (!RenameNoReplace(NativeFileName(trashed), NativeFileName(to))) return false;
        journal.RemoveAtCommit(NativeFileName(QFileInfo(TrashInfoOf(trashed)).absoluteFilePath()));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace tarvelo
