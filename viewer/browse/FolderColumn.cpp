#include "viewer/browse/FolderColumn.h"

#include <QKeyEvent>
#include <QLabel>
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

TFolderColumn::TFolderColumn(QWidget* parent)
    : QWidget(parent), FChangeDelay(new QTimer(this)), FSearchDelay(new QTimer(this)) {
    setObjectName("FolderColumn");
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    FolderSplitter = new QSplitter(Qt::Vertical, this);
    FolderSplitter->setObjectName("FolderSplitter");
    FolderSplitter->setHandleWidth(kSplitterHandle);
    column->addWidget(FolderSplitter);
    ListLine = new QLabel(this);
    ListLine->setObjectName("ListLine");
    ListLine->setContentsMargins(4, 1, 4, 1);
    ListLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ListLine->setMinimumHeight(ListLine->fontMetrics().height() + 2);
    column->addWidget(ListLine);
    FolderTreeView = new QTreeView(FolderSplitter);
    FolderTreeView->setObjectName("FolderTreeView");
    FolderTreeView->setHeaderHidden(true);
    FolderTreeView->setIndentation(19);
    FolderTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);  // no renaming
    FolderTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    folders = new TFolderTreeModel(this);
    FolderTreeView->setModel(folders);
    // The list below its search field, one pane of the splitter.
    auto* listPane = new QWidget(FolderSplitter);
    listPane->setObjectName("ListPane");
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(1);
    ListSearch = new QLineEdit(listPane);
    ListSearch->setObjectName("ListSearch");
    ListSearch->setPlaceholderText(tr("検索（タイトル・キャプション・キーワード・名前）"));
    ListSearch->setClearButtonEnabled(true);
    ListSearch->installEventFilter(this);
    // Shown when asked for (Ctrl+F) and while it holds words: the list keeps its height otherwise.
    ListSearch->hide();
    listColumn->addWidget(ListSearch);
    ThumbnailScroll = new QScrollArea(listPane);
    listColumn->addWidget(ThumbnailScroll, 1);
    ThumbnailScroll->setObjectName("ThumbnailScroll");
    auto* holder = new QWidget;
    holder->resize(245, ThumbnailListHeight(0));
    ThumbnailScroll->setWidget(holder);
    ThumbnailScroll->setWidgetResizable(false);
    // The list's two columns and its scroll bar fit side by side: never a horizontal bar.
    ThumbnailScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the two columns, the margin on both sides and the vertical bar beside them.
    ThumbnailScroll->setMinimumWidth(
        2 * kThumbnailMargin + kThumbnailColumns * kThumbnailCell - (kThumbnailCell - kThumbnailBox) +
        ThumbnailScroll->verticalScrollBar()->sizeHint().width() + 2 * ThumbnailScroll->frameWidth());
    FolderSplitter->setSizes({kTreeHeight, kListHeight});
    // At start the desktop is opened and selected.
    const QModelIndex root = folders->RootIndex();
    FolderTreeView->expand(root);
    FolderTreeView->selectionModel()->blockSignals(true);
    FolderTreeView->setCurrentIndex(root);
    FolderTreeView->selectionModel()->blockSignals(false);

    FSearchDelay->setSingleShot(true);
    FSearchDelay->setInterval(kSearchDelayMs);
    connect(ListSearch, &QLineEdit::textChanged, FSearchDelay, qOverload<>(&QTimer::start));
    connect(FSearchDelay, &QTimer::timeout, this,
            [this] { emit SearchChanged(ListSearch->text().trimmed()); });
    FChangeDelay->setSingleShot(true);
    FChangeDelay->setInterval(kChangeDelayMs);
    connect(FChangeDelay, &QTimer::timeout, this, &TFolderColumn::Chosen);
    connect(FolderTreeView->selectionModel(), &QItemSelectionModel::currentChanged, FChangeDelay,
            qOverload<>(&QTimer::start));
    connect(FolderTreeView, &QTreeView::expanded, this,
            [this](const QModelIndex& i) { folders->EnsureLoaded(i); });
    connect(FolderTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // A right click selects the folder it hits.
        const QModelIndex i = FolderTreeView->indexAt(p);
        if (i.isValid()) FolderTreeView->setCurrentIndex(i);
    });
}

void TFolderColumn::ShowSearch() {
    ListSearch->show();
    ListSearch->setFocus();
    ListSearch->selectAll();
}

bool TFolderColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListSearch) {
        // Esc ends the search: its words gone, the field put away, the list's keys back. The
        // window's Esc (the selection cleared) does not take it first.
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            ListSearch->clear();
            ListSearch->hide();
            ThumbnailScroll->setFocus();
            return true;
        }
        if (event->type() == QEvent::FocusOut && ListSearch->text().isEmpty()) ListSearch->hide();
    }
    return QWidget::eventFilter(watched, event);
}

QString TFolderColumn::SelectedFolderPath() const {
    // An invalid index yields an empty QVariant, hence an empty string.
    return FolderTreeView->currentIndex().data(TFolderTreeModel::PathRole).toString();
}

bool TFolderColumn::SelectFolder(const QString& path) {
    const QModelIndex i = folders->FindPath(path);
    // An unreachable path leaves the current folder as it was.
    if (!i.isValid()) return false;
    for (QModelIndex up = i.parent(); up.isValid(); up = up.parent()) FolderTreeView->expand(up);
    // If this folder is already current, no currentChanged comes and so no Chosen.
    FolderTreeView->setCurrentIndex(i);
    FolderTreeView->scrollTo(i);
    return true;
}

bool TFolderColumn::SelectQuietly(const QString& path) {
    if (!SelectFolder(path)) return false;
    // currentChanged was delivered directly, inside setCurrentIndex, so the timer it started is
    // already running here. This also drops a Chosen still pending from an earlier click.
    FChangeDelay->stop();
    return true;
}

}  // namespace tarvelo
