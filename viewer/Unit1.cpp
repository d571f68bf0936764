#include "Unit1.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "Colours.h"
#include "vcl/Screen.h"

namespace tarvelo {

namespace {

// The window's first size, and the columns' first widths beside the list's least.
constexpr QSize kFirstSize(984, 512);
constexpr int kLeftColumnWidth = 249;
constexpr int kMiddleColumnWidth = 480;
// The tree and the thumbnails' first heights.
constexpr int kTreeHeight = 232;
constexpr int kListHeight = 275;
constexpr int kSplitterHandle = 3;
// The tree's change event comes this long after the selection settles.
constexpr int kChangeDelayMs = 50;
// The scan timer's interval: the first scan comes with its first tick.
constexpr int kSearchIntervalMs = 10;
// How far the shown picture's mark stands out around its thumbnail.
constexpr int kMarkMargin = 3;
// How long the pane's size must hold still before the neighbours are prepared for it.
constexpr int kRefitDelayMs = 150;

bool WriteSharedCache(const TSettings& settings) {
    return settings.WriteSharedCache() && qgetenv("TARVELO_NO_CACHE_WRITE") != "1";
}

// The actions that act on the shown picture.
bool ActsOnPicture(TWindowAction action) {
    switch (action) {
        case TWindowAction::TurnClockwise:
        case TWindowAction::TurnCounterClockwise:
        case TWindowAction::Trash:
        case TWindowAction::DeleteForGood:
        case TWindowAction::Rename:
        case TWindowAction::CopyTo:
        case TWindowAction::MoveTo:
        case TWindowAction::Undo:
            return true;
        default:
            return false;
    }
}

// What the picture the program starts with is decoded for before the window is laid out: the
// pane's size as it was last kept, else the screen's (the pane is within it); no box when zoomed.
// A pane that turns out larger has the picture decoded again for it.
QSize FirstFitBox(const TSettings& settings) {
    if (!settings.Auto()) return {};
    if (const QSize kept = settings.PaneSize(); !kept.isEmpty()) return kept;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return (QSizeF(screen->availableGeometry().size()) * screen->devicePixelRatio()).toSize();
}

}  // namespace

TForm1::TForm1(QWidget* parent, const QString& firstPicture) : QWidget(parent) {
    FSettings = new TSettings(this);
    // The colours pictures are decoded into, and the first picture's decoding, before the window
    // is made: the two go on together.
    InstallExifColourRule();
    FDisplay = new TDisplayProfileWatch(this, FSettings->ColourManaged());
    FPreparer = new TPicturePreparer(this);
    if (const QFileInfo first(firstPicture); IsPictureFileName(firstPicture.toStdString()) && first.isFile())
        FPreparer->PrepareFirst(first.absoluteFilePath(), FirstFitBox(*FSettings));
    TPictureActing::TWindowSide side;
    side.shown = [this] { return QString::fromStdU16String(ImageMain->FileName()); };
    side.neighbour = [this](const QString& shown) { return Neighbour(shown); };
    side.showAgain = [this](const QString& path) { ShowAgain(path); };
    side.showInstead = [this](const QString& path) { ShowInstead(path); };
    side.fillExif = [this](const QString& path) { FExif->Fill(path); };
    FActing = new TPictureActing(this, *FSettings, WriteSharedCache(*FSettings), std::move(side));
    BuildLayout();
    // FormCreate.
    FSession = std::make_unique<TFolderSession>(SB_Imgs, scan, WriteSharedCache(*FSettings));
    FActions = new TWindowActions(this, VLE);
    FActions->LetKeepArrows(ShellTreeView1);
    Timer_Search = new QTimer(this);
    Timer_Search->setInterval(kSearchIntervalMs);
    ConnectParts();
    Timer_Search->start();
    RestoreSettings();
}

TForm1::~TForm1() {
    // FormDestroy: a running scan ends, and the workers before the window they report to.
    FSession.reset();
}

void TForm1::BuildLayout() {
    setWindowTitle("Tarvelo");
    resize(kFirstSize);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    Splitter3 = new QSplitter(Qt::Horizontal, this);
    Splitter3->setObjectName("Splitter3");
    Splitter3->setHandleWidth(kSplitterHandle);
    Splitter3->setChildrenCollapsible(false);
    top->addWidget(Splitter3, 1);

    BuildFolderColumn();
    Panel1 = FPane = new TPicturePane(Splitter3);
    Panel3 = FPane->Panel3;
    sc_size = FPane->sc_size;
    L_wari = FPane->L_wari;
    B_100Percent = FPane->B_100Percent;
    CB_Auto = FPane->CB_Auto;
    P_MainImg = FPane->P_MainImg;
    dap = FPane->dap;
    ImageMain = FPane->ImageMain;
    Panel5 = FExif = new TExifPane(Splitter3);
    Panel4 = FExif->Panel4;
    Label1 = FExif->Label1;
    B_OpenGoogleMap = FExif->B_OpenGoogleMap;
    VLE = FExif->VLE;

    Splitter3->addWidget(Panel2);
    Splitter3->addWidget(Panel1);
    Splitter3->addWidget(Panel5);
    Splitter3->setStretchFactor(0, 0);
    Splitter3->setStretchFactor(1, 1);
    Splitter3->setStretchFactor(2, 0);
    Splitter3->setSizes(
        {std::max(kLeftColumnWidth, SB_Imgs->minimumWidth() + 4), kMiddleColumnWidth, FExif->InitialWidth()});
    // What acting on a picture came to, shown until the next or for a while.
    top->addWidget(FActing->StatusLine(), 0);
}

void TForm1::BuildFolderColumn() {
    // The tree above the thumbnails.
    Panel2 = new QWidget(Splitter3);
    Panel2->setObjectName("Panel2");
    Panel2->setAutoFillBackground(true);
    auto* left = new QVBoxLayout(Panel2);
    left->setContentsMargins(1, 1, 1, 1);
    Splitter1 = new QSplitter(Qt::Vertical, Panel2);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(kSplitterHandle);
    left->addWidget(Splitter1);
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
    FThumbnailHolder = new QWidget;
    FThumbnailHolder->resize(245, ThumbnailListHeight(0));
    SB_Imgs->setWidget(FThumbnailHolder);
    SB_Imgs->setWidgetResizable(false);
    // The list's two columns and its scroll bar fit side by side: never a horizontal bar.
    SB_Imgs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the two columns, the margin on both sides and the vertical bar beside them.
    SB_Imgs->setMinimumWidth(2 * kThumbnailMargin + kThumbnailColumns * kThumbnailCell -
                             (kThumbnailCell - kThumbnailBox) +
                             SB_Imgs->verticalScrollBar()->sizeHint().width() + 2 * SB_Imgs->frameWidth());
    FShownMark = new QFrame(FThumbnailHolder);
    FShownMark->setObjectName("ShownMark");
    FShownMark->hide();
    Splitter1->setSizes({kTreeHeight, kListHeight});
    // At start the desktop is expanded and selected (its scan comes with the timer's first tick).
    const QModelIndex root = folders->RootIndex();
    ShellTreeView1->expand(root);
    ShellTreeView1->selectionModel()->blockSignals(true);
    ShellTreeView1->setCurrentIndex(root);
    ShellTreeView1->selectionModel()->blockSignals(false);
}

void TForm1::ConnectParts() {
    // The tree.
    FChangeDelay = new QTimer(this);
    FChangeDelay->setSingleShot(true);
    FChangeDelay->setInterval(kChangeDelayMs);
    connect(FChangeDelay, &QTimer::timeout, this, &TForm1::ShellTreeView1Change);
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { FChangeDelay->start(); });
    connect(ShellTreeView1, &QTreeView::expanded, this,
            [this](const QModelIndex& i) { folders->EnsureLoaded(i); });
    connect(ShellTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // A right click selects the folder it hits.
        const QModelIndex i = ShellTreeView1->indexAt(p);
        if (i.isValid()) ShellTreeView1->setCurrentIndex(i);
    });
    connect(Timer_Search, &QTimer::timeout, this, &TForm1::Timer_SearchTimer);

    // The folder session.
    connect(FSession.get(), &TFolderSession::RestartWanted, Timer_Search, qOverload<>(&QTimer::start));
    connect(FSession.get(), &TFolderSession::ScanBegun, this, [this] {
        Screen().SetActiveCursor(crHourGlass);
        FPreparer->Clear();
        SetSlideshow(false);
    });
    connect(FSession.get(), &TFolderSession::ScanEnded, this, [] { Screen().SetActiveCursor(crDefault); });
    connect(FSession.get(), &TFolderSession::ThumbnailPlaced, this, [this](const QString& path) {
        // The picture on show (the one the program was started with, or a drop) has its place
        // now: the list goes to it. Its neighbours are prepared as they are listed.
        const QString shown = QString::fromStdU16String(ImageMain->FileName());
        if (path == shown) FollowShown();
        const TThumbnailList& list = FSession->List();
        if (!shown.isEmpty() && std::abs(list.IndexOf(path) - list.IndexOf(shown)) <= 2) PrepareNeighbours();
        if (!shown.isEmpty()) UpdateTitle();
        emit ThumbnailPlaced();
    });
    connect(FSession.get(), &TFolderSession::ListChanged, this, [this] {
        UpdateShownMark();
        PrepareNeighbours();
        UpdateTitle();
    });
    // The file on show written again: read again, unless another picture is on its way.
    connect(FSession.get(), &TFolderSession::ShownFileChanged, this, [this](const QString& path) {
        if (FShowWhenPrepared.isEmpty()) MyShowPicture(path);
    });
    // The list's order, from its context menu (over the thumbnails or the space below them).
    for (QWidget* list : {SB_Imgs->viewport(), FThumbnailHolder}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& p) { ShowOrderMenu(list->mapToGlobal(p)); });
    }
    FSession->List().SetOnControlMade([this](TDDImage* thumb) {
        connect(thumb, &TImage::Clicked, this, [this, thumb] { ImgClick(thumb); });
    });

    // The picture pane.
    dap->SetOnDropFiles([this](TDragAcceptPanel& p) { MyDropFiles(p); });
    // Another pane size, or a zoom instead of "Auto": the neighbours are prepared for it.
    FRefit = new QTimer(this);
    FRefit->setSingleShot(true);
    FRefit->setInterval(kRefitDelayMs);
    connect(FRefit, &QTimer::timeout, this, [this] {
        FSettings->SetPaneSize(FPane->ViewSize());
        PrepareNeighbours();
    });
    // A picture decoded on the worker to be shown (the one the program started with, or one moved
    // to that was not prepared): shown once its decoding ends; the first one's folder listed then.
    connect(FPreparer, &TPicturePreparer::Ended, this, [this](const QString& path) {
        if (path == FShowWhenPrepared) MyShowPicture(std::exchange(FShowWhenPrepared, QString()));
        if (std::exchange(FListWhenShown, false)) Timer_Search->start();
    });
    connect(CB_Auto, &QCheckBox::toggled, FRefit, qOverload<>(&QTimer::start));
    FSlideshow = new QTimer(this);
    connect(FSlideshow, &QTimer::timeout, this, &TForm1::SlideshowStep);
    connect(ImageMain, &TImage::Clicked, this, [this] { SetSlideshow(false); });
    connect(FPane, &TPicturePane::FullScreenAsked, this, [this] { SetFullScreen(!FFullScreen); });

    // The keys.
    connect(FActions, &TWindowActions::Triggered, this, &TForm1::RunAction);

    // An EXIF row edited in the pane: written like tarvelo-exif --set.
    connect(FExif, &TExifPane::EditAsked, FActing, &TPictureActing::EditExifRow);

    // Another display profile: the picture, its neighbours and the thumbnails are made again.
    connect(FDisplay, &TDisplayProfileWatch::Changed, this, &TForm1::DisplayChanged);

    // What is kept between runs, written as it changes.
    connect(Splitter3, &QSplitter::splitterMoved, this, [this] {
        FSettings->SetColumns(Splitter3->saveState());
        FRefit->start();
    });
    connect(Splitter1, &QSplitter::splitterMoved, this,
            [this] { FSettings->SetLeftColumn(Splitter1->saveState()); });
    connect(sc_size, &QScrollBar::valueChanged, FSettings, &TSettings::SetZoom);
    connect(CB_Auto, &QCheckBox::toggled, FSettings, &TSettings::SetAuto);
}

void TForm1::RunAction(TWindowAction action) {
    // A key that moves through the list, or acts on the picture, takes over from the slideshow.
    if (action == TWindowAction::Next || action == TWindowAction::Previous ||
        action == TWindowAction::First || action == TWindowAction::Last || ActsOnPicture(action))
        SetSlideshow(false);
    switch (action) {
        case TWindowAction::Next:
            ShowListed(1);
            break;
        case TWindowAction::Previous:
            ShowListed(-1);
            break;
        case TWindowAction::First:
            ShowFirstOrLast(false);
            break;
        case TWindowAction::Last:
            ShowFirstOrLast(true);
            break;
        case TWindowAction::ZoomIn:
            FPane->StepZoom(1);
            break;
        case TWindowAction::ZoomOut:
            FPane->StepZoom(-1);
            break;
        case TWindowAction::ActualSize:
            FPane->SetZoom(100);
            break;
        case TWindowAction::Fit:
            FPane->SetAuto();
            break;
        case TWindowAction::Reload:
            ShellTreeView1Change();
            break;
        case TWindowAction::FullScreen:
            SetFullScreen(!FFullScreen);
            break;
        case TWindowAction::LeaveFullScreen:
            SetFullScreen(false);
            break;
        case TWindowAction::Slideshow:
            SetSlideshow(!Slideshow());
            break;
        case TWindowAction::Close:
            close();
            break;
        case TWindowAction::CopyRows:
            FExif->CopyRows();
            break;
        case TWindowAction::TurnClockwise:
        case TWindowAction::TurnCounterClockwise:
            FActing->Turn(action == TWindowAction::TurnClockwise);
            break;
        case TWindowAction::Trash:
        case TWindowAction::DeleteForGood:
            FActing->Delete(action == TWindowAction::DeleteForGood);
            break;
        case TWindowAction::Rename:
            FActing->Rename();
            break;
        case TWindowAction::CopyTo:
        case TWindowAction::MoveTo:
            FActing->CopyOrMove(action == TWindowAction::MoveTo);
            break;
        case TWindowAction::Undo:
            FActing->Undo();
            break;
    }
}

QString TForm1::SelectedFolderPath() const {
    return ShellTreeView1->currentIndex().data(TFolderTreeModel::PathRole).toString();
}

void TForm1::SelectFolder(const QString& path) {
    const QModelIndex i = folders->FindPath(path);
    if (!i.isValid()) return;
    for (QModelIndex up = i.parent(); up.isValid(); up = up.parent()) ShellTreeView1->expand(up);
    ShellTreeView1->setCurrentIndex(i);
    ShellTreeView1->scrollTo(i);
}

bool TForm1::OpenPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isReadable()) return false;
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (!folders->FindPath(folder).isValid()) return false;
    SelectFolder(folder);
    // Listed by the scan timer (as at start), not a second time by the change's own delay.
    FChangeDelay->stop();
    if (!Timer_Search->isActive()) Timer_Search->start();
    if (info.isFile()) {
        // Before the window is first shown its pane has no size yet: the picture is shown once
        // it has, decoded for that size.
        if (isVisible())
            MyShowPicture(info.absoluteFilePath());
        else
            FShowWhenShown = info.absoluteFilePath();
        dap->setFocus();
    }
    return true;
}

void TForm1::showEvent(QShowEvent* event) {
    // The display's profile is that of the screen the window is on.
    if (QWindow* window = windowHandle(); window && !FFollowingScreen) {
        FFollowingScreen = true;
        const auto follow = [this](QScreen* screen) {
            FDisplay->SetScreen(static_cast<int>(QGuiApplication::screens().indexOf(screen)));
        };
        connect(window, &QWindow::screenChanged, this, follow);
        follow(window->screen());
    }
    QWidget::showEvent(event);
    if (!FShowWhenShown.isEmpty()) {
        // Still being decoded on the worker: the window shows, and the picture once it is ready.
        const QString file = std::exchange(FShowWhenShown, QString());
        if (FPreparer->Pending().contains(file)) {
            FShowWhenPrepared = file;
            // Its folder is listed once it shows: the listing's workers and the thumbnails it
            // places would take the cores the picture is decoded on.
            if (Timer_Search->isActive()) {
                Timer_Search->stop();
                FListWhenShown = true;
            }
        } else {
            MyShowPicture(file);
        }
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // FormClose: a running scan ends here, and no other follows.
    FSession->Stop();
    Timer_Search->stop();
    KeepAll();
    FSettings->Flush();
    event->accept();
}

// ---- what is kept between runs ----

void TForm1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    KeepGeometry();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    KeepGeometry();
    if (FRefit) FRefit->start();
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !FFullScreen) FSettings->SetMaximized(isMaximized());
}

void TForm1::KeepGeometry() {
    // The place of the normal window: a maximised or full-screen one keeps the place it came from.
    if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        FSettings->SetGeometry(geometry());
}

void TForm1::KeepAll() {
    KeepGeometry();
    if (!FFullScreen) FSettings->SetMaximized(isMaximized());
    FSettings->SetColumns(Splitter3->saveState());
    FSettings->SetLeftColumn(Splitter1->saveState());
    FSettings->SetPaneSize(FPane->ViewSize());
    FSettings->SetAuto(CB_Auto->isChecked());
    FSettings->SetZoom(sc_size->value());
    const QString folder = SelectedFolderPath();
    if (!folder.isEmpty()) FSettings->SetLastFolder(folder);
}

void TForm1::SetListOrder(TSortKey key, bool descending) {
    FSettings->SetSortKey(key);
    FSettings->SetSortDescending(descending);
    if (key == FSession->OrderKey() && descending == FSession->OrderDescending()) return;
    FSession->SetOrder(key, descending);
    ShellTreeView1Change();
}

void TForm1::ShowOrderMenu(QPoint global) {
    // Shown without waiting for it (no nested event loop): it deletes itself once closed.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* keys = new QActionGroup(menu);
    const std::pair<TSortKey, const char*> kKeys[] = {{TSortKey::Name, "名前順"},
                                                      {TSortKey::DateTaken, "撮影日時順"},
                                                      {TSortKey::Modified, "更新日時順"},
                                                      {TSortKey::Size, "サイズ順"}};
    for (const auto& [key, text] : kKeys) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setCheckable(true);
        action->setChecked(FSession->OrderKey() == key);
        action->setActionGroup(keys);
        connect(action, &QAction::triggered, this,
                [this, key] { SetListOrder(key, FSession->OrderDescending()); });
    }
    menu->addSeparator();
    auto* ways = new QActionGroup(menu);
    for (const bool descending : {false, true}) {
        QAction* action = menu->addAction(QString::fromUtf8(descending ? "降順" : "昇順"));
        action->setCheckable(true);
        action->setChecked(FSession->OrderDescending() == descending);
        action->setActionGroup(ways);
        connect(action, &QAction::triggered, this,
                [this, descending] { SetListOrder(FSession->OrderKey(), descending); });
    }
    menu->popup(global);
}

void TForm1::RestoreSettings() {
    FSession->SetOrder(FSettings->SortKey(), FSettings->SortDescending());
    const QRect rect = FSettings->Geometry();
    std::vector<TRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect a = screen->availableGeometry();
        screens.push_back({a.x(), a.y(), a.width(), a.height()});
    }
    if (UseKeptPlace({rect.x(), rect.y(), rect.width(), rect.height()}, screens)) setGeometry(rect);
    if (FSettings->Maximized()) setWindowState(windowState() | Qt::WindowMaximized);
    Splitter3->restoreState(FSettings->Columns());
    Splitter1->restoreState(FSettings->LeftColumn());
    sc_size->setValue(FSettings->Zoom());
    CB_Auto->setChecked(FSettings->Auto());
    const QString folder = FSettings->LastFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) OpenPath(folder);
}

// ---- the folder scan ----

void TForm1::Timer_SearchTimer() {
    Timer_Search->stop();
    ShellTreeView1Change();
}

void TForm1::ShellTreeView1Change() {
    const QString path = SelectedFolderPath();
    if (!path.isEmpty() && QFileInfo(path).isDir()) FSettings->SetLastFolder(path);
    FSession->Change(path);
}

void TForm1::FollowShown() {
    UpdateShownMark();
    UpdateTitle();
    const int i = FSession->List().IndexOf(QString::fromStdU16String(ImageMain->FileName()));
    if (i >= 0) FSession->List().EnsureVisible(i);
}

void TForm1::UpdateShownMark() {
    const QString shown = QString::fromStdU16String(ImageMain->FileName());
    const TThumbnailList& list = FSession->List();
    const int i = shown.isEmpty() ? -1 : list.IndexOf(shown);
    if (i < 0) {
        FShownMark->hide();
        return;
    }
    FShownMark->setGeometry(list.Place(i).adjusted(-kMarkMargin, -kMarkMargin, kMarkMargin, kMarkMargin));
    FShownMark->show();
    FShownMark->lower();
}

// ---- showing a picture ----

void TForm1::ImgClick(TDDImage* sender) {
    SetSlideshow(false);
    const QString path = sender->toolTip();
    if (QFileInfo(path).isFile()) ShowWhenDecoded(path);
    dap->setFocus();
}

void TForm1::MyDropFiles(TDragAcceptPanel& sender) {
    if (!sender.FileNames().empty()) ShowWhenDecoded(QString::fromStdU16String(sender.FileNames().front()));
}

void TForm1::ShowWhenDecoded(const QString& filename) {
    const bool onShow = QString::fromStdU16String(ImageMain->FileName()) == filename &&
                        QFileInfo(filename).lastModified() == FShownModified;
    // On show, prepared, or not a picture: as before, at once (the last two change nothing).
    if (onShow || FPreparer->Held().contains(filename) || !IsPictureFileName(filename.toStdString()) ||
        !QFileInfo(filename).isFile()) {
        MyShowPicture(filename);
        return;
    }
    FShowWhenPrepared = filename;
    FPreparer->PrepareFirst(filename, FPane->FitBox());
}

void TForm1::MyShowPicture(const QString& filename) {
    FShowWhenPrepared.clear();  // another picture asked for takes its place
    if (!IsPictureFileName(filename.toStdString())) return;
    if (!QFileInfo(filename).isFile()) return;
    // The same file (exact path: names keep their case) is not shown again, unless it has been
    // written since it was read.
    const QDateTime modified = QFileInfo(filename).lastModified();
    if (QString::fromStdU16String(ImageMain->FileName()) == filename && modified == FShownModified) return;
    try {
        // Prepared ahead: only drawn. Otherwise decoded now, at the pane's size. A picture that
        // fails to load changes nothing: the reset follows a successful load.
        std::optional<TPreparedPicture> prepared = FPreparer->Take(filename, modified, FPane->FitBox());
        if (prepared) {
            FPane->ShowDecoded(filename, prepared->picture);
        } else {
            if (!FPane->Show(filename)) return;
            FExif->Reset();
        }
        FShownModified = modified;
        FollowShown();
        FSession->SetShownFile(filename, modified);
        if (prepared)
            FExif->Show(prepared->summary);
        else
            FExif->Fill(filename);
        PrepareNeighbours();
    } catch (...) {
        // Nothing is reported.
    }
}

// ---- moving through the list ----

void TForm1::ShowThumbnail(int i) {
    FSession->List().EnsureVisible(i);  // also when the picture is on show already
    ShowWhenDecoded(FSession->List().Path(i));
}

// ---- acting on the shown picture ----

void TForm1::ShowAgain(const QString& path) {
    FShownModified = QDateTime();  // read again, not taken for the one on show
    MyShowPicture(path);
}

QString TForm1::Neighbour(const QString& shown) const {
    const TThumbnailList& list = FSession->List();
    const int at = list.IndexOf(shown);
    return at < 0                  ? QString()
           : at + 1 < list.Count() ? list.Path(at + 1)
           : at > 0                ? list.Path(at - 1)
                                   : QString();
}

void TForm1::ShowInstead(const QString& instead) {
    FPreparer->Clear();
    if (!instead.isEmpty()) {
        MyShowPicture(instead);
    } else {
        ImageMain->Clear();
        FExif->Reset();
        UpdateTitle();
    }
}

void TForm1::DisplayChanged() {
    FPreparer->Clear();
    const QString shown = QString::fromStdU16String(ImageMain->FileName());
    // The picture on show is made again, unless another one is on its way.
    if (!shown.isEmpty() && FShowWhenPrepared.isEmpty()) {
        FShownModified = QDateTime();  // shown again, not taken for the one on show
        MyShowPicture(shown);
    }
    if (!SelectedFolderPath().isEmpty()) ShellTreeView1Change();
}

void TForm1::PrepareNeighbours() {
    const TThumbnailList& list = FSession->List();
    const int shown = list.IndexOf(QString::fromStdU16String(ImageMain->FileName()));
    QStringList paths;
    for (const int i : PrepareAround(shown, list.Count(), FDirection)) paths << list.Path(i);
    FPreparer->Prepare(paths, FPane->FitBox());
}

void TForm1::ShowListed(int step) {
    const int count = FSession->List().Count();
    if (count == 0) return;
    FDirection = step < 0 ? -1 : 1;
    const int at = FSession->List().IndexOf(Current());
    // Nothing of the list shown yet: the first step shows the first (or last) picture.
    ShowThumbnail(at < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(at + step, 0, count - 1));
}

QString TForm1::Current() const {
    return FShowWhenPrepared.isEmpty() ? QString::fromStdU16String(ImageMain->FileName()) : FShowWhenPrepared;
}

void TForm1::ShowFirstOrLast(bool last) {
    FDirection = last ? -1 : 1;
    const int count = FSession->List().Count();
    if (count > 0) ShowThumbnail(last ? count - 1 : 0);
}

void TForm1::UpdateTitle() {
    const QString shown = QString::fromStdU16String(ImageMain->FileName());
    if (shown.isEmpty()) {
        setWindowTitle("Tarvelo");
        return;
    }
    const TThumbnailList& list = FSession->List();
    const int at = list.IndexOf(shown);
    QString title = QString::fromUtf8("Tarvelo \u2014 ") + QFileInfo(shown).fileName();
    if (at >= 0) title += QString(" (%1/%2)").arg(at + 1).arg(list.Count());
    setWindowTitle(title);
}

bool TForm1::Slideshow() const {
    return FSlideshow->isActive();
}

void TForm1::SetSlideshow(bool on) {
    if (!on) {
        FSlideshow->stop();
        return;
    }
    if (FSession->List().Count() == 0 || Slideshow()) return;
    FSlideshow->start(qRound(FSettings->SlideshowSeconds() * 1000));
    // Nothing of the list on show yet: the first picture now.
    if (FSession->List().IndexOf(QString::fromStdU16String(ImageMain->FileName())) < 0) SlideshowStep();
}

void TForm1::SlideshowStep() {
    const TThumbnailList& list = FSession->List();
    if (list.Count() == 0) {
        FSlideshow->stop();
        return;
    }
    // In list order, from the last picture back to the first.
    const int at = list.IndexOf(Current());
    FDirection = 1;
    ShowThumbnail(at < 0 || at + 1 >= list.Count() ? 0 : at + 1);
}

void TForm1::SetFullScreen(bool on) {
    if (on == FFullScreen) return;
    FFullScreen = on;
    // The picture alone on black, fitted; everything else as it was when it ends.
    Panel2->setVisible(!on);
    Panel5->setVisible(!on);
    FPane->SetFullScreen(on);
    FActions->SetFullScreen(on);
    if (on)
        showFullScreen();
    else
        showNormal();
}

}  // namespace tarvelo
