// The folder tree's model: the desktop folder as root (the home folder when there is none), its
// sub-folders, then the home folder, then the virtual "コンピューター" node with the file-system
// root and the mounted volumes. Children load when a node is expanded, in name order; hidden
// folders and what CanAddFolder refuses are left out; nothing watches the file system.
#pragma once

#include <QStandardItemModel>
#include <QString>
#include <QStringList>

namespace tarvelo {

// Names in the order people see them in their file manager, and tarvelo-exif -r walks a folder:
// natural (IMG_2 before IMG_10, テスト2 before テスト10), without regard to case (rtl/NaturalOrder).
QStringList InFileManagerOrder(QStringList names);

// That order as a comparison, for finding a name's place in a list already in it.
struct TFileManagerOrder {
    bool operator()(const QString& a, const QString& b) const;
};

class TFolderTreeModel : public QStandardItemModel {
  public:
    static constexpr int PathRole = Qt::UserRole + 1;  // the folder's path; empty for a virtual node
    static constexpr int LoadedRole = Qt::UserRole + 2;

    // The desktop folder: the XDG desktop directory, or home when it does not exist.
    static QString DesktopFolder();

    explicit TFolderTreeModel(QObject* parent = nullptr);
    QModelIndex RootIndex() const { return index(0, 0); }
    // Loads the node's children the first time it is expanded.
    void EnsureLoaded(const QModelIndex& index);
    // The item for a folder path, loading the way down from the root; folders outside the
    // desktop's tree are reached through the "コンピューター" node.
    QModelIndex FindPath(const QString& path);

  private:
    QStandardItem* MakeFolderItem(const QString& path, const QString& name);
    void AddChildrenOf(QStandardItem* item, const QString& path);
    QModelIndex FindBelow(const QModelIndex& node, const QString& target);
};

}  // namespace tarvelo
