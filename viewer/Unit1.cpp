#include "Unit1.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <ranges>
#include <atomic>
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <QWheelEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "vcl/Screen.h"

namespace tarvelo {

namespace {

QWidget* Panel(QWidget* parent) {
    auto* p = new QWidget(parent);
    p->setAutoFillBackground(true);
    return p;
}

// The pictures a folder lists, in the file manager's order: files with a picture's extension that
// are not hidden.
QFileInfoList PicturesIn(const QString& folder) {
    const QDir dir(folder);
    const QStringList names = InFileManagerOrder(dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted));
    QFileInfoList pictures;
    for (const QString& name : names) {
        const QFileInfo info(dir, name);
        if (!info.isHidden() && IsPictureFileName(name.toStdString())) pictures.push_back(info);
    }
    return pictures;
}

// How many unchanged looks a file that cannot be read gets before it is left alone.
constexpr int kFailedLooks = 3;

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    BuildLayout();
    // FormCreate.
    dap = new TDragAcceptPanel(P_MainImg);
    dap->setObjectName("dap");
    dap->setFrameShape(QFrame::NoFrame);
    dap->setWidgetResizable(true);  // "Auto": the picture fills the pane
    // The pane takes the focus when a picture is chosen, so that the arrows that follow go to
    // the pictures and not to the tree.
    dap->setFocusPolicy(Qt::StrongFocus);
    P_MainImg->layout()->addWidget(dap);
    dap->SetOnDropFiles([this](TDragAcceptPanel& p) { MyDropFiles(p); });
    ImageMain = new TDDImage(dap);
    ImageMain->setObjectName("ImageMain");
    ImageMain->SetProportional(true);
    ImageMain->SetStretch(true);
    dap->setWidget(ImageMain);

    // Thumbnails: from the desktop's shared cache, the embedded EXIF thumbnail or a reduced
    // decode, made on one worker a core.
    const bool writeCache = QSettings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo")
                                .value("thumbnails/writeSharedCache", true)
                                .toBool() &&
                            qgetenv("TARVELO_NO_CACHE_WRITE") != "1";
    FCache = std::make_shared<const TThumbnailCache>(QString(), writeCache);
    FMaker = [cache = FCache, this](const QString& path, qreal ratio) {
        return MakeThumbnailImage(path, ratio, cache.get(), FFullDecode);
    };
    FPool = new QThreadPool(this);
    FPool->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    FList = std::make_unique<TThumbnailList>(SB_Imgs, FPool, FMaker);
    FList->SetOnControlMade([this](TDDImage* thumb) {
        connect(thumb, &TImage::Clicked, this, [this, thumb] { ImgClick(thumb); });
    });
    // The listed folder is watched: a burst of changes is looked at once, 150 ms after the last.
    FWatcher = new QFileSystemWatcher(this);
    FFolderChanged = new QTimer(this);
    FFolderChanged->setSingleShot(true);
    FFolderChanged->setInterval(150);
    connect(FFolderChanged, &QTimer::timeout, this, &TForm1::SyncFolder);
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { FFolderChanged->start(); });
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { FFolderChanged->start(); });
    FAddTimer = new QTimer(this);
    FAddTimer->setSingleShot(true);
    FAddTimer->setInterval(0);
    connect(FAddTimer, &QTimer::timeout, this, &TForm1::AddPendingThumbnail);
    FRetryTimer = new QTimer(this);
    FRetryTimer->setInterval(700);
    connect(FRetryTimer, &QTimer::timeout, this, &TForm1::RetryFailedFiles);

    Timer_Search = new QTimer(this);
    Timer_Search->setInterval(10);
    connect(Timer_Search, &QTimer::timeout, this, &TForm1::Timer_SearchTimer);
    Timer_Search->start();
    qApp->installEventFilter(this);
    RestoreSettings();
}

TForm1::~TForm1() {
    // FormDestroy: a scan still marked running is asked to stop.
    scan.RequestStop();
    // The workers end before the window they report to.
    FPool->clear();
    FPool->waitForDone();
}

void TForm1::SetThumbnailMaker(TThumbnailMaker maker) {
    FMaker = std::move(maker);
    FList->SetMaker(FMaker);
}

void TForm1::BuildLayout() {
    setWindowTitle("Tarvelo");
    resize(984, 512);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    Splitter3 = new QSplitter(Qt::Horizontal, this);
    Splitter3->setObjectName("Splitter3");
    Splitter3->setHandleWidth(3);
    Splitter3->setChildrenCollapsible(false);
    top->addWidget(Splitter3);

    // Left column: the tree above the thumbnails.
    Panel2 = Panel(Splitter3);
    Panel2->setObjectName("Panel2");
    auto* left = new QVBoxLayout(Panel2);
    left->setContentsMargins(1, 1, 1, 1);
    Splitter1 = new QSplitter(Qt::Vertical, Panel2);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(3);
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
    SB_Imgs->setMinimumWidth(2 * kThumbnailMargin + kThumbnailColumns * kThumbnailCell - (kThumbnailCell - kThumbnailBox) +
                             SB_Imgs->verticalScrollBar()->sizeHint().width() + 2 * SB_Imgs->frameWidth());
    FShownMark = new QFrame(FThumbnailHolder);
    FShownMark->setObjectName("ShownMark");
    FShownMark->hide();
    Splitter1->setSizes({232, 275});

    // Middle column: the zoom bar above the picture pane.
    Panel1 = Panel(Splitter3);
    Panel1->setObjectName("Panel1");
    auto* middle = new QVBoxLayout(Panel1);
    middle->setContentsMargins(1, 1, 1, 1);
    middle->setSpacing(0);
    Panel3 = Panel(Panel1);
    Panel3->setObjectName("Panel3");
    Panel3->setFixedHeight(41);
    middle->addWidget(Panel3);
    sc_size = new QScrollBar(Qt::Horizontal, Panel3);
    sc_size->setObjectName("sc_size");
    sc_size->setGeometry(7, 9, 298, 17);
    sc_size->setRange(5, 800);
    sc_size->setSingleStep(5);
    sc_size->setPageStep(25);
    sc_size->setValue(100);
    L_wari = new QLabel("100%", Panel3);
    L_wari->setObjectName("L_wari");
    L_wari->setGeometry(306, 6, 29, 13);
    B_100Percent = new QPushButton("100%", Panel3);
    B_100Percent->setObjectName("B_100Percent");
    B_100Percent->setGeometry(337, 3, 75, 25);
    CB_Auto = new QCheckBox("Auto", Panel3);
    CB_Auto->setObjectName("CB_Auto");
    CB_Auto->setGeometry(418, 5, 55, 17);
    CB_Auto->setChecked(true);
    P_MainImg = Panel(Panel1);
    P_MainImg->setObjectName("P_MainImg");
    auto* pane = new QVBoxLayout(P_MainImg);
    pane->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(P_MainImg, 1);

    // Right column: the EXIF pane.
    Panel5 = Panel(Splitter3);
    Panel5->setObjectName("Panel5");
    auto* right = new QVBoxLayout(Panel5);
    right->setContentsMargins(1, 1, 1, 1);
    right->setSpacing(0);
    Panel4 = Panel(Panel5);
    Panel4->setObjectName("Panel4");
    Panel4->setFixedHeight(58);
    right->addWidget(Panel4);
    Label1 = new QLabel(QString::fromUtf8("Exif情報"), Panel4);
    Label1->setObjectName("Label1");
    Label1->setGeometry(72, 6, 60, 15);
    B_OpenGoogleMap = new QPushButton(QString::fromUtf8("(C)Google Mapで開く"), Panel4);
    B_OpenGoogleMap->setObjectName("B_OpenGoogleMap");
    B_OpenGoogleMap->setGeometry(24, 25, 145, 25);
    B_OpenGoogleMap->setEnabled(false);
    VLE = new QTableWidget(0, 2, Panel5);
    VLE->setObjectName("VLE");
    VLE->setHorizontalHeaderLabels({QString::fromUtf8("キー"), QString::fromUtf8("値")});
    VLE->verticalHeader()->setVisible(false);
    VLE->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VLE->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    VLE->setColumnWidth(0, 91);
    VLE->setColumnWidth(1, 86);
    // The values take the width the pane has left (a full value shows as a tooltip); a row can be
    // selected and copied.
    VLE->horizontalHeader()->setStretchLastSection(true);
    VLE->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VLE->setSelectionBehavior(QAbstractItemView::SelectRows);
    VLE->setTextElideMode(Qt::ElideRight);
    VLE->verticalHeader()->setDefaultSectionSize(18);
    right->addWidget(VLE, 1);

    Splitter3->addWidget(Panel2);
    Splitter3->addWidget(Panel1);
    Splitter3->addWidget(Panel5);
    Splitter3->setStretchFactor(0, 0);
    Splitter3->setStretchFactor(1, 1);
    Splitter3->setStretchFactor(2, 0);
    // The EXIF pane wide enough for a camera's maker and model without eliding them.
    Splitter3->setSizes({std::max(249, SB_Imgs->minimumWidth() + 4), 480, 250});

    // Bindings.
    connect(sc_size, &QScrollBar::valueChanged, this, [this] { sc_sizeChange(); });
    connect(B_100Percent, &QPushButton::clicked, this, &TForm1::B_100PercentClick);
    connect(CB_Auto, &QCheckBox::toggled, this, [this] { CB_AutoClick(); });
    connect(B_OpenGoogleMap, &QPushButton::clicked, this, &TForm1::B_OpenGoogleMapClick);
    FChangeDelay = new QTimer(this);
    FChangeDelay->setSingleShot(true);
    FChangeDelay->setInterval(50);  // the change event comes 50 ms after the selection settles
    connect(FChangeDelay, &QTimer::timeout, this, &TForm1::ShellTreeView1Change);
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { FChangeDelay->start(); });
    connect(ShellTreeView1, &QTreeView::expanded, this, [this](const QModelIndex& i) { folders->EnsureLoaded(i); });
    connect(ShellTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // A right click selects the folder it hits.
        const QModelIndex i = ShellTreeView1->indexAt(p);
        if (i.isValid()) ShellTreeView1->setCurrentIndex(i);
    });
    // At start the desktop is expanded and selected (its scan comes with the timer's first tick).
    const QModelIndex root = folders->RootIndex();
    ShellTreeView1->expand(root);
    ShellTreeView1->selectionModel()->blockSignals(true);
    ShellTreeView1->setCurrentIndex(root);
    ShellTreeView1->selectionModel()->blockSignals(false);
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
        MyShowPicture(info.absoluteFilePath());
        dap->setFocus();
    }
    return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // FormClose: a running scan stops at its next step.
    if (scan.Running()) {
        scan.RequestStop();
        QCoreApplication::processEvents();
    }
    SaveSettings();
    event->accept();
}

// ---- what is kept between runs ----

namespace {
// In the XDG config folder: $XDG_CONFIG_HOME/tarvelo/tarvelo.conf.
QSettings Settings() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo"); }
}  // namespace

void TForm1::SaveSettings() {
    QSettings settings = Settings();
    settings.setValue("window/rect", geometry());
    settings.setValue("window/maximized", isMaximized());
    settings.setValue("window/columns", Splitter3->saveState());
    settings.setValue("window/left", Splitter1->saveState());
    settings.setValue("view/auto", CB_Auto->isChecked());
    settings.setValue("view/zoom", sc_size->value());
    const QString folder = SelectedFolderPath();
    if (!folder.isEmpty()) settings.setValue("browse/folder", folder);
}

void TForm1::RestoreSettings() {
    QSettings settings = Settings();
    const QRect rect = settings.value("window/rect").toRect();
    // A place that lies off every screen there is now (a screen since taken away) is not used.
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect)) onScreen = true;
    if (rect.isValid() && onScreen) setGeometry(rect);
    if (settings.value("window/maximized").toBool()) setWindowState(windowState() | Qt::WindowMaximized);
    Splitter3->restoreState(settings.value("window/columns").toByteArray());
    Splitter1->restoreState(settings.value("window/left").toByteArray());
    if (settings.contains("view/zoom")) sc_size->setValue(settings.value("view/zoom").toInt());
    if (settings.contains("view/auto")) CB_Auto->setChecked(settings.value("view/auto").toBool());
    const QString folder = settings.value("browse/folder").toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) OpenPath(folder);
}

// ---- the folder scan ----

void TForm1::Timer_SearchTimer() {
    Timer_Search->stop();
    ShellTreeView1Change();
}

void TForm1::ShellTreeView1Change() {
    const QString path = SelectedFolderPath();
    const bool isDirectory = !path.isEmpty() && QFileInfo(path).isDir();
    const TScanState::Actions actions{[this] { ClearThumbnails(); },
                                      [this, path](const std::function<bool()>& running) { ListFolder(path, running); },
                                      [this] { Timer_Search->start(); }};
    if (isDirectory) Screen().SetActiveCursor(crHourGlass);
    scan.Change(isDirectory, actions);
    if (isDirectory) Screen().SetActiveCursor(crDefault);
}

void TForm1::ListFolder(const QString& folder, const std::function<bool()>& running) {
    // From now on this folder is watched, so that what changes in it while it is listed is seen.
    if (!FWatcher->directories().isEmpty()) FWatcher->removePaths(FWatcher->directories());
    FListedFolder = folder;
    FWatcher->addPath(folder);
    // The file manager's order: a Linux directory gives its entries in no useful order.
    // Read and ordered on a worker, while the window turns its loop: a folder of ten thousand
    // takes longer than the window may wait.
    struct TListing {
        QFileInfoList pictures;
        std::atomic<bool> done{false};
    };
    const auto listing = std::make_shared<TListing>();
    FPool->start([listing, folder] {
        listing->pictures = PicturesIn(folder);
        listing->done.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
    });
    while (!listing->done.load(std::memory_order_acquire)) {
        if (!running()) return;  // the listing ends unseen
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    const QFileInfoList& pictures = listing->pictures;
    // The bitmaps are made on the workers, a few pictures ahead of the one to be placed; this
    // thread only places them, in list order. A job not yet begun when the scan stops is dropped.
    struct TJob {
        QString path;
        std::atomic<bool> cancelled{false};
        std::atomic<bool> done{false};
        TThumbnail made;
    };
    std::vector<std::shared_ptr<TJob>> jobs;
    jobs.reserve(static_cast<size_t>(pictures.size()));
    const size_t ahead = static_cast<size_t>(4 * FPool->maxThreadCount() + 8);
    const qreal ratio = FThumbnailHolder->devicePixelRatioF();
    const TThumbnailMaker maker = FMaker;
    size_t next = 0;
    auto submit = [&] {
        while (jobs.size() < static_cast<size_t>(pictures.size()) && jobs.size() < next + ahead) {
            auto job = std::make_shared<TJob>();
            job->path = pictures[static_cast<qsizetype>(jobs.size())].absoluteFilePath();
            jobs.push_back(job);
            FPool->start([job, maker, ratio] {
                LowerWorkerPriority();
                if (!job->cancelled.load()) job->made = maker(job->path, ratio);
                job->done.store(true, std::memory_order_release);
                // Wakes the scan's wait below.
                QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
            });
        }
    };
    submit();
    // The window turns its event loop when nothing is ready, and at least every 15 ms while
    // results are being placed (not after each: repainting the list for each of thousands of
    // small pictures would cost more than placing them).
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    while (next < jobs.size() && running()) {
        const std::shared_ptr<TJob> job = jobs[next];  // kept while it is placed
        if (!job->done.load(std::memory_order_acquire)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            continue;
        }
        // The list holds what it keeps of the bitmap from here on.
        jobs[next++].reset();
        submit();
        if (FList->Append(job->path, job->made)) {
            scan.ThumbnailPlaced();
            if (job->path == QString::fromStdU16String(ImageMain->FileName())) UpdateShownMark();
            emit ThumbnailPlaced();
        } else {
            FFailed.insert(job->path, {job->made.size, job->made.modified, 0});
            FRetryTimer->start();
        }
        const bool nextReady = next < jobs.size() && jobs[next]->done.load(std::memory_order_acquire);
        if (!nextReady || sinceTurn.elapsed() >= 15) {
            QCoreApplication::processEvents();
            sinceTurn.restart();
        }
    }
    // Stopped, or done: what was queued is dropped, and what runs still ends unseen.
    for (const auto& job : jobs)
        if (job) job->cancelled.store(true);
    FPool->clear();
#ifdef __GLIBC__
    // The workers' decoding buffers were freed among the thumbnails kept: give the free pages
    // between them back, or a folder of thousands keeps twice what its thumbnails hold.
    ::malloc_trim(0);
#endif
}

TThumbnail TForm1::MakeThumbnailNow(const QString& path) const {
    return FMaker(path, FThumbnailHolder->devicePixelRatioF());
}

void TForm1::ClearThumbnails() {
    FList->Clear();
    FPendingAdds.clear();
    FFailed.clear();
    FRetryTimer->stop();
    FShownMark->hide();
}

// ---- the folder watch ----

void TForm1::SyncFolder() {
    // A scan lists the folder as it finds it; the changes are looked at once it has ended.
    if (scan.Phase() != TScanPhase::Idle || Timer_Search->isActive()) {
        FFolderChanged->start();
        return;
    }
    // The shown file, replaced in place (an editor saved it): read again.
    const QString shown = QString::fromStdU16String(ImageMain->FileName());
    const QFileInfo shownInfo(shown);
    if (!shown.isEmpty() && shownInfo.isFile() && shownInfo.lastModified() != FShownModified) MyShowPicture(shown);
    WatchShownFile();
    if (FListedFolder.isEmpty() || !QFileInfo(FListedFolder).isDir()) return;
    if (!FWatcher->directories().contains(FListedFolder)) FWatcher->addPath(FListedFolder);  // made anew

    QHash<QString, QFileInfo> onDisk;
    const QFileInfoList pictures = PicturesIn(FListedFolder);
    for (const QFileInfo& info : pictures) onDisk.insert(info.absoluteFilePath(), info);
    // Thumbnails of files that went, or changed since they were made, are taken out.
    bool removed = false;
    QSet<QString> listed;
    for (int i = FList->Count() - 1; i >= 0; --i) {
        const auto it = onDisk.constFind(FList->Path(i));
        if (it == onDisk.cend() || it->lastModified() != FList->Modified(i)) {
            FList->Remove(i);
            removed = true;
        } else {
            listed.insert(FList->Path(i));
        }
    }
    // New and changed files are queued in list order; a file that could not be read waits until
    // it changes.
    for (auto it = FFailed.begin(); it != FFailed.end();)
        it = onDisk.contains(it.key()) ? std::next(it) : FFailed.erase(it);
    const QSet<QString> pending(FPendingAdds.cbegin(), FPendingAdds.cend());
    for (const QFileInfo& info : pictures) {
        const QString path = info.absoluteFilePath();
        if (listed.contains(path) || pending.contains(path)) continue;
        const auto failed = FFailed.constFind(path);
        if (failed != FFailed.cend() && failed->size == info.size() && failed->modified == info.lastModified()) continue;
        FFailed.remove(path);
        FPendingAdds.push_back(path);
    }
    if (removed) UpdateShownMark();
    if (!FPendingAdds.isEmpty()) FAddTimer->start();
}

void TForm1::AddPendingThumbnail() {
    if (scan.Phase() != TScanPhase::Idle) return;  // a scan lists the folder whole and clears the queue
    while (!FPendingAdds.isEmpty()) {
        const QString path = FPendingAdds.takeFirst();
        const QFileInfo info(path);
        if (!info.isFile() || QFileInfo(info.absolutePath()) != QFileInfo(FListedFolder)) continue;
        if (FList->IndexOf(path) >= 0) continue;
        // Into its place in the list's order; those after it move on by one.
        const TFileManagerOrder before;
        const auto listed = std::views::iota(0, FList->Count());
        const int at = static_cast<int>(
            std::ranges::upper_bound(listed, info.fileName(), before, [&](int i) { return QFileInfo(FList->Path(i)).fileName(); }) -
            listed.begin());
        // Made without yielding to the event loop (one picture at a time keeps the window
        // responsive), so that nothing can change the list while it is being made.
        if (!FList->Insert(at, path, MakeThumbnailNow(path))) {
            FFailed.insert(path, {info.size(), info.lastModified(), 0});
            FRetryTimer->start();
            break;
        }
        UpdateShownMark();
        emit ThumbnailPlaced();
        break;
    }
    if (!FPendingAdds.isEmpty()) FAddTimer->start();
}

void TForm1::RetryFailedFiles() {
    // A file still being copied in was read too early: it is queued again once it has changed,
    // and left alone after a few looks that find it unchanged (a damaged file).
    bool watching = false;
    for (auto it = FFailed.begin(); it != FFailed.end(); ++it) {
        if (it->unchangedLooks >= kFailedLooks) continue;
        const QFileInfo info(it.key());
        if (info.exists() && (info.size() != it->size || info.lastModified() != it->modified)) {
            it->size = -1;  // differs from the file: the next look at the folder queues it
            FFolderChanged->start();
        } else {
            ++it->unchangedLooks;
        }
        watching = watching || it->unchangedLooks < kFailedLooks;
    }
    if (!watching) FRetryTimer->stop();
}

void TForm1::WatchShownFile() {
    const QString shown = QString::fromStdU16String(ImageMain->FileName());
    QStringList others = FWatcher->files();
    others.removeAll(shown);
    if (!others.isEmpty()) FWatcher->removePaths(others);
    // A file replaced by renaming another onto it is no longer watched: it is watched again.
    if (!shown.isEmpty() && QFileInfo(shown).isFile() && !FWatcher->files().contains(shown)) FWatcher->addPath(shown);
}

void TForm1::UpdateShownMark() {
    const QString shown = QString::fromStdU16String(ImageMain->FileName());
    const int i = shown.isEmpty() ? -1 : FList->IndexOf(shown);
    if (i < 0) {
        FShownMark->hide();
        return;
    }
    FShownMark->setGeometry(FList->Place(i).adjusted(-3, -3, 3, 3));
    FShownMark->show();
    FShownMark->lower();
}

// ---- showing a picture ----

void TForm1::ImgClick(TDDImage* sender) {
    const QString path = sender->toolTip();
    if (QFileInfo(path).isFile()) MyShowPicture(path);
    dap->setFocus();
}

void TForm1::MyDropFiles(TDragAcceptPanel& sender) {
    if (!sender.FileNames().empty()) MyShowPicture(QString::fromStdU16String(sender.FileNames().front()));
}

void TForm1::MyShowPicture(const QString& filename) {
    if (!IsPictureFileName(filename.toStdString())) return;
    if (!QFileInfo(filename).isFile()) return;
    // The same file (exact path: names keep their case) is not shown again, unless it has been
    // written since it was read.
    const QDateTime modified = QFileInfo(filename).lastModified();
    if (QString::fromStdU16String(ImageMain->FileName()) == filename && modified == FShownModified) return;
    try {
        // A picture that fails to load changes nothing: the reset follows a successful load.
        if (!ImageMain->LoadFromFile(filename)) return;
        ResetExifPanel();
        ImageMain->SetFileName(filename.toStdU16String());
        FShownModified = modified;
        sc_sizeChange();
        UpdateShownMark();
        WatchShownFile();
        FillExifPanel(filename);
    } catch (...) {
        // Nothing is reported.
    }
}

void TForm1::sc_sizeChange() {
    const QSize picture = ImageMain->PictureSize();
    const TSize zoomed = ZoomedSize(picture.width(), picture.height(), sc_size->value());
    if (!CB_Auto->isChecked()) ImageMain->resize(zoomed.width, zoomed.height);
    L_wari->setText(QString::number(sc_size->value()) + "%");
}

void TForm1::B_100PercentClick() { sc_size->setValue(100); }

void TForm1::CB_AutoClick() {
    if (CB_Auto->isChecked()) {
        dap->setWidgetResizable(true);
    } else {
        dap->setWidgetResizable(false);
        sc_sizeChange();
    }
}

// ---- the keyboard ----

void TForm1::ShowThumbnail(int i) {
    FList->EnsureVisible(i);
    MyShowPicture(FList->Path(i));
}

void TForm1::ShowListed(int step) {
    const int count = FList->Count();
    if (count == 0) return;
    const int at = FList->IndexOf(QString::fromStdU16String(ImageMain->FileName()));
    // Nothing of the list shown yet: the first step shows the first (or last) picture.
    ShowThumbnail(at < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(at + step, 0, count - 1));
}

void TForm1::ShowFirstOrLast(bool last) {
    if (FList->Count() > 0) ShowThumbnail(last ? FList->Count() - 1 : 0);
}

void TForm1::SetZoom(int percent) {
    CB_Auto->setChecked(false);
    sc_size->setValue(percent);
}

void TForm1::SetAuto() { CB_Auto->setChecked(true); }

void TForm1::SetFullScreen(bool on) {
    if (on == FFullScreen) return;
    FFullScreen = on;
    // The picture alone on black, fitted; everything else as it was when it ends.
    for (QWidget* w : {Panel2, Panel5, Panel3}) w->setVisible(!on);
    if (on) {
        FAutoBeforeFullScreen = CB_Auto->isChecked();
        SetAuto();
        ImageMain->SetCenter(true);
        dap->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: black; border: 0; }");
        showFullScreen();
    } else {
        dap->setStyleSheet(QString());
        ImageMain->SetCenter(false);
        CB_Auto->setChecked(FAutoBeforeFullScreen);
        showNormal();
    }
}

void TForm1::ZoomAt(QPoint at, int steps) {
    const QSize picture = ImageMain->PictureSize();
    if (picture.isEmpty() || steps == 0) return;
    // The picture's point under `at`, as a fraction of the picture.
    const QRect before = ImageMain->DestRect().translated(ImageMain->pos());
    if (before.isEmpty()) return;
    const double fx = std::clamp((at.x() - before.x()) / double(before.width()), 0.0, 1.0);
    const double fy = std::clamp((at.y() - before.y()) / double(before.height()), 0.0, 1.0);
    // From the zoom on show ("Auto" shows its own), 1.25 times a notch; at least one percent.
    const int current = CB_Auto->isChecked() ? qRound(before.width() * 100.0 / picture.width()) : sc_size->value();
    int next = std::clamp(qRound(current * std::pow(1.25, steps)), sc_size->minimum(), sc_size->maximum());
    if (next == current) next = std::clamp(current + (steps > 0 ? 1 : -1), sc_size->minimum(), sc_size->maximum());
    SetZoom(next);
    const QRect after = ImageMain->DestRect();
    dap->horizontalScrollBar()->setValue(qRound(after.x() + fx * after.width() - at.x()));
    dap->verticalScrollBar()->setValue(qRound(after.y() + fy * after.height() - at.y()));
}

bool TForm1::PictureMouse(QEvent* event) {
    QScrollBar* h = dap->horizontalScrollBar();
    QScrollBar* v = dap->verticalScrollBar();
    switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            SetFullScreen(!FFullScreen);
            return true;
        case QEvent::MouseButtonPress: {
            // The middle button, or the left one with Shift, pans; a plain left drag stays the
            // file's drag.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool pan = mouse->button() == Qt::MiddleButton ||
                             (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ShiftModifier));
            if (!pan) return false;
            FPanning = true;
            FPanFrom = mouse->globalPosition().toPoint();
            FPanScrollFrom = QPoint(h->value(), v->value());
            ImageMain->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        case QEvent::MouseMove: {
            if (!FPanning) return false;
            const QPoint moved = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - FPanFrom;
            h->setValue(FPanScrollFrom.x() - moved.x());
            v->setValue(FPanScrollFrom.y() - moved.y());
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!FPanning) return false;
            FPanning = false;
            ImageMain->unsetCursor();
            return true;
        default: return false;
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ImageMain && PictureMouse(event)) return true;
    if (event->type() == QEvent::Wheel && (watched == ImageMain || watched == dap->viewport())) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
        // Ctrl and the wheel zoom about the pointer; a touchpad's small steps add up to notches.
        FWheelDelta += wheel->angleDelta().y();
        const int steps = FWheelDelta / 120;
        FWheelDelta %= 120;
        const QPoint at = dap->viewport()->mapFrom(static_cast<QWidget*>(watched), wheel->position().toPoint());
        ZoomAt(at, steps);
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool inTree = widget == ShellTreeView1 || ShellTreeView1->isAncestorOf(widget);
    // Ctrl+C in the EXIF list copies the selected rows as "label<TAB>value" lines.
    if (key->matches(QKeySequence::Copy) && (widget == VLE || VLE->isAncestorOf(widget))) {
        CopyExifRows();
        return true;
    }
    // Ctrl+Q and Ctrl+W close the window, as in the desktop's other viewers.
    if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Q || key->key() == Qt::Key_W)) {
        close();
        return true;
    }
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key->key()) {
        case Qt::Key_Right:
        case Qt::Key_Left:
            if (inTree) return false;  // the tree's own arrows move through folders
            ShowListed(key->key() == Qt::Key_Right ? 1 : -1);
            return true;
        case Qt::Key_Space:
        case Qt::Key_PageDown: ShowListed(1); return true;
        case Qt::Key_Backspace:
        case Qt::Key_PageUp: ShowListed(-1); return true;
        case Qt::Key_Home:
        case Qt::Key_End: ShowFirstOrLast(key->key() == Qt::Key_End); return true;
        case Qt::Key_Plus: SetZoom(sc_size->value() + sc_size->pageStep()); return true;
        case Qt::Key_Minus: SetZoom(sc_size->value() - sc_size->pageStep()); return true;
        case Qt::Key_0:
        case Qt::Key_Asterisk: SetAuto(); return true;
        case Qt::Key_1: SetZoom(100); return true;
        case Qt::Key_F5: ShellTreeView1Change(); return true;
        case Qt::Key_F11: SetFullScreen(!FFullScreen); return true;
        case Qt::Key_Escape:
            if (!FFullScreen) return false;
            SetFullScreen(false);
            return true;
        default: return false;
    }
}

// ---- the EXIF pane ----

void TForm1::ResetExifPanel() {
    FSummary.Reset();
    ShowRows();
}

void TForm1::FillExifPanel(const QString& filename) {
    FSummary.Fill(filename.toStdString());
    ShowRows();
    const TMapLink& link = FSummary.MapLink();
    B_OpenGoogleMap->setEnabled(link.enabled);
    B_OpenGoogleMap->setProperty("address", QString::fromStdU16String(link.address));
}

void TForm1::ShowRows() {
    const auto& rows = FSummary.Rows();
    VLE->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QString label = QString::fromStdU16String(rows[static_cast<size_t>(r)].label);
        const QString value = QString::fromStdU16String(rows[static_cast<size_t>(r)].value);
        auto* labelItem = new QTableWidgetItem(label);
        labelItem->setToolTip(label);
        auto* valueItem = new QTableWidgetItem(value);
        valueItem->setToolTip(value);
        VLE->setItem(r, 0, labelItem);
        VLE->setItem(r, 1, valueItem);
    }
}

void TForm1::CopyExifRows() {
    QStringList lines;
    for (int r = 0; r < VLE->rowCount(); ++r)
        if (VLE->selectionModel()->isRowSelected(r, QModelIndex()) && VLE->item(r, 0) && VLE->item(r, 1))
            lines << VLE->item(r, 0)->text() + "\t" + VLE->item(r, 1)->text();
    if (!lines.isEmpty()) QGuiApplication::clipboard()->setText(lines.join("\n"));
}

void TForm1::B_OpenGoogleMapClick() {
    const QString address = B_OpenGoogleMap->property("address").toString();
    if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
}

}  // namespace tarvelo

// The resources live in a static library: they are registered by hand.
static void InitResources() { Q_INIT_RESOURCE(tarvelo); }

namespace tarvelo {

void ApplyLook(QApplication& app) {
    InitResources();
    QFile sheet(":/tarvelo/style.qss");
    if (sheet.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // Tahoma where installed, else a Japanese-capable sans of the same pixel height.
    QFont font;
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"Tahoma", "Noto Sans CJK JP", "Noto Sans JP", "IPAPGothic", "VL PGothic"})
        if (families.contains(family)) {
            font.setFamily(family);
            break;
        }
    font.setPixelSize(11);
    app.setFont(font);
}

}  // namespace tarvelo
