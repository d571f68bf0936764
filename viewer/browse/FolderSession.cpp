#include "viewer/browse/FolderSession.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QActionGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <ranges>
#include <utility>

#include "codec/FileNames.h"
#include "raw/RawFile.h"
#include "rtl/DateTime.h"
#include "rtl/FileSystem.h"
#include "rtl/Threads.h"
#include "summary/PictureFile.h"
#include "viewer/browse/FolderTree.h"

namespace tarvelo {

namespace {

// The pictures a folder lists, in the file manager's order: files with a picture's extension that
// are not hidden; unless RAW files are listed apart, not those with a JPEG or HEIF twin, whose
// twins are `paired` with them.
struct TFolderPictures {
    TFolderFiles pictures;
    TThumbnailList::TPairs paired;
    int filteredOut = 0;  // pictures the filter left out
};
// A name's base: up to its last dot.
QString BaseName(const QString& name) {
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 ? name.left(dot) : name;
}
// Whether a picture's captions pass the filter's keyword and search.
bool PassesCaptionsOf(const QString& path, const TListFilter& filter) {
    const TCaptions c = ReadCaptions(NativeFileName(path));
    std::vector<std::string> keywords = c.keywords;
    keywords.insert(keywords.end(), c.hierarchical.begin(), c.hierarchical.end());
    return filter.PassesCaptions(
        keywords, {c.title, c.description, c.headline, QFileInfo(path).fileName().toStdString()});
}

TFolderPictures PicturesIn(const QString& folder, bool rawApart, const TListFilter& filter) {
    // Read by the names' bytes, so that a name that is no UTF-8 is listed and opened too.
    const QStringList names = InFileManagerOrder(FileNamesIn(folder));
    const QString prefix = folder.endsWith('/') ? folder : folder + '/';
    std::vector<std::string> files;
    files.reserve(static_cast<size_t>(names.size()));
    for (const QString& name : names) files.push_back(NativeFileName(name));
    const std::vector<bool> twinned = rawApart ? std::vector<bool>(files.size(), false) : TwinnedRaws(files);
    QHash<QString, QStringList> twinsByBase;  // the twinned RAW files by their base name, lower case
    for (size_t i = 0; i < files.size(); ++i)
        if (twinned[i]) {
            const QString& name = names[static_cast<qsizetype>(i)];
            twinsByBase[BaseName(name).toLower()] << prefix + name;
        }
    TFolderPictures out;
    for (size_t i = 0; i < files.size(); ++i) {
        const QString& name = names[static_cast<qsizetype>(i)];
        if (twinned[i] || name.startsWith('.') || !IsPictureFileName(files[i])) continue;
        const QString path = prefix + name;
        const TPathFacts facts = PathFacts(path);
        if (!facts.file) continue;  // gone since the folder was read, or no regular file
        if (filter.MarksActive()) {
            // A pair's marks are its JPEG's (the window writes them to both).
            const TMarks marks = ReadMarks(NativeFileName(path));
            if (!filter.Passes(marks.rating.value_or(0), marks.label.value_or(""))) {
                ++out.filteredOut;
                continue;
            }
        }
        if (filter.CaptionsActive() && !PassesCaptionsOf(path, filter)) {
            // So are its captions.
            ++out.filteredOut;
            continue;
        }
        out.pictures.push_back({path, facts});
        if (!twinsByBase.isEmpty() && !IsRawFileName(files[i]))
            if (const auto twins = twinsByBase.constFind(BaseName(name).toLower());
                twins != twinsByBase.constEnd())
                out.paired.insert(path, *twins);
    }
    return out;
}

// A file time as the engine's TDateTime (local time, as EXIF dates are).
double ToDateTime(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

// How many thumbnails the workers make ahead of the one to be placed, for `threads` workers:
// enough that none waits, few enough that a folder change drops little made work.
int JobsAhead(int threads) {
    return 4 * threads + 8;
}

}  // namespace

// One listing: the folder's pictures, and a job a picture for those submitted so far.
struct TFolderSession::TScan {
    struct TJob {
        QString path;
        std::atomic<bool> cancelled{false};
        std::atomic<bool> done{false};
        TThumbnail made;
    };
    quint64 number = 0;
    QString folder;
    bool listed = false;
    TFolderFiles pictures;
    std::vector<std::shared_ptr<TJob>> jobs;
    size_t next = 0;  // the next job to be placed
    qreal ratio = 1;
    bool stepPosted = false;
};

TFolderSession::TFolderSession(QScrollArea* area, bool writeSharedCache, QLabel* line, QObject* parent)
    : QObject(parent), FLine(line) {
    // Thumbnails: from the desktop's shared cache, the embedded EXIF thumbnail or a reduced
    // decode, made on one worker a core.
    FCache = std::make_shared<const TThumbnailCache>(QString(), writeSharedCache);
    FMaker = [cache = FCache, this](const QString& path, qreal ratio) {
        TThumbnail made = MakeThumbnailImage(path, ratio, cache.get(), FFullDecode.load());
        made.marks = ReadMarks(NativeFileName(path));
        made.keywords = ReadCaptions(NativeFileName(path)).keywords;
        return made;
    };
    FPool = new QThreadPool(this);
    FPool->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    FList = std::make_unique<TThumbnailList>(area, FPool, FMaker);
    // The list's order, from its context menu (over the thumbnails or the space below them). The
    // space below is the scroll area's: its viewport hands context menu events to the area.
    for (QWidget* list : {static_cast<QWidget*>(area), area->widget()}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& p) { ShowOrderMenu(list, p); });
    }

    FWatcher = new QFileSystemWatcher(this);
    FFolderChanged = new QTimer(this);
    FFolderChanged->setSingleShot(true);
    FFolderChanged->setInterval(kChangeGatherMs);
    connect(FFolderChanged, &QTimer::timeout, this, &TFolderSession::SyncFolder);
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { FFolderChanged->start(); });
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { FFolderChanged->start(); });
    FAddTimer = new QTimer(this);
    FAddTimer->setSingleShot(true);
    FAddTimer->setInterval(0);
    connect(FAddTimer, &QTimer::timeout, this, &TFolderSession::AddPendingThumbnail);
    FRetryTimer = new QTimer(this);
    FRetryTimer->setInterval(kRetryIntervalMs);
    connect(FRetryTimer, &QTimer::timeout, this, &TFolderSession::RetryFailedFiles);
    FSearchTimer = new QTimer(this);
    FSearchTimer->setObjectName("ScanTimer");
    FSearchTimer->setInterval(kSearchIntervalMs);
    connect(FSearchTimer, &QTimer::timeout, this, [this] {
        FSearchTimer->stop();
        Change(FChosen);
    });
}

TFolderSession::TFolderSession(TFolderColumn& column, bool writeSharedCache)
    : TFolderSession(column.ThumbnailScroll, writeSharedCache, column.ListLine) {
    connect(FList.get(), &TThumbnailList::SearchAsked, &column, &TFolderColumn::ShowSearch);
    connect(&column, &TFolderColumn::SearchChanged, this, [this](const QString& words) {
        if (words.toStdString() == FFilter.search) return;
        TListFilter filter = FFilter;
        filter.search = words.toStdString();
        emit FilterAsked(filter);
    });
}

TFolderSession::~TFolderSession() {
    Stop();
    // The workers end before the list and the session they report to.
    FPool->clear();
    FPool->waitForDone();
}

TSortFacts TFolderSession::FactsOf(const TFolderFile& file, TSortKey key) {
    TSortFacts facts;
    facts.modified = ToDateTime(file.facts.modified);
    facts.size = file.facts.size;
    if (key == TSortKey::Rating) facts.rating = ReadMarks(NativeFileName(file.path)).rating.value_or(0);
    facts.dateTaken = key == TSortKey::DateTaken
                          ? DateTakenOf(NativeFileName(file.path)).value_or(facts.modified)
                          : facts.modified;
    return facts;
}

TSortFacts TFolderSession::FactsOf(const QString& path, TSortKey key) {
    return FactsOf(TFolderFile{path, PathFacts(path)}, key);
}

void TFolderSession::SetOrder(TSortKey key, bool descending) {
    FSortKey = key;
    FDescending = descending;
}

bool TFolderSession::Before(const QString& a, const TSortFacts& fa, const QString& b,
                            const TSortFacts& fb) const {
    int c = CompareBy(fa, fb, FSortKey);
    if (c == 0) {
        static const TFileManagerOrder byName;
        const QString na = QFileInfo(a).fileName(), nb = QFileInfo(b).fileName();
        c = byName(na, nb) ? -1 : (byName(nb, na) ? 1 : 0);
    }
    return FDescending ? c > 0 : c < 0;
}

void TFolderSession::SetMaker(TThumbnailMaker maker) {
    FMaker = std::move(maker);
    FList->SetMaker(FMaker);
}

void TFolderSession::ShowOrderMenu(QWidget* over, QPoint at) {
    // Shown without waiting for it (no nested event loop): it deletes itself once closed.
    auto* menu = new QMenu(over->window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(FMenuActions);
    auto* keys = new QActionGroup(menu);
    for (const TSortKeyNames& order : kSortKeys) {
        QAction* action = menu->addAction(tr(order.menu));
        action->setCheckable(true);
        action->setChecked(FSortKey == order.key);
        action->setActionGroup(keys);
        connect(action, &QAction::triggered, this,
                [this, key = order.key] { emit OrderAsked(key, FDescending); });
    }
    menu->addSeparator();
    auto* ways = new QActionGroup(menu);
    for (const bool descending : {false, true}) {
        QAction* action = menu->addAction(descending ? tr("降順") : tr("昇順"));
        action->setCheckable(true);
        action->setChecked(FDescending == descending);
        action->setActionGroup(ways);
        connect(action, &QAction::triggered, this,
                [this, descending] { emit OrderAsked(FSortKey, descending); });
    }
    menu->addSeparator();
    // The filters: rated at least N stars, a colour label, rejects hidden.
    QMenu* rated = menu->addMenu(tr("評価で絞り込み"));
    auto* ratings = new QActionGroup(rated);
    for (int n = 0; n <= 5; ++n) {
        QAction* action =
            rated->addAction(n == 0 ? tr("すべて") : tr("%1 以上").arg(QString::fromStdString(StarsText(n))));
        action->setCheckable(true);
        action->setChecked(FFilter.minimumRating == n);
        action->setActionGroup(ratings);
        connect(action, &QAction::triggered, this, [this, n] {
            TListFilter filter = FFilter;
            filter.minimumRating = n;
            emit FilterAsked(filter);
        });
    }
    QMenu* labelled = menu->addMenu(tr("ラベルで絞り込み"));
    auto* labels = new QActionGroup(labelled);
    for (int n = 0; n <= 5; ++n) {
        const std::string name = LabelName(n);
        QAction* action = labelled->addAction(n == 0 ? tr("すべて") : QString::fromStdString(name));
        action->setCheckable(true);
        action->setChecked(FFilter.label == name);
        action->setActionGroup(labels);
        connect(action, &QAction::triggered, this, [this, name] {
            TListFilter filter = FFilter;
            filter.label = name;
            emit FilterAsked(filter);
        });
    }
    QAction* rejects = menu->addAction(tr("不採用を隠す"));
    rejects->setCheckable(true);
    rejects->setChecked(FFilter.hideRejects);
    connect(rejects, &QAction::toggled, this, [this](bool on) {
        TListFilter filter = FFilter;
        filter.hideRejects = on;
        emit FilterAsked(filter);
    });
    // By a keyword of the listed pictures'.
    QMenu* byKeyword = menu->addMenu(tr("キーワードで絞り込み"));
    byKeyword->setObjectName("KeywordFilter");
    auto* keywords = new QActionGroup(byKeyword);
    QStringList known = FList->KnownKeywords();
    if (!FFilter.keyword.empty() && !known.contains(QString::fromStdString(FFilter.keyword)))
        known.prepend(QString::fromStdString(FFilter.keyword));
    known.prepend(QString());
    for (const QString& keyword : known) {
        QAction* action = byKeyword->addAction(keyword.isEmpty() ? tr("すべて") : keyword);
        action->setCheckable(true);
        action->setChecked(FFilter.keyword == keyword.toStdString());
        action->setActionGroup(keywords);
        connect(action, &QAction::triggered, this, [this, keyword] {
            TListFilter filter = FFilter;
            filter.keyword = keyword.toStdString();
            emit FilterAsked(filter);
        });
    }
    // By the shares clipped: the pictures with more than N % of their pixels blown out or black
    // hidden.
    QMenu* clipped = menu->addMenu(tr("白飛び・黒つぶれで絞り込み"));
    clipped->setObjectName("ClippedFilter");
    auto* limits = new QActionGroup(clipped);
    for (const double limit : {0.0, 1.0, 5.0, 10.0, 25.0}) {
        QAction* action =
            clipped->addAction(limit == 0 ? tr("すべて") : tr("%1 % を超えるものを隠す").arg(limit));
        action->setCheckable(true);
        action->setChecked(FFilter.maxClipped == limit);
        action->setActionGroup(limits);
        connect(action, &QAction::triggered, this, [this, limit] {
            TListFilter filter = FFilter;
            filter.maxClipped = limit;
            emit FilterAsked(filter);
        });
    }
    menu->addSeparator();
    QAction* apart = menu->addAction(tr("RAW と JPEG を別々に表示"));
    apart->setCheckable(true);
    apart->setChecked(FRawApart);
    connect(apart, &QAction::toggled, this, [this](bool on) { emit RawApartAsked(on); });
    QAction* unreadable = menu->addAction(
        UnreadableCount() > 0 ? tr("読めないファイルも表示（%n 枚）", nullptr, UnreadableCount())
                              : tr("読めないファイルも表示"));
    unreadable->setObjectName("ShowUnreadable");
    unreadable->setCheckable(true);
    unreadable->setChecked(FShowUnreadable);
    connect(unreadable, &QAction::toggled, this, [this](bool on) { emit ShowUnreadableAsked(on); });
    menu->popup(over->mapToGlobal(at));
}

// ---- the scan ----

void TFolderSession::Change(const QString& folder) {
    FChosen = folder;
    FRestartPending = false;
    const bool isDirectory = PathFacts(folder).folder;
    const TScanState::Actions actions{[this] { ClearThumbnails(); },
                                      [this, folder](const std::function<bool()>&) { BeginListing(folder); },
                                      [this] {
                                          FRestartPending = true;
                                          FSearchTimer->start();
                                      }};
    if (FScan.Change(isDirectory, actions)) {
        emit ScanBegun();
    } else if (FRunning) {
        // Asked to stop: it stops at its next step, which need not wait for a worker.
        PostStep();
    }
}

void TFolderSession::ListLater(const QString& folder) {
    FChosen = folder;
    if (FListingHeld) return;
    if (!FSearchTimer->isActive()) FSearchTimer->start();
}

void TFolderSession::HoldListing() {
    if (!FSearchTimer->isActive()) return;
    FSearchTimer->stop();
    FListingHeld = true;
}

void TFolderSession::ReleaseListing() {
    if (std::exchange(FListingHeld, false)) FSearchTimer->start();
}

void TFolderSession::Stop() {
    FSearchTimer->stop();
    FListingHeld = false;
    if (!FRunning) return;
    FScan.RequestStop();
    EndScan();
}

void TFolderSession::BeginListing(const QString& folder) {
    // From now on this folder is watched, so that what changes in it while it is listed is seen.
    if (!FWatcher->directories().isEmpty()) FWatcher->removePaths(FWatcher->directories());
    FListedFolder = folder;
    FWatcher->addPath(folder);
    FRunning = std::make_unique<TScan>();
    FRunning->number = ++FScans;
    FRunning->folder = folder;
    FRunning->ratio = FList->Ratio();
    // Read and ordered on a worker (a folder of ten thousand takes longer than the window may
    // wait); the file manager's order, as a Linux directory gives its entries in no useful one.
    // In another order than the names', each picture's facts are read there too (its EXIF dates
    // for the date taken).
    const quint64 number = FRunning->number;
    FPool->start([this, number, folder, key = FSortKey, descending = FDescending, apart = FRawApart,
                  filter = FFilter] {
        // What a write killed on the way left behind here (hidden, never listed) goes, once a
        // listing; the folder's watch lists it again without.
        RemoveStaleTemporaries(NativeFileName(folder));
        TFolderPictures found = PicturesIn(folder, apart, filter);
        TFolderFiles pictures = std::move(found.pictures);
        QHash<QString, TSortFacts> facts;
        if (key != TSortKey::Name || descending) {
            std::vector<TSortFacts> byName;
            byName.reserve(static_cast<size_t>(pictures.size()));
            for (const TFolderFile& file : pictures) byName.push_back(FactsOf(file, key));
            TFolderFiles ordered;
            ordered.reserve(pictures.size());
            for (const int i : SortedOrder(byName, key, descending)) {
                ordered.push_back(pictures[i]);
                facts.insert(pictures[i].path, byName[static_cast<size_t>(i)]);
            }
            pictures = std::move(ordered);
        }
        QMetaObject::invokeMethod(
            this,
            [this, number, pictures = std::move(pictures), paired = std::move(found.paired),
             facts = std::move(facts), filteredOut = found.filteredOut] {
                if (FRunning && FRunning->number == number) FFilteredOut = filteredOut;
                Listed(number, pictures, paired, facts);
            },
            Qt::QueuedConnection);
    });
}

void TFolderSession::Listed(quint64 scan, const TFolderFiles& pictures, const TThumbnailList::TPairs& paired,
                            const QHash<QString, TSortFacts>& facts) {
    if (!FRunning || FRunning->number != scan) return;  // a listing since stopped
    FFacts = facts;
    FList->SetPaired(paired);
    FRunning->listed = true;
    FRunning->pictures = pictures;
    FRunning->jobs.reserve(static_cast<size_t>(pictures.size()));
    SubmitJobs();
    Step(scan);
}

void TFolderSession::SubmitJobs() {
    TScan& scan = *FRunning;
    const size_t ahead = static_cast<size_t>(JobsAhead(FPool->maxThreadCount()));
    const size_t count = static_cast<size_t>(scan.pictures.size());
    while (scan.jobs.size() < count && scan.jobs.size() < scan.next + ahead) {
        auto job = std::make_shared<TScan::TJob>();
        job->path = scan.pictures[static_cast<qsizetype>(scan.jobs.size())].path;
        scan.jobs.push_back(job);
        const quint64 number = scan.number;
        FPool->start([this, job, number, maker = FMaker, ratio = scan.ratio] {
            LowerWorkerPriority();
            if (!job->cancelled.load()) job->made = maker(job->path, ratio);
            job->done.store(true, std::memory_order_release);
            // The next step of the scan, on the window's thread.
            if (!job->cancelled.load())
                QMetaObject::invokeMethod(
                    this, [this, number] { Step(number); }, Qt::QueuedConnection);
        });
    }
}

void TFolderSession::PostStep() {
    if (!FRunning || FRunning->stepPosted) return;
    FRunning->stepPosted = true;
    const quint64 number = FRunning->number;
    QMetaObject::invokeMethod(
        this, [this, number] { Step(number); }, Qt::QueuedConnection);
}

void TFolderSession::Step(quint64 number) {
    if (!FRunning || FRunning->number != number) return;  // a step of a scan that has ended
    TScan& scan = *FRunning;
    scan.stepPosted = false;
    if (!FScan.Running()) {
        EndScan();
        return;
    }
    if (!scan.listed) return;  // the folder is still being read
    // Places the thumbnails that are ready, in list order, for a slice of time; the event loop
    // has its turn between slices, and when the next one is not ready yet its job's end brings
    // the next step.
    QElapsedTimer slice;
    slice.start();
    while (scan.next < scan.jobs.size()) {
        const std::shared_ptr<TScan::TJob> job = scan.jobs[scan.next];
        if (!job->done.load(std::memory_order_acquire)) return;
        if (slice.elapsed() >= kPlaceSliceMs) {
            PostStep();
            return;
        }
        // The list holds what it keeps of the bitmap from here on.
        scan.jobs[scan.next++].reset();
        SubmitJobs();
        // The clipped shares are known once the thumbnail is made: a picture over the limit
        // is filtered out here.
        if (!FFilter.PassesClipping(job->made.over, job->made.under)) {
            ++FFilteredOut;
            continue;
        }
        if (FList->Append(job->path, job->made)) {
            emit ThumbnailPlaced(job->path);
            if (FList->Count() % 50 == 1) SayListLine();  // now and then while it lists
        } else {
            NoteFailed(job->path, job->made, FList->Count());
        }
        // A handler of the signal may have stopped the scan, or ended it.
        if (!FRunning || FRunning->number != number) return;
        if (!FScan.Running()) {
            EndScan();
            return;
        }
    }
    EndScan();
}

void TFolderSession::EndScan() {
    if (!FRunning) return;
    // What was queued is dropped, and what runs still ends unseen.
    for (const auto& job : FRunning->jobs)
        if (job) job->cancelled.store(true);
    FPool->clear();
    FRunning.reset();
#ifdef __GLIBC__
    // The workers' decoding buffers were freed among the thumbnails kept: give the free pages
    // between them back, or a folder of thousands keeps twice what its thumbnails hold.
    ::malloc_trim(0);
#endif
    FScan.Ended();
    FList->SayWhenEmpty(true);
    SayListLine();
    emit ScanEnded();
    // Changes seen during the scan are looked at now.
    if (!FPendingAdds.isEmpty()) FAddTimer->start();
}

void TFolderSession::ClearThumbnails() {
    FList->Clear();
    FPendingAdds.clear();
    FFailed.clear();
    FFilteredOut = 0;
    FRetryTimer->stop();
    emit ListChanged();
    SayListLine();
}

QString TFolderSession::FilterText() const {
    QStringList parts;
    if (FFilter.minimumRating > 0)
        parts << tr("%1 以上").arg(QString::fromStdString(StarsText(FFilter.minimumRating)));
    if (!FFilter.label.empty()) parts << tr("ラベル %1").arg(QString::fromStdString(FFilter.label));
    if (FFilter.hideRejects) parts << tr("不採用を隠す");
    if (FFilter.maxClipped > 0) parts << tr("白飛び・黒つぶれ %1 % 以下").arg(FFilter.maxClipped);
    if (!FFilter.keyword.empty())
        parts << tr("キーワード「%1」").arg(QString::fromStdString(FFilter.keyword));
    if (!FFilter.search.empty()) parts << tr("検索「%1」").arg(QString::fromStdString(FFilter.search));
    return parts.join(tr("、"));
}

QString TFolderSession::ListLineText() const {
    // The pictures are counted apart from the files that could not be read, listed or not.
    int listed = FList->Count();
    for (auto it = FFailed.cbegin(); it != FFailed.cend(); ++it)
        listed -= FList->IsUnreadable(it.key()) ? 1 : 0;
    QString text = FFilter.Active() ? tr("%1 枚中 %2 枚を表示: %3")
                                          .arg(listed + FFilteredOut + UnreadableCount())
                                          .arg(listed)
                                          .arg(FilterText())
                                    : tr("%n 枚", nullptr, listed);
    if (const int unreadable = UnreadableCount(); unreadable > 0)
        text += tr("、%n 枚は読めません", nullptr, unreadable);
    return text;
}

void TFolderSession::SayListLine() {
    if (FLine) FLine->setText(ListLineText());
}

// ---- the folder watch ----

void TFolderSession::NoteFailed(const QString& path, const TThumbnail& made, int at) {
    FFailed.insert(path, {made.size, made.modified, 0});
    // A RAW file is listed, marked, even when nothing of it can be shown: a card read that
    // stopped halfway is not to look as if the photograph were not there.
    if (FShowUnreadable || IsRawFileName(NativeFileName(path))) {
        FList->InsertUnreadable(at, path, made);
        emit ListChanged();
    }
    FRetryTimer->start();
    SayListLine();
}

void TFolderSession::SetShownFile(const QString& path, const QDateTime& modified) {
    // A picture moved on from that no longer passes the filter (rated below it meanwhile)
    // leaves the list now, not at the next listing.
    if (FFilter.Active() && !FShown.isEmpty() && FShown != path) {
        const int i = FList->IndexOf(FShown);
        const TMarks marks = FList->Marks(FShown);
        if (i >= 0 && !FFilter.Passes(marks.rating.value_or(0), marks.label.value_or(""))) {
            FList->Remove(i);
            ++FFilteredOut;
            emit ListChanged();
            SayListLine();
        }
    }
    FShown = path;
    FShownModified = modified;
    WatchShownFile();
}

void TFolderSession::SyncFolder() {
    // A scan lists the folder as it finds it; the changes are looked at once it has ended.
    if (FScan.Phase() != TScanPhase::Idle || FRestartPending) {
        FFolderChanged->start();
        return;
    }
    // The shown file, replaced in place (an editor saved it): read again.
    const TPathFacts shownInfo = PathFacts(FShown);
    if (shownInfo.file && shownInfo.modified != FShownModified) emit ShownFileChanged(FShown);
    WatchShownFile();
    if (!PathFacts(FListedFolder).folder) return;
    if (!FWatcher->directories().contains(FListedFolder)) FWatcher->addPath(FListedFolder);  // made anew

    QHash<QString, TPathFacts> onDisk;
    // The marks are not read here, on the window's thread: a new file is filtered once its
    // thumbnail (and with it its marks) is made; a listed one stays until the next listing.
    const TFolderPictures found = PicturesIn(FListedFolder, FRawApart, TListFilter{});
    const TFolderFiles& pictures = found.pictures;
    if (found.paired != FList->Paired()) FList->SetPaired(found.paired);
    for (const TFolderFile& file : pictures) onDisk.insert(file.path, file.facts);
    // Thumbnails of files that went, or changed since they were made, are taken out.
    bool removed = false;
    QSet<QString> listed;
    for (int i = FList->Count() - 1; i >= 0; --i) {
        const auto it = onDisk.constFind(FList->Path(i));
        if (it == onDisk.cend() || it->modified != FList->Modified(i)) {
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
    for (const TFolderFile& file : pictures) {
        const QString& path = file.path;
        if (listed.contains(path) || pending.contains(path)) continue;
        const auto failed = FFailed.constFind(path);
        if (failed != FFailed.cend() && failed->size == file.facts.size &&
            failed->modified == file.facts.modified)
            continue;
        FFailed.remove(path);
        FPendingAdds.push_back(path);
    }
    if (removed) emit ListChanged();
    SayListLine();
    if (!FPendingAdds.isEmpty()) FAddTimer->start();
}

void TFolderSession::AddPendingThumbnail() {
    if (FScan.Phase() != TScanPhase::Idle) return;  // a scan lists the folder whole and clears the queue
    while (!FPendingAdds.isEmpty()) {
        const QString path = FPendingAdds.takeFirst();
        const TPathFacts info = PathFacts(path);
        // The folder is compared as QFileInfo does (the same folder by another spelling); the
        // file's name may be one its bytes alone open.
        if (!info.file || QFileInfo(QFileInfo(path).absolutePath()) != QFileInfo(FListedFolder)) continue;
        if (FList->IndexOf(path) >= 0) continue;
        // Into its place in the list's order; those after it move on by one.
        const TSortFacts facts = FactsOf(TFolderFile{path, info}, FSortKey);
        const auto listed = std::views::iota(0, FList->Count());
        const int at = static_cast<int>(
            std::ranges::upper_bound(listed, 0,
                                     [&](int, int i) {
                                         const QString other = FList->Path(i);
                                         const auto known = FFacts.constFind(other);
                                         return Before(
                                             path, facts, other,
                                             known != FFacts.cend() ? *known : FactsOf(other, FSortKey));
                                     }) -
            listed.begin());
        if (FSortKey != TSortKey::Name || FDescending) FFacts.insert(path, facts);
        // Made here, on the window's thread, one picture a turn of the event loop: nothing can
        // change the list while it is being made.
        const TThumbnail made = FMaker(path, FList->Ratio());
        if (FFilter.Active() &&
            (!FFilter.Passes(made.marks.rating.value_or(0), made.marks.label.value_or("")) ||
             !FFilter.PassesClipping(made.over, made.under) ||
             (FFilter.CaptionsActive() && !PassesCaptionsOf(path, FFilter))))
            continue;
        if (!FList->Insert(at, path, made)) {
            TThumbnail failed = made;
            failed.size = info.size;
            failed.modified = info.modified;
            NoteFailed(path, failed, at);
            break;
        }
        emit ListChanged();
        SayListLine();
        emit ThumbnailPlaced(path);
        break;
    }
    if (!FPendingAdds.isEmpty()) FAddTimer->start();
}

void TFolderSession::RetryFailedFiles() {
    // A file still being copied in was read too early: it is queued again once it has changed,
    // and left alone after a few looks that find it unchanged (a damaged file).
    bool watching = false;
    for (auto it = FFailed.begin(); it != FFailed.end(); ++it) {
        if (it->unchangedLooks >= kFailedLooks) continue;
        const TPathFacts info = PathFacts(it.key());
        if (info.exists && (info.size != it->size || info.modified != it->modified)) {
            it->size = -1;  // differs from the file: the next look at the folder queues it
            FFolderChanged->start();
        } else {
            ++it->unchangedLooks;
        }
        watching = watching || it->unchangedLooks < kFailedLooks;
    }
    if (!watching) FRetryTimer->stop();
}

void TFolderSession::WatchShownFile() {
    QStringList others = FWatcher->files();
    others.removeAll(FShown);
    if (!others.isEmpty()) FWatcher->removePaths(others);
    // A file replaced by renaming another onto it is no longer watched: it is watched again. The
    // watch takes names as Qt spells them: one that is no UTF-8 is seen through its folder's.
    if (PathFacts(FShown).file && QtSpellsIt(FShown) && !FWatcher->files().contains(FShown))
        FWatcher->addPath(FShown);
}

}  // namespace tarvelo
