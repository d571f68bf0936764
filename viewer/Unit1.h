// Unit Unit1: the main window TForm1 — the folder tree and thumbnail list, the picture pane with
// its zoom bar, and the EXIF pane with the map button. The logic it shows lives in ExifSummary and
// ViewerLogic; this class lays out the controls and binds their events.
#pragma once

#include <QCheckBox>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <vector>

#include <QThreadPool>
#include <memory>

#include "summary/ExifSummary.h"
#include "FolderTree.h"
#include "ThumbnailList.h"
#include "ThumbnailMaker.h"
#include "ViewerLogic.h"
#include "dragdrop/DragPanelImage.h"

namespace tarvelo {

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- the controls, by their names ----
    QWidget* Panel2 = nullptr;
    QTreeView* ShellTreeView1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QScrollArea* SB_Imgs = nullptr;
    QSplitter* Splitter3 = nullptr;  // the columns' splitter (its two handles stand for Splitter3/4)
    QWidget* Panel1 = nullptr;
    QWidget* Panel3 = nullptr;
    QScrollBar* sc_size = nullptr;
    QLabel* L_wari = nullptr;
    QPushButton* B_100Percent = nullptr;
    QCheckBox* CB_Auto = nullptr;
    QWidget* P_MainImg = nullptr;
    QWidget* Panel5 = nullptr;
    QWidget* Panel4 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* B_OpenGoogleMap = nullptr;
    QTableWidget* VLE = nullptr;
    QTimer* Timer_Search = nullptr;

    // ---- fields ----
    TScanState scan;  // the scan's phase and the thumbnails it has placed
    TDDImage* ImageMain = nullptr;
    TDragAcceptPanel* dap = nullptr;
    TFolderTreeModel* folders = nullptr;

    // ---- handlers and methods ----
    void ImgClick(TDDImage* sender);
    void MyDropFiles(TDragAcceptPanel& sender);
    void MyShowPicture(const QString& filename);
    void ShellTreeView1Change();
    void Timer_SearchTimer();
    void sc_sizeChange();
    void B_100PercentClick();
    void CB_AutoClick();
    void B_OpenGoogleMapClick();
    // Copies the EXIF list's selected rows, "label<TAB>value" a line.
    void CopyExifRows();
    void ResetExifPanel();
    void FillExifPanel(const QString& filename);
    void ClearThumbnails();
    // Opens what the program was started with: a folder is listed, a file's folder is listed and
    // the file shown. False (nothing changes) when there is no such file or folder.
    bool OpenPath(const QString& path);
    // The listed pictures by keyboard: the one `step` places from the shown one (clamped to the
    // list), or the first or last; the list scrolls to keep it in view.
    void ShowListed(int step);
    void ShowFirstOrLast(bool last);
    // Full screen: the picture alone on black, fitted, with the same keys (F11, a double click on
    // the picture, Esc to leave).
    void SetFullScreen(bool on);
    bool FullScreen() const { return FFullScreen; }
    // Thumbnails decoded whole and then reduced, instead of at reduced scale (for comparisons).
    void SetFullDecodeThumbnails(bool full) { FFullDecode = full; }
    // What makes a thumbnail's bitmap, on the worker threads (tests give a scripted one).
    void SetThumbnailMaker(TThumbnailMaker maker);
    // The shared thumbnail cache used (writing it can be turned off by a setting and by
    // TARVELO_NO_CACHE_WRITE=1).
    const TThumbnailCache& ThumbnailCache() const { return *FCache; }

    // Every listed picture, in list order, with its place and its bitmap.
    TThumbnailList& ThumbnailList() const { return *FList; }
    // The thumbnails that are controls now (those in view and near it), in list order.
    std::vector<TDDImage*> Thumbnails() const { return FList->Controls(); }
    // The frame that marks the shown picture's thumbnail (hidden when it is not listed).
    QFrame* ShownMark() const { return FShownMark; }
    // The folder being listed or last listed, which is watched for changes.
    QString ListedFolder() const { return FListedFolder; }
    // Zooms by `steps` wheel notches (1.25 times each) keeping the picture's point under `at`
    // (in the pane's viewport) where it is.
    void ZoomAt(QPoint at, int steps);
    // The folder the tree has selected (empty for a virtual node).
    QString SelectedFolderPath() const;
    void SelectFolder(const QString& path);
    const TExifSummary& Summary() const { return FSummary; }

signals:
    // A thumbnail has been placed in the list.
    void ThumbnailPlaced();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The viewer's keys, wherever the focus is in this window (the tree keeps its arrows).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void ListFolder(const QString& folder, const std::function<bool()>& running);
    TThumbnail MakeThumbnailNow(const QString& path) const;
    // The listed folder has changed on disk: thumbnails of files that went or changed are taken
    // out, new and changed files are queued to be made one at a time, and the shown picture is
    // read again when its file was replaced.
    void SyncFolder();
    void AddPendingThumbnail();
    void RetryFailedFiles();
    void UpdateShownMark();
    void WatchShownFile();
    void ShowRows();
    // Shows listed picture i, scrolling the list to it.
    void ShowThumbnail(int i);
    // Window geometry, the splitters, the zoom mode and the last folder, kept with QSettings.
    void SaveSettings();
    void RestoreSettings();
    // Sets the zoom (turning "Auto" off), or turns "Auto" on.
    void SetZoom(int percent);
    void SetAuto();

    TExifSummary FSummary;
    QWidget* FThumbnailHolder = nullptr;
    // Not a child: a member, it goes before the scroll area it watches.
    std::unique_ptr<TThumbnailList> FList;
    QTimer* FChangeDelay = nullptr;
    bool FFullDecode = false;
    std::shared_ptr<const TThumbnailCache> FCache;
    TThumbnailMaker FMaker;
    QThreadPool* FPool = nullptr;  // the thumbnails' workers, one a core
    bool FFullScreen = false;
    bool FAutoBeforeFullScreen = true;
    QDateTime FShownModified;  // the shown file's modification time when it was read

    // The folder watch.
    QFileSystemWatcher* FWatcher = nullptr;
    QString FListedFolder;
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
    QFrame* FShownMark = nullptr;

    // Panning the picture with the middle button or Shift and the left button.
    bool PictureMouse(QEvent* event);
    bool FPanning = false;
    QPoint FPanFrom;
    QPoint FPanScrollFrom;
    int FWheelDelta = 0;
};

// The program's look: the style sheet of resources/, the font, the drag cursor.
void ApplyLook(QApplication& app);

}  // namespace tarvelo
