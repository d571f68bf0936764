// Unit Unit1: the main window TForm1. It assembles the window's parts (the folder tree and the
// thumbnail list with their folder session, the picture pane, the EXIF pane, the keys' actions,
// acting on the shown picture, the pictures prepared ahead, the kept settings), shows a picture in
// the picture and EXIF panes, moves through the list, opens what the program is started with, and
// closes. The controls keep their names as pointers into the parts that own
// them.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "ExifPane.h"
#include "FolderSession.h"
#include "FolderTree.h"
#include "PictureActing.h"
#include "PicturePane.h"
#include "PicturePreparer.h"
#include "Settings.h"
#include "ThumbnailList.h"
#include "ViewerLogic.h"
#include "WindowActions.h"
#include "dragdrop/DragPanelImage.h"

namespace tarvelo {

class TDisplayProfileWatch;

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    // `firstPicture`: the picture the program starts with, which OpenPath will be asked to open;
    // it is decoded on a worker while the window is being made, for the pane's size as it was
    // last kept, and shown once the window shows.
    explicit TForm1(QWidget* parent = nullptr, const QString& firstPicture = QString());
    ~TForm1() override;

    // ---- the controls, by their names ----
    QWidget* Panel2 = nullptr;
    QTreeView* ShellTreeView1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QScrollArea* SB_Imgs = nullptr;
    QSplitter* Splitter3 = nullptr;  // the columns' splitter (its two handles stand for Splitter3/4)
    QWidget* Panel1 = nullptr;       // the picture pane
    QWidget* Panel3 = nullptr;
    QScrollBar* sc_size = nullptr;
    QLabel* L_wari = nullptr;
    QPushButton* B_100Percent = nullptr;
    QCheckBox* CB_Auto = nullptr;
    QWidget* P_MainImg = nullptr;
    QWidget* Panel5 = nullptr;  // the EXIF pane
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

    // ---- handlers ----
    void ImgClick(TDDImage* sender);
    void MyDropFiles(TDragAcceptPanel& sender);
    void MyShowPicture(const QString& filename);
    // A picture the person moved to (a click, a key, a drop, the slideshow): shown at once when it
    // is prepared; otherwise decoded on the worker at the pane's size and shown when it is ready,
    // the window free meanwhile. The latest one asked for is the one shown.
    void ShowWhenDecoded(const QString& filename);
    // The picture asked for and still being decoded to be shown (empty when none is).
    QString Awaited() const { return FShowWhenPrepared; }
    void ShellTreeView1Change();
    void Timer_SearchTimer();
    void sc_sizeChange() { FPane->sc_sizeChange(); }
    void B_100PercentClick() { FPane->B_100PercentClick(); }
    void CB_AutoClick() { FPane->CB_AutoClick(); }
    void B_OpenGoogleMapClick() { FExif->B_OpenGoogleMapClick(); }
    void ResetExifPanel() { FExif->Reset(); }

    // Opens what the program was started with: a folder is listed, a file's folder is listed and
    // the file shown. False (nothing changes) when there is no such file or folder.
    bool OpenPath(const QString& path);
    // The folder the tree has selected (empty for a virtual node), and selecting one.
    QString SelectedFolderPath() const;
    void SelectFolder(const QString& path);
    // The listed pictures by keyboard: the one `step` places from the shown one (clamped to the
    // list), or the first or last; the list scrolls to keep it in view.
    void ShowListed(int step);
    void ShowFirstOrLast(bool last);
    // The picture last asked for: the one awaited, else the one on show.
    QString Current() const;
    // Full screen: the picture alone on black, fitted, with the same keys (F11, a double click on
    // the picture, Esc to leave).
    void SetFullScreen(bool on);
    bool FullScreen() const { return FFullScreen; }
    // The thumbnail list's order, kept in the settings; the folder is listed again in it. The
    // list's context menu offers them.
    void SetListOrder(TSortKey key, bool descending);
    // The slideshow: the listed pictures in list order, looping, one every SlideshowSeconds; any
    // key that moves through the list, a click or another folder stops it.
    void SetSlideshow(bool on);
    bool Slideshow() const;
    // Thumbnails decoded whole and then reduced, instead of at reduced scale (for comparisons).
    void SetFullDecodeThumbnails(bool full) { FSession->SetFullDecode(full); }
    // What makes a thumbnail's bitmap, on the worker threads (tests give a scripted one).
    void SetThumbnailMaker(TThumbnailMaker maker) { FSession->SetMaker(std::move(maker)); }

    // Every listed picture, in list order, with its place and its bitmap.
    TThumbnailList& ThumbnailList() const { return FSession->List(); }
    // The thumbnails that are controls now (those in view and near it), in list order.
    std::vector<TDDImage*> Thumbnails() const { return FSession->List().Controls(); }
    // The frame that marks the shown picture's thumbnail (hidden when it is not listed).
    QFrame* ShownMark() const { return FShownMark; }
    // The folder being listed or last listed, which is watched for changes.
    QString ListedFolder() const { return FSession->ListedFolder(); }
    void ZoomAt(QPoint at, int notches) { FPane->ZoomAt(at, notches); }
    const TExifSummary& Summary() const { return FExif->Summary(); }
    TWindowActions& Actions() const { return *FActions; }
    // The pictures prepared ahead, and what decodes them (tests give a scripted one).
    const TPicturePreparer& Preparer() const { return *FPreparer; }
    void SetPictureDecoder(TPicturePreparer::TDecoder decoder) { FPreparer->SetDecoder(std::move(decoder)); }

    // Acting on the shown picture (its prompts, given by tests; its status line).
    TPictureActing& Acting() const { return *FActing; }

  signals:
    // A thumbnail has been placed in the list.
    void ThumbnailPlaced();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void BuildLayout();
    void BuildFolderColumn();
    void ConnectParts();
    void RunAction(TWindowAction action);
    void RestoreSettings();
    // Everything kept between runs, as it is now.
    void KeepAll();
    void KeepGeometry();
    void UpdateShownMark();
    // Marks the shown picture's thumbnail and scrolls the list to it, when it is listed.
    void FollowShown();
    // Asks for the shown picture's neighbours to be prepared, at the pane's size now.
    void PrepareNeighbours();
    // The display's colour profile changed.
    void DisplayChanged();
    // The caption: the program's name, then the shown picture's name and place in the list.
    void UpdateTitle();
    void SlideshowStep();
    void ShowOrderMenu(QPoint global);
    // Shows listed picture i, scrolling the list to it.
    void ShowThumbnail(int i);
    // The picture to show when the shown one leaves the list: the next, or the one before the last.
    QString Neighbour(const QString& shown) const;
    // Shows `instead`, or nothing when it is empty.
    void ShowInstead(const QString& instead);
    // Shows a file again though it is the one on show (it was written, or is back).
    void ShowAgain(const QString& path);

    QWidget* FThumbnailHolder = nullptr;
    QFrame* FShownMark = nullptr;
    QTimer* FChangeDelay = nullptr;  // the tree's change comes once its selection has settled
    TPicturePane* FPane = nullptr;
    TExifPane* FExif = nullptr;
    TSettings* FSettings = nullptr;
    TPicturePreparer* FPreparer = nullptr;
    TDisplayProfileWatch* FDisplay = nullptr;
    bool FFollowingScreen = false;
    int FDirection = 1;        // the way the person moves through the list
    QTimer* FRefit = nullptr;  // a resize settles before the neighbours are prepared again
    QTimer* FSlideshow = nullptr;
    TWindowActions* FActions = nullptr;
    // Not a child: a member, it goes before the scroll area its list shows in.
    std::unique_ptr<TFolderSession> FSession;
    bool FFullScreen = false;
    QDateTime FShownModified;     // the shown file's modification time when it was read
    QString FShowWhenShown;       // a file opened before the window was first shown
    QString FShowWhenPrepared;    // that file, shown once its decoding on the worker has ended
    bool FListWhenShown = false;  // its folder listed then
    TPictureActing* FActing = nullptr;
};

}  // namespace tarvelo
