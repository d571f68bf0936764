// The folder session: the listed folder and everything that keeps its thumbnail list true to it.
// It lists a chosen folder (read and ordered on a worker, thumbnails made on the workers a few
// pictures ahead and placed in list order), watches the folder and the picture on show, puts new
// and changed files in their places one at a time, and tries again the files that could not be
// read while they are still being written. Every step is a continuation of a finished job (a
// queued call), never a nested event loop: a close, a folder change or a drop runs between two
// steps, not inside one. A folder chosen while another is being listed stops that listing, and the
// session's timer (ScanTimer) lists the last one chosen once it has stopped. What happened is
// told through signals. The list's context menu offers its orders.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

#include "codec/FileNames.h"
#include "viewer/browse/FolderColumn.h"
#include "viewer/browse/ThumbnailList.h"
#include "viewer/logic/ViewerLogic.h"

class QAction;
class QLabel;
class QFileSystemWatcher;
class QScrollArea;
class QThreadPool;
class QTimer;

namespace tarvelo {

// A listed file: its path, and what the file system said of it when the folder was read.
struct TFolderFile {
    QString path;
    TPathFacts facts;
};
using TFolderFiles = QList<TFolderFile>;

class TFolderSession : public QObject {
    Q_OBJECT

  public:
    // A burst of changes in the folder is looked at once, this long after the last.
    static constexpr int kChangeGatherMs = 150;
    // How often the files that could not be read are looked at again, and how many unchanged
    // looks they get before they are left alone (a damaged file).
    static constexpr int kRetryIntervalMs = 700;
    static constexpr int kFailedLooks = 3;
    // The longest the window's thread places thumbnails before the event loop has its turn
    // (repainting the list after each of thousands of small pictures would cost more).
    static constexpr int kPlaceSliceMs = 15;

    // The scan timer's interval: a listing asked for later begins with its first tick.
    static constexpr int kSearchIntervalMs = 10;

    // The thumbnails are shown in `area`. The thumbnails made here are written to the desktop's
    // shared cache when `writeSharedCache` holds.
    // `line` (may be null) says how many are listed, the filter that is on and how many files
    // could not be read.
    TFolderSession(QScrollArea* area, bool writeSharedCache, QLabel* line = nullptr,
                   QObject* parent = nullptr);
    // The same in the folder column: its list, its line, and its search field, whose words
    // filter the list (FilterAsked).
    TFolderSession(TFolderColumn& column, bool writeSharedCache);
    ~TFolderSession() override;

    // The folder chosen (empty or not a folder: a virtual node): the scan state's decision, a
    // listing begun, the list cleared, or the running scan asked to stop.
    void Change(const QString& folder);
    // The folder listed with the timer's next tick (at start, or once a picture is on show).
    void ListLater(const QString& folder);
    // A listing asked for later waits until ReleaseListing (the picture the program starts with is
    // decoded meanwhile, on the cores the listing would take).
    void HoldListing();
    void ReleaseListing();
    // Ends a running scan now, and none follows (the window closes).
    void Stop();

    // The scan's phase, and the timer that begins the next listing.
    const TScanState& Scan() const { return FScan; }
    QTimer* SearchTimer() const { return FSearchTimer; }

    // Every listed picture, in list order.
    TThumbnailList& List() const { return *FList; }
    // The folder being listed or last listed, which is watched for changes.
    QString ListedFolder() const { return FListedFolder; }
    // The picture on show: its file is watched, and ShownFileChanged tells when it was written
    // since `modified`.
    void SetShownFile(const QString& path, const QDateTime& modified);

    void SetMaker(TThumbnailMaker maker);
    // The list's order, used from the next listing on (and for files added to the folder).
    void SetOrder(TSortKey key, bool descending);
    // Entries shown above the list's orders and filters in its menu (acting on the selection).
    void SetMenuActions(QList<QAction*> actions) { FMenuActions = std::move(actions); }
    TSortKey OrderKey() const { return FSortKey; }
    bool OrderDescending() const { return FDescending; }
    // What a picture is ordered by, read from the file (its EXIF dates only for DateTaken).
    static TSortFacts FactsOf(const TFolderFile& file, TSortKey key);
    static TSortFacts FactsOf(const QString& path, TSortKey key);
    // Whether a RAW file and its JPEG or HEIF twin are listed apart, from the next listing on
    // (otherwise one entry, the JPEG's, marked as a pair).
    void SetRawApart(bool apart) { FRawApart = apart; }
    bool RawApart() const { return FRawApart; }
    // Whether the files that cannot be read are listed too (marked, so that they can be selected,
    // trashed or moved), from the next listing on.
    void SetShowUnreadable(bool show) { FShowUnreadable = show; }
    bool ShowUnreadable() const { return FShowUnreadable; }
    // Which pictures are listed, by their marks, from the next listing on.
    void SetFilter(const TListFilter& filter) { FFilter = filter; }
    const TListFilter& Filter() const { return FFilter; }
    // The filter that is on, as the window says it ("★★★ 以上"); empty when none is.
    QString FilterText() const;
    // The files with a picture's name that could not be read (a damaged file, a RAW without a
    // preview), as of the last listing.
    int UnreadableCount() const { return static_cast<int>(FFailed.size()); }
    // The list's line, as it reads now.
    QString ListLineText() const;
    // Thumbnails decoded whole and then reduced, instead of at reduced scale (for comparisons).
    void SetFullDecode(bool full) { FFullDecode.store(full); }

  signals:
    // A scan has begun, or has ended (done or stopped).
    void ScanBegun();
    void ScanEnded();
    // A thumbnail has been placed in the list (by a scan, or as a new file in the folder).
    void ThumbnailPlaced(const QString& path);
    // Thumbnails have been taken out or moved (the list cleared, a file gone or changed).
    void ListChanged();
    // The picture on show was written since it was read.
    void ShownFileChanged(const QString& path);
    // Another order was chosen from the list's context menu.
    void OrderAsked(TSortKey key, bool descending);
    // RAW files and their JPEG twins were asked to be listed apart, or as pairs, from that menu.
    void RawApartAsked(bool apart);
    // The files that cannot be read were asked to be listed, or not, from that menu.
    void ShowUnreadableAsked(bool show);
    // Another filter was chosen from that menu.
    void FilterAsked(const TListFilter& filter);

  private:
    struct TScan;
    void BeginListing(const QString& folder);
    void Listed(quint64 scan, const TFolderFiles& pictures, const TThumbnailList::TPairs& paired,
                const QHash<QString, TSortFacts>& facts);
    // Whether a picture comes before another in the list's order.
    bool Before(const QString& a, const TSortFacts& fa, const QString& b, const TSortFacts& fb) const;
    void SubmitJobs();
    void Step(quint64 scan);
    void EndScan();
    void PostStep();
    void ClearThumbnails();
    // The listed folder has changed on disk: thumbnails of files that went or changed are taken
    // out, new and changed files are queued to be made one at a time.
    void SyncFolder();
    void AddPendingThumbnail();
    void RetryFailedFiles();
    void WatchShownFile();
    // A file that could not be made into a thumbnail (`made`, at `at` in the list): tried again
    // while it changes, and listed marked when the unreadable files are shown.
    void NoteFailed(const QString& path, const TThumbnail& made, int at);
    void ShowOrderMenu(QWidget* over, QPoint at);

    TScanState FScan;
    QTimer* FSearchTimer = nullptr;  // lists FChosen at its tick
    QString FChosen;                 // the folder chosen last
    bool FListingHeld = false;
    QThreadPool* FPool = nullptr;  // the thumbnails' workers, one a core
    std::unique_ptr<TThumbnailList> FList;
    std::shared_ptr<const TThumbnailCache> FCache;
    TThumbnailMaker FMaker;
    std::atomic<bool> FFullDecode{false};
    std::unique_ptr<TScan> FRunning;  // the listing in progress
    quint64 FScans = 0;               // numbers the listings; a late result of an earlier one is dropped
    bool FRestartPending = false;     // a new scan follows the one that stopped
    TSortKey FSortKey = TSortKey::Name;
    bool FDescending = false;
    bool FRawApart = false;
    bool FShowUnreadable = false;
    TListFilter FFilter;
    int FFilteredOut = 0;
    QLabel* FLine = nullptr;
    void SayListLine();
    QHash<QString, TSortFacts> FFacts;  // of the listed pictures, when not ordered by name

    QFileSystemWatcher* FWatcher = nullptr;
    QList<QAction*> FMenuActions;
    QString FListedFolder;
    QString FShown;
    QDateTime FShownModified;
    QTimer* FFolderChanged = nullptr;  // gathers a burst of changes into one look at the folder
    QTimer* FAddTimer = nullptr;       // makes the next queued thumbnail from the event loop
    QTimer* FRetryTimer = nullptr;     // looks again at files that could not be read
    QStringList FPendingAdds;
    // A file that could not be made into a thumbnail, with what it looked like then: tried
    // again when it changes (a copy still being written), left out while it does not.
    struct TFailed {
        qint64 size = -1;
        QDateTime modified;
        int unchangedLooks = 0;
    };
    QHash<QString, TFailed> FFailed;
};

}  // namespace tarvelo
