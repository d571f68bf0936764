#include "viewer/Unit1.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "codec/FileNames.h"
#include "display/DisplayProfile.h"
#include "vcl/Screen.h"

namespace tarvelo {

namespace {

// The window's first size, and the columns' first widths beside the list's least.
constexpr QSize kFirstSize(984, 512);
constexpr int kLeftColumnWidth = 249;
constexpr int kMiddleColumnWidth = 480;
constexpr int kSplitterHandle = 3;

bool WriteSharedCache(const TSettings& settings) {
    return settings.WriteSharedCache() && qgetenv("TARVELO_NO_CACHE_WRITE") != "1";
}

}  // namespace

TForm1::TForm1(QWidget* parent, const QString& firstPicture) : QWidget(parent) {
    // Qt's readers know our formats before any worker reads a picture: registered on this
    // thread, not raced by two workers' first reads.
    RegisterPictureFormats();
    FSettings = new TSettings(this);
    // The colours pictures are decoded into, and the first picture's decoding, before the window
    // is made: the two go on together.
    FDisplay = new TDisplayProfileWatch(this, FSettings->ColourManaged());
    FPicture = new TPictureSession(this);
    if (IsPictureFileName(NativeFileName(firstPicture)) && PathFacts(firstPicture).file)
        FPicture->BeginFirst(QFileInfo(firstPicture).absoluteFilePath(),
                             TSettingsBinding::FirstFitBox(*FSettings));
    FActing = new TPictureActing(this, *FSettings, WriteSharedCache(*FSettings), *FPicture);
    BuildLayout();
    FSession = std::make_unique<TFolderSession>(*FColumn, WriteSharedCache(*FSettings));
    ScanTimer = FSession->SearchTimer();
    FPicture->SetList(&FSession->List());
    FActing->SetListed(&FSession->List());
    FSession->List().DragWithSelection(FPane->PictureControl);  // the picture drags the selection too
    FPicture->SetFitBox([this] { return FPane->FitBox(); });
    FActions = new TWindowActions(this, ExifTable);
    FActions->LetKeepArrows(FolderTreeView);
    FMenus = new TMenus({this, layout(), *FPane, ExifTable, *FSession}, *FActions, *FSettings);
    FFullScreen = new TFullScreen(this, {FolderColumn, ExifColumn, FMenus->MenuBar(), FActing->StatusLine()},
                                  *FPane, *FActions);
    FSlideshow = new TSlideshow(this, *FPicture, FSession->List(), *FSettings);
    FCompare = new TCompareMode(this, *FPane, *FExif, *FPicture, FSession->List(), *FActing, *FActions,
                                [this] { return FFullScreen->On(); });
    FOverlays =
        new TPictureOverlays(this, *FPane, FCompare->Pane(), *FPicture, *FActing, *FSettings, *FActions);
    FKept = new TSettingsBinding(
        *FSettings,
        {this, ColumnSplitter, FolderSplitter, FPane, FSession.get(), [this] { return SelectedFolderPath(); },
         [this] { return FFullScreen->On(); }, [this] { ListFolderAgain(); }});
    ConnectParts();
    ConnectPicture();
    // At start the desktop is listed with the timer's first tick, unless another folder is opened.
    FSession->ListLater(SelectedFolderPath());
    FKept->Restore([this](const QString& path) { return OpenPath(path); });
}

TForm1::~TForm1() {
    // A running scan ends, and the workers before the window they report to; the picture session
    // moves through the list no longer.
    FPicture->SetList(nullptr);
    FSession.reset();
}

void TForm1::BuildLayout() {
    setWindowTitle("Tarvelo");
    resize(kFirstSize);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    ColumnSplitter = new QSplitter(Qt::Horizontal, this);
    ColumnSplitter->setObjectName("ColumnSplitter");
    ColumnSplitter->setHandleWidth(kSplitterHandle);
    ColumnSplitter->setChildrenCollapsible(false);
    top->addWidget(ColumnSplitter, 1);

    FolderColumn = FColumn = new TFolderColumn(ColumnSplitter);
    FolderSplitter = FColumn->FolderSplitter;
    FolderTreeView = FColumn->FolderTreeView;
    ThumbnailScroll = FColumn->ThumbnailScroll;
    folders = FColumn->folders;
    PictureColumn = FPane = new TPicturePane(ColumnSplitter);
    ZoomBar = FPane->ZoomBar;
    ZoomSlider = FPane->ZoomSlider;
    ZoomPercent = FPane->ZoomPercent;
    ActualSizeButton = FPane->ActualSizeButton;
    FitCheck = FPane->FitCheck;
    PictureScroll = FPane->PictureScroll;
    DropPanel = FPane->DropPanel;
    PictureControl = FPane->PictureControl;
    ExifColumn = FExif = new TExifPane(ColumnSplitter);
    ExifHeader = FExif->ExifHeader;
    ExifTitle = FExif->ExifTitle;
    MapButton = FExif->MapButton;
    ExifTable = FExif->ExifTable;

    ColumnSplitter->addWidget(FolderColumn);
    ColumnSplitter->addWidget(PictureColumn);
    ColumnSplitter->addWidget(ExifColumn);
    for (const int column : {0, 1, 2}) ColumnSplitter->setStretchFactor(column, column == 1 ? 1 : 0);
    ColumnSplitter->setSizes({std::max(kLeftColumnWidth, ThumbnailScroll->minimumWidth() + 4),
                              kMiddleColumnWidth, FExif->InitialWidth()});
    // What acting on a picture came to, shown until the next or for a while.
    top->addWidget(FActing->StatusLine(), 0);
}

void TForm1::ConnectParts() {
    connect(FColumn, &TFolderColumn::Chosen, this, &TForm1::ListFolderAgain);
    // The folder session.
    connect(FSession.get(), &TFolderSession::ScanBegun, this, [this] {
        Screen().SetActiveCursor(crHourGlass);
        FPicture->Clear();
        SetSlideshow(false);
        if (QFileInfo(FSession->ListedFolder()).isDir()) FSettings->SetLastFolder(FSession->ListedFolder());
    });
    connect(FSession.get(), &TFolderSession::ScanEnded, this, [] { Screen().SetActiveCursor(crDefault); });
    connect(FSession.get(), &TFolderSession::ThumbnailPlaced, this, [this](const QString& path) {
        FPicture->Listed(path);
        if (!FPicture->Shown().isEmpty()) UpdateTitle();
        emit ThumbnailPlaced();
    });
    connect(&FSession->List(), &TThumbnailList::SelectionChanged, this, [this] { UpdateTitle(); });
    connect(FSession.get(), &TFolderSession::ListChanged, this, [this] {
        FPicture->PrepareNeighbours();
        UpdateTitle();
    });
    // The file on show written again: read again, unless another picture is on its way.
    connect(FSession.get(), &TFolderSession::ShownFileChanged, this, [this](const QString& path) {
        if (FPicture->Awaited().isEmpty()) FPicture->ShowAgain(path);
    });
    connect(&FSession->List(), &TThumbnailList::Chosen, this, [this](const QString& path) {
        SetSlideshow(false);
        FPicture->Show(path);
        DropPanel->setFocus();
    });

    // The picture pane: a drop; another pane size, or a zoom instead of "Auto", has the
    // neighbours prepared for it.
    DropPanel->SetOnDropFiles([this](TDragAcceptPanel& p) { MyDropFiles(p); });
    connect(FPane, &TPicturePane::ViewSettled, this, [this] {
        FSettings->SetPaneSize(FPane->ViewSize());
        FPicture->PrepareNeighbours();
    });
    // A click on the picture or a comparison stops the slideshow; a swipe on a touchpad moves
    // through the list as the arrows do.
    connect(PictureControl, &TImage::Clicked, FSlideshow, [this] { SetSlideshow(false); });
    connect(FCompare, &TCompareMode::Entered, FSlideshow, [this] { SetSlideshow(false); });
    connect(FOverlays, &TPictureOverlays::CaptionChanged, this, [this] { UpdateTitle(); });
    connect(FPane, &TPicturePane::StepAsked, this,
            [this](int step) { RunAction(step > 0 ? TWindowAction::Next : TWindowAction::Previous); });

    connect(FActions, &TWindowActions::Triggered, this, &TForm1::RunAction);
    connect(FOverlays, &TPictureOverlays::RawMeasured, &FSession->List(), &TThumbnailList::SetClipped);

    // An EXIF row edited in the pane: written like tarvelo-exif --set; a refused one shows the
    // file's value again (the rows read with the picture on show: the file did not change).
    connect(FExif, &TExifPane::EditAsked, FActing, &TPictureActing::EditExifRow);
    connect(FActing, &TPictureActing::EditRefused, this, [this](const QString& path) {
        if (path == FPicture->Shown()) FExif->Show(FPicture->ShownFacts().summary);
    });

    // Another display profile: the picture, its neighbours and the thumbnails are made again.
    connect(FDisplay, &TDisplayProfileWatch::Changed, this, [this] {
        FPicture->RemakeForDisplay();
        if (!SelectedFolderPath().isEmpty()) ListFolderAgain();
    });
}

void TForm1::ConnectPicture() {
    // What the picture session puts on show, the panes, the list's mark, the caption and the
    // folder's watch follow.
    connect(FPicture, &TPictureSession::PictureShown, this,
            [this](const QString& path, const TPreparedPicture& picture) {
                FPane->ShowDecoded(path, picture.picture);
                FExif->Show(picture.facts.summary, path);
                FSession->List().SetShown(path);
                FSession->SetShownFile(path, picture.modified);
                UpdateTitle();
            });
    connect(FPicture, &TPictureSession::NothingShown, this, [this] {
        FPane->ShowNothing();
        FExif->Reset();
        FSession->List().SetShown(QString());
        FSession->SetShownFile(QString(), QDateTime());
        UpdateTitle();
    });
    // Marks and captions written: the picture stays as it is; the list's thumbnail, its keywords,
    // the watch and the caption follow.
    connect(FActing, &TPictureActing::CaptionsWritten, &FSession->List(), &TThumbnailList::NoteCaptions);
    connect(FActing, &TPictureActing::MarksWritten, this, [this](const QString& path, const TMarks& marks) {
        const QDateTime modified = PathFacts(path).modified;
        FPicture->NoteRewritten(path);
        if (path == FPicture->Shown()) FSession->SetShownFile(path, modified);
        FSession->List().SetMarks(path, marks, modified);
        UpdateTitle();
    });
    // A RAW preview drawn beyond its pixels: the RAW is developed, the picture saying so meanwhile.
    connect(FPane->PictureControl, &TImage::RawPixelsWanted, FPicture, &TPictureSession::Develop);
    connect(FPicture, &TPictureSession::Developing, FPane, &TPicturePane::SayDeveloping);
    connect(FPicture, &TPictureSession::ListedAsked, this,
            [this](const QString& path) { FSession->List().EnsureVisible(path); });
    // The folder of the picture the program starts with is listed once that picture shows.
    connect(FPicture, &TPictureSession::Settled, FSession.get(), &TFolderSession::ReleaseListing);
}

void TForm1::RunAction(TWindowAction action) {
    // Each part takes its own keys: the slideshow's first (any move or act stops it), then
    // compare's while it is on, acting on the picture, what is drawn over it, the zoom, full screen.
    if (FSlideshow->Act(action) || FCompare->Act(action) || FActing->Act(action) || FOverlays->Act(action) ||
        FPane->Act(action) || FFullScreen->Act(action) || FSession->List().Act(action) || FMenus->Act(action))
        return;
    switch (action) {
        case TWindowAction::Next:
        case TWindowAction::Previous:
            FPicture->Step(action == TWindowAction::Next ? 1 : -1);
            break;
        case TWindowAction::First:
        case TWindowAction::Last:
            FPicture->ShowEnd(action == TWindowAction::Last);
            break;
        case TWindowAction::Reload:
            ListFolderAgain();
            break;
        case TWindowAction::Close:
            close();
            break;
        case TWindowAction::CopyRows:
            FExif->CopyRows();
            break;
        default:
            break;
    }
}

bool TForm1::OpenPath(const QString& path) {
    const QFileInfo info(path);
    const TPathFacts facts = PathFacts(path);
    if (!facts.exists || !PathReadable(path)) return false;
    const QString folder = facts.folder ? info.absoluteFilePath() : info.absolutePath();
    // Listed by the scan timer (as at start), not a second time by the tree's change.
    if (!FColumn->SelectQuietly(folder)) return false;
    FSession->ListLater(folder);
    if (facts.file) {
        // Before the window is first shown its pane has no size yet: the picture is asked for once
        // it has.
        if (isVisible())
            FPicture->Show(info.absoluteFilePath());
        else
            FShowWhenShown = info.absoluteFilePath();
        DropPanel->setFocus();
    }
    return true;
}

void TForm1::showEvent(QShowEvent* event) {
    // The display's profile is that of the screen the window is on.
    FDisplay->Follow(windowHandle());
    QWidget::showEvent(event);
    if (!FShowWhenShown.isEmpty()) {
        const QString file = std::exchange(FShowWhenShown, QString());
        const bool begun = FPicture->Preparer().Pending().contains(file);
        FPicture->Show(file);
        // The picture the program started with, still being decoded on the worker: its folder is
        // listed once it shows, as the listing's workers and the thumbnails it places would take
        // the cores it is decoded on.
        if (begun && !FPicture->Awaited().isEmpty()) FSession->HoldListing();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A running scan ends here, and no other follows.
    FSession->Stop();
    FKept->KeepAll();
    FSettings->Flush();
    event->accept();
}

// The folder listed again, and a drop shown.
void TForm1::ListFolderAgain() {
    FSession->Change(SelectedFolderPath());
}

void TForm1::MyDropFiles(TDragAcceptPanel& sender) {
    if (!sender.FileNames().empty()) FPicture->Show(QString::fromStdU16String(sender.FileNames().front()));
}

}  // namespace tarvelo
