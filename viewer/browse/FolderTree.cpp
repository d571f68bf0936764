/*
 * Sorts names in natural order and keeps a folder tree that reads the disk only as far as it is
 * opened. A new folder item starts unloaded with one placeholder child; EnsureLoaded swaps that
 * for the real sub-folders once and sets LoadedRole, so later calls do nothing. FindPath walks
 * down from the root, loading each node it passes, and so shares that state with expansion by
 * hand. PathRole carries the folder to read, and an empty one marks a node that has no folder of
 * its own.
 */
#include "viewer/browse/FolderTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <algorithm>
#include <vector>

#include "rtl/NaturalOrder.h"
#include "viewer/logic/ViewerLogic.h"

namespace tarvelo {

namespace {
// Only marked for translation here; the constructor looks it up at run time, and the context given
// there must be the same as this one.
const char kComputer[] = QT_TRANSLATE_NOOP("tarvelo::TFolderTreeModel", "コンピューター");
}

// Must agree with InFileManagerOrder, or a binary search in a list sorted by it would land in the
// wrong place.
bool TFileManagerOrder::operator()(const QString& a, const QString& b) const {
    return NaturallyBefore(a.toUtf8().toStdString(), b.toUtf8().toStdString());
}

QStringList InFileManagerOrder(QStringList names) {
    // Each name is made UTF-8 once, not at every comparison.
    struct TKeyed {
        std::string key;
        QString name;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(static_cast<size_t>(names.size()));
    // The key comes first in the struct, and braces evaluate left to right, so the name is read
    // before it is moved away.
    for (QString& name : names) keyed.push_back({name.toUtf8().toStdString(), std::move(name)});
    std::sort(keyed.begin(), keyed.end(),
              [](const TKeyed& a, const TKeyed& b) { return NaturallyBefore(a.key, b.key); });
    QStringList ordered;
    ordered.reserve(static_cast<qsizetype>(keyed.size()));
    for (TKeyed& k : keyed) ordered.push_back(std::move(k.name));
    return ordered;
}

QString TFolderTreeModel::DesktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // A desktop that is the home folder itself falls through to the same result, which the
    // constructor compares with home to avoid listing it twice.
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir() && desktop != QDir::homePath()) return desktop;
    return QDir::homePath();
}

TFolderTreeModel::TFolderTreeModel(QObject* parent) : QStandardItemModel(parent) {
    const QString desktop = DesktopFolder();
    QStandardItem* root = MakeFolderItem(desktop, QFileInfo(desktop).fileName());
    // The root is filled by hand and marked loaded, since a later EnsureLoaded would clear its
    // rows, the home and computer nodes among them.
    root->setData(true, LoadedRole);
    root->removeRows(0, root->rowCount());
    AddChildrenOf(root, desktop);
    if (desktop != QDir::homePath())
        root->appendRow(MakeFolderItem(QDir::homePath(), QFileInfo(QDir::homePath()).fileName()));
    auto* computer = new QStandardItem(QCoreApplication::translate("tarvelo::TFolderTreeModel", kComputer));
    computer->setEditable(false);
    // The empty path is what FindBelow knows a virtual node by. LoadedRole is set because QDir
    // takes an empty path as the working directory, whose folders would otherwise be listed here.
    computer->setData(QString(), PathRole);
    computer->setData(true, LoadedRole);
    computer->appendRow(MakeFolderItem("/", "/"));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString path = volume.rootPath();
        // "/" already has its item above.
        if (path == "/" || !volume.isValid() || !volume.isReady()) continue;
        // Real volumes only: the pseudo file systems of the running system are no places to browse.
        const QByteArray type = volume.fileSystemType();
        if (type == "proc" || type == "sysfs" || type == "tmpfs" || type == "devtmpfs" || type == "cgroup2" ||
            type == "overlay" || path.startsWith("/proc") || path.startsWith("/sys") ||
            path.startsWith("/dev") || path.startsWith("/run"))
            continue;
        computer->appendRow(MakeFolderItem(path, volume.displayName()));
    }
    root->appendRow(computer);
    appendRow(root);
}

QStandardItem* TFolderTreeModel::MakeFolderItem(const QString& path, const QString& name) {
    // The file name of "/" is empty, so the path stands in as the text.
    auto* item = new QStandardItem(name.isEmpty() ? path : name);
    item->setEditable(false);
    item->setData(path, PathRole);
    item->setData(false, LoadedRole);
    item->appendRow(new QStandardItem());  // a placeholder, so the node can be expanded
    return item;
}

// Only appends, so callers take the placeholder out first. A folder that can't be read gives no
// entries and leaves the item without children.
void TFolderTreeModel::AddChildrenOf(QStandardItem* item, const QString& path) {
    QDir dir(path);
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo& entry : entries) {
        if (entry.isHidden()) continue;
        if (!CanAddFolder(entry.isDir(), entry.absoluteFilePath().toStdString(),
                          entry.fileName().toStdString()))
            continue;
        item->appendRow(MakeFolderItem(entry.absoluteFilePath(), entry.fileName()));
    }
}

void TFolderTreeModel::EnsureLoaded(const QModelIndex& index) {
    QStandardItem* item = itemFromIndex(index);
    // The item is null for an invalid index or one of another model.
    if (!item || item->data(LoadedRole).toBool()) return;
    item->setData(true, LoadedRole);
    item->removeRows(0, item->rowCount());
    AddChildrenOf(item, item->data(PathRole).toString());
}

QModelIndex TFolderTreeModel::FindPath(const QString& path) {
    const QString target = QDir::cleanPath(path);
    return FindBelow(RootIndex(), target);
}

// Goes down one level per call, and returns an invalid index when no child leads on to the target.
QModelIndex TFolderTreeModel::FindBelow(const QModelIndex& node, const QString& target) {
    const QString here = QDir::cleanPath(node.data(PathRole).toString());
    // Without the empty check, an empty target would match a virtual node.
    if (!here.isEmpty() && here == target) return node;
    EnsureLoaded(node);
    // The child on the way to the target: the one whose folder holds it (the deepest such, as a
    // volume's folder lies inside "/"), else a virtual node ("コンピューター") that may hold it.
    QModelIndex best;
    int bestLength = -1;
    std::vector<QModelIndex> virtualNodes;
    for (int r = 0; r < rowCount(node); ++r) {
        const QModelIndex child = index(r, 0, node);
        const QString p = QDir::cleanPath(child.data(PathRole).toString());
        if (child.data(PathRole).toString().isEmpty()) {
            if (child.data().isValid()) virtualNodes.push_back(child);
        } else if ((target == p || target.startsWith(p == "/" ? p : p + "/")) && p.size() > bestLength) {
            best = child;
            bestLength = static_cast<int>(p.size());
        }
    }
    if (best.isValid()) return FindBelow(best, target);
    // Reached only when no child's folder holds the target, as for a path outside both the desktop
    // and home.
    for (const QModelIndex& v : virtualNodes)
        if (const QModelIndex found = FindBelow(v, target); found.isValid()) return found;
    return {};
}

}  // namespace tarvelo
