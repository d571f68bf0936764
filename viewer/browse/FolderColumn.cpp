#include "viewer/browse/FolderColumn.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include "viewer/logic/ViewerLogic.h"

namespace tarvelo {

namespace {
// The tree and the thumbnails' first heights.
constexpr int kTreeHeight = 232;
constexpr int kListHeight = 275;
constexpr int kSplitterHandle = 3;
}  // namespace

TFolderColumn::TFolderColumn(QWidget* parent) : QWidget(parent), FChangeDelay(new QTimer(this)) {
    setObjectName("Panel2");
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(kSplitterHandle);
    column->addWidget(Splitter1);
    ShellTreeView1 = new QTreeView(Splitter1);
    ShellTreeView1->setObjectName("ShellTreeView1");
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setIndentation(19);
    ShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);  // no renaming
    ShellTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    folders = new TFolderTreeModel(this);
    ShellTreeView1->setModel(folders);
    SB_Imgs = new QScrollArea(Splitter1);
    SB_Imgs->setObjectName("SB_Imgs");
    auto* holder = new QWidget;
    holder->resize(245, ThumbnailListHeight(0));
    SB_Imgs->setWidget(holder);
    SB_Imgs->setWidgetResizable(false);
    // The list's two columns and its scroll bar fit side by side: never a horizontal bar.
    SB_Imgs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the two columns, the margin on both sides and the vertical bar beside them.
    SB_Imgs->setMinimumWidth(2 * kThumbnailMargin + kThumbnailColumns * kThumbnailCell -
                             (kThumbnailCell - kThumbnailBox) +
                             SB_Imgs->verticalScrollBar()->sizeHint().width() + 2 * SB_Imgs->frameWidth());
    Splitter1->setSizes({kTreeHeight, kListHeight});
    // At start the desktop is opened and selected.
    const QModelIndex root = folders->RootIndex();
    ShellTreeView1->expand(root);
    ShellTreeView1->selectionModel()->blockSignals(true);
    ShellTreeView1->setCurrentIndex(root);
    ShellTreeView1->selectionModel()->blockSignals(false);

    FChangeDelay->setSingleShot(true);
    FChangeDelay->setInterval(kChangeDelayMs);
    connect(FChangeDelay, &QTimer::timeout, this, &TFolderColumn::Chosen);
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, FChangeDelay,
            qOverload<>(&QTimer::start));
    connect(ShellTreeView1, &QTreeView::expanded, this,
            [this](const QModelIndex& i) { folders->EnsureLoaded(i); });
    connect(ShellTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // A right click selects the folder it hits.
        const QModelIndex i = ShellTreeView1->indexAt(p);
        if (i.isValid()) ShellTreeView1->setCurrentIndex(i);
    });
}

QString TFolderColumn::SelectedFolderPath() const {
    return ShellTreeView1->currentIndex().data(TFolderTreeModel::PathRole).toString();
}

bool TFolderColumn::SelectFolder(const QString& path) {
    const QModelIndex i = folders->FindPath(path);
    if (!i.isValid()) return false;
    for (QModelIndex up = i.parent(); up.isValid(); up = up.parent()) ShellTreeView1->expand(up);
    ShellTreeView1->setCurrentIndex(i);
    ShellTreeView1->scrollTo(i);
    return true;
}

bool TFolderColumn::SelectQuietly(const QString& path) {
    if (!SelectFolder(path)) return false;
    FChangeDelay->stop();
    return true;
}

}  // namespace tarvelo
