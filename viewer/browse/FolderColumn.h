// The folder column, the window's left one: the folder tree above the thumbnail list's scroll
// area. A folder chosen in the tree (a click, the keys, a right click on it) is told once the
// selection has settled; the tree's folders are read as they are opened. The list itself is the
// folder session's, shown in ThumbnailScroll.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include "viewer/browse/FolderTree.h"

namespace tarvelo {

class TFolderColumn : public QWidget {
    Q_OBJECT

  public:
    // The tree's change comes this long after its selection settles.
    static constexpr int kChangeDelayMs = 50;

    explicit TFolderColumn(QWidget* parent = nullptr);

    QSplitter* FolderSplitter = nullptr;
    QTreeView* FolderTreeView = nullptr;
    QScrollArea* ThumbnailScroll = nullptr;
    // Above the list: a search of the listed pictures' titles, captions, keywords and names.
    QLineEdit* ListSearch = nullptr;
    TFolderTreeModel* folders = nullptr;
    // One line below the list: how many it lists, the filter that is on, the files it could not
    // read. Always there, so that its text coming and going moves nothing.
    QLabel* ListLine = nullptr;

    // The folder the tree has selected (empty for a virtual node), and selecting one (its
    // parents opened, scrolled to). False when the tree does not reach it.
    QString SelectedFolderPath() const;
    bool SelectFolder(const QString& path);
    // The same, told by no Chosen: the program lists the folder itself.
    bool SelectQuietly(const QString& path);
    // Shows the search field and puts the keys in it.
    void ShowSearch();
    static constexpr int kSearchDelayMs = 300;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // The person chose another folder in the tree.
    void Chosen();
    // The search's words, once typing has paused (kSearchDelayMs).
    void SearchChanged(const QString& words);

  private:
    QTimer* FChangeDelay;
    QTimer* FSearchDelay;
};

}  // namespace tarvelo
