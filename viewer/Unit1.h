// Unit Unit1: the main window TForm1. It assembles the window's parts (the folder tree and the
// thumbnail list with their folder session, the picture session with the picture and EXIF panes
// that show what it puts on show, the keys' actions, acting on the shown picture, the kept
// settings), runs the keys' actions, opens what the program is started with, and closes. The
// controls keep their names as pointers into the parts that own them.
#pragma once

#include <QFrame>
#include <QJsonArray>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include "dragdrop/DragPanelImage.h"
#include "viewer/acting/PictureActing.h"
#include "viewer/app/Caption.h"
#include "viewer/app/FullScreen.h"
#include "viewer/app/Menus.h"
#include "viewer/app/ProbedWindow.h"
#include "viewer/app/Settings.h"
#include "viewer/app/SettingsBinding.h"
#include "viewer/app/Slideshow.h"
#include "viewer/app/WindowActions.h"
#include "viewer/browse/FolderColumn.h"
#include "viewer/browse/FolderSession.h"
#include "viewer/browse/FolderTree.h"
#include "viewer/browse/ThumbnailList.h"
#include "viewer/picture/CompareMode.h"
#include "viewer/picture/ComparePane.h"
#include "viewer/picture/ExifPane.h"
#include "viewer/picture/PictureOverlays.h"
#include "viewer/picture/PicturePane.h"
#include "viewer/picture/PictureSession.h"

namespace tarvelo {

class TDisplayProfileWatch;

class TForm1 : public QWidget, public TProbedWindow {
    Q_OBJECT

  public:
    // `firstPicture`: the picture the program starts with, which OpenPath will be asked to open;
    // it is decoded on a worker while the window is being made, for the pane's size as it was
    // last kept, and shown once the window shows.
    explicit TForm1(QWidget* parent = nullptr, const QString& firstPicture = QString());
    ~TForm1() override;

    // ---- the controls, by their roles ----
    QWidget* FolderColumn = nullptr;
    QTreeView* FolderTreeView = nullptr;
    QSplitter* FolderSplitter = nullptr;
    QScrollArea* ThumbnailScroll = nullptr;
    QSplitter* ColumnSplitter = nullptr;  // the three columns' splitter
    QWidget* PictureColumn = nullptr;     // the picture pane
    QWidget* ZoomBar = nullptr;
    QScrollBar* ZoomSlider = nullptr;
    QLabel* ZoomPercent = nullptr;
    QPushButton* ActualSizeButton = nullptr;
    QCheckBox* FitCheck = nullptr;
    QWidget* PictureScroll = nullptr;
    QWidget* ExifColumn = nullptr;  // the EXIF pane
    QWidget* ExifHeader = nullptr;
    QLabel* ExifTitle = nullptr;
    QPushButton* MapButton = nullptr;
    QTableWidget* ExifTable = nullptr;
    QTimer* ScanTimer = nullptr;  // the folder session's
    TDDImage* PictureControl = nullptr;
    TDragAcceptPanel* DropPanel = nullptr;
    TFolderTreeModel* folders = nullptr;

    // ---- handlers ----
    // Files dropped on the picture pane: the first one shown.
    void MyDropFiles(TDragAcceptPanel& sender);
    // A picture moved to: shown at once when it is prepared, otherwise once it is decoded on the
    // worker at the pane's size, the window free meanwhile; the latest asked for is shown.
    void MyShowPicture(const QString& filename) { FPicture->Show(filename); }
    // The picture asked for and still being decoded (empty when none is).
    QString Awaited() const { return FPicture->Awaited(); }
    // The folder the tree has chosen is listed.
    void ListFolderAgain();
    void B_100PercentClick() { FPane->B_100PercentClick(); }
    void ResetExifPanel() { FExif->Reset(); }

    // Opens what the program was started with: a folder is listed, a file's folder is listed and
    // the file shown. False (nothing changes) when there is no such file or folder.
    bool OpenPath(const QString& path);
    // The folder the tree has selected (empty for a virtual node), and selecting one.
    QString SelectedFolderPath() const { return FColumn->SelectedFolderPath(); }
    void SelectFolder(const QString& path) { FColumn->SelectFolder(path); }
    // Full screen: the picture alone on black, fitted, with the same keys (F11, a double click on
    // the picture, Esc to leave).
    void SetFullScreen(bool on) { FFullScreen->Set(on); }
    // Compare: the shown picture beside the one chosen by Ctrl+click (C), or back to one.
    void ToggleCompare() { FCompare->Toggle(); }
    bool Comparing() const { return FCompare && FCompare->On(); }
    TComparePane& ComparePane() const { return FCompare->Pane(); }
    // The picture chosen to compare with the shown one (empty: none).
    QString SecondPicture() const { return FCompare->Second(); }
    bool FullScreen() const { return FFullScreen->On(); }
    // The thumbnail list's order, kept in the settings; the folder is listed again in it. The
    // list's context menu offers them.
    void SetListOrder(TSortKey key, bool descending) { FKept->SetListOrder(key, descending); }
    // The slideshow: the listed pictures in list order, looping, one every SlideshowSeconds; any
    // key that moves through the list, a click or another folder stops it.
    void SetSlideshow(bool on) { FSlideshow->Set(on); }
    bool Slideshow() const { return FSlideshow->Active(); }
    // Thumbnails decoded whole and then reduced, instead of at reduced scale (for comparisons).
    void SetFullDecodeThumbnails(bool full) { FSession->SetFullDecode(full); }
    // What makes a thumbnail's bitmap, on the worker threads (tests give a scripted one).
    void SetThumbnailMaker(TThumbnailMaker maker) { FSession->SetMaker(std::move(maker)); }

    // The folder scan's phase.
    const TScanState& Scan() const { return FSession->Scan(); }
    // Every listed picture, in list order, with its place and its bitmap.
    TThumbnailList& ThumbnailList() const { return FSession->List(); }
    // The thumbnails that are controls now (those in view and near it), in list order.
    std::vector<TDDImage*> Thumbnails() const { return FSession->List().Controls(); }
    // The frame that marks the shown picture's thumbnail (hidden when it is not listed).
    QFrame* ShownMark() const { return FSession->List().ShownMark(); }
    // The folder being listed or last listed, which is watched for changes.
    QString ListedFolder() const { return FSession->ListedFolder(); }
    const TExifSummary& Summary() const { return FExif->Summary(); }
    TWindowActions& Actions() const { return *FActions; }
    const TMenus& Menus() const { return *FMenus; }
    // Which picture is shown and how it gets there; the pictures it prepares ahead, and what
    // decodes them (tests give a scripted one).
    TPictureSession& Picture() const { return *FPicture; }
    const TPicturePreparer& Preparer() const { return FPicture->Preparer(); }
    void SetPictureDecoder(TPicturePreparer::TDecoder decoder) {
        FPicture->Preparer().SetDecoder(std::move(decoder));
    }

    // Acting on the shown picture (its prompts, given by tests; its status line).
    TPictureActing& Acting() const { return *FActing; }

    // ---- what the tests' probe sees ----
    TControls ProbedControls() const override {
        return {const_cast<TForm1*>(this),
                ThumbnailScroll,
                ShownMark(),
                PictureControl,
                DropPanel,
                FitCheck,
                ZoomSlider,
                ExifTable,
                MapButton};
    }
    const TThumbnailList& ProbedList() const override { return ThumbnailList(); }
    const TExifSummary& ProbedSummary() const override { return Summary(); }
    const TScanState& ProbedScan() const override { return Scan(); }
    QString ProbedListedFolder() const override { return ListedFolder(); }
    bool ProbedFullScreen() const override { return FullScreen(); }
    const TComparePane* ProbedCompare() const override { return Comparing() ? &ComparePane() : nullptr; }
    QString ProbedStatus() const override { return FActing->StatusText(); }
    bool ProbedMarksPending() const override { return FActing->MarksPending(); }
    int ProbedUnreadable() const override { return FSession->UnreadableCount(); }
    QString ProbedListLine() const override { return FSession->ListLineText(); }
    QJsonObject ProbedPictureFacts() const override {
        QJsonObject facts = FOverlays->Probed();
        facts["allTagsShown"] = FExif->AllTags->isVisible();
        facts["allTags"] = QJsonArray::fromStringList(FExif->AllTags->ShownTags());
        const QPoint tab = FExif->ExifTabs->mapToGlobal(FExif->ExifTabs->tabRect(1).center());
        facts["allTagsTab"] = QJsonArray{tab.x(), tab.y()};
        const QPoint search =
            FExif->AllTags->TagSearch->mapToGlobal(FExif->AllTags->TagSearch->rect().center());
        facts["allTagsSearch"] = QJsonArray{search.x(), search.y()};
        return facts;
    }
    void ProbeThumbnails(std::function<void()> placed) override {
        connect(this, &TForm1::ThumbnailPlaced, this, std::move(placed));
    }

  signals:
    // A thumbnail has been placed in the list.
    void ThumbnailPlaced();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void BuildLayout();
    void ConnectParts();
    void ConnectPicture();
    void RunAction(TWindowAction action);
    // The caption: the program's name, then the shown picture's name and place in the list.
    void UpdateTitle() {
        setWindowTitle(CaptionOf(FPicture->Shown(), FSession->List(), FSession->FilterText()) +
                       FOverlays->CaptionNote());
    }

    TFolderColumn* FColumn = nullptr;
    TPictureSession* FPicture = nullptr;
    TPicturePane* FPane = nullptr;
    TCompareMode* FCompare = nullptr;
    TPictureOverlays* FOverlays = nullptr;
    TExifPane* FExif = nullptr;
    TSettings* FSettings = nullptr;
    TDisplayProfileWatch* FDisplay = nullptr;
    TWindowActions* FActions = nullptr;
    TPictureActing* FActing = nullptr;
    // Not a child: a member, it goes before the scroll area its list shows in.
    std::unique_ptr<TFolderSession> FSession;
    TSlideshow* FSlideshow = nullptr;
    TFullScreen* FFullScreen = nullptr;
    TMenus* FMenus = nullptr;
    TSettingsBinding* FKept = nullptr;
    QString FShowWhenShown;  // a file opened before the window was first shown
};

}  // namespace tarvelo
