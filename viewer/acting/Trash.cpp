#include "viewer/acting/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvelo {

namespace {

// The device of the file or folder, or of its nearest ancestor that exists; -1 when none does.
long long DeviceOf(QString path) {
    for (;;) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) return static_cast<long long>(st.st_dev);
        const QString up = QFileInfo(path).absolutePath();
        if (up == path) return -1;
        path = up;
    }
}

constexpr QFileDevice::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Makes the home trash's folders, the new ones the owner's alone. False when they cannot be made.
bool MakeHomeTrash(const QString& trash) {
    for (const QString& folder : {trash, trash + "/files", trash + "/info"}) {
        if (QFileInfo(folder).isDir()) continue;
        if (!QDir().mkpath(folder)) return false;
        QFile::setPermissions(folder, kOwnerOnly);
    }
    return QFileInfo(trash + "/files").isWritable() && QFileInfo(trash + "/info").isWritable();
}

// Whether a place the toolkit moved a file to is a trash's files/ folder: the home trash's, or a
// volume's (.Trash/UID or .Trash-UID at its top).
bool IsTrashPlace(const QString& placed, const QString& homeTrash) {
    const QString folder = QFileInfo(placed).absolutePath();
    if (QFileInfo(folder) == QFileInfo(homeTrash + "/files")) return true;
    const QString uid = QString::number(::getuid());
    return folder.endsWith("/.Trash-" + uid + "/files") || folder.endsWith("/.Trash/" + uid + "/files");
}

}  // namespace

QString HomeTrash() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (data.isEmpty() ? QDir::homePath() + "/.local/share" : data) + "/Trash";
}

QString MoveToTrash(const QString& path, QString& reason) {
    const QString trash = HomeTrash();
    // A file on the home volume needs the home trash: made first, as file managers make it (the
    // toolkit alone would put the file in a files/ folder of the working folder when it cannot).
    const bool home = DeviceOf(path) == DeviceOf(trash);
    if (home && !MakeHomeTrash(trash)) {
        reason = QCoreApplication::translate("tarvelo::Trash",
                                             "ごみ箱のフォルダを作れないため、そのままにしました: ") +
                 trash;
        return {};
    }
    QFile file(path);
    if (!file.moveToTrash()) {
        reason = QCoreApplication::translate("tarvelo::Trash", "ごみ箱に移せません: ") + file.errorString();
        return {};
    }
    // The file's name is its place in the trash now.
    const QString placed = QFileInfo(file.fileName()).absoluteFilePath();
    if (!IsTrashPlace(placed, trash)) {
        // Somewhere no one would look: brought back, and said.
        QFile::rename(placed, path);
        QFile::remove(QFileInfo(placed).absolutePath() + "/../info/" + QFileInfo(placed).fileName() +
                      ".trashinfo");
        reason =
            QCoreApplication::translate("tarvelo::Trash", "ごみ箱が見つからないため、そのままにしました");
        return {};
    }
    return placed;
}

}  // namespace tarvelo
