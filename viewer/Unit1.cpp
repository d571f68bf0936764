#include "viewer/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "display/DisplayProfile.h"
#include "vcl/Screen.h"
#include "viewer/thumbnails/ExifColourRule.h"

namespace tarvelo {

namespace {

// The window's first size, and the columns' first widths beside the list's least.
constexpr QSize kFirstSize(984, 512);
constexpr int kLeftColumnWidth = 249;
constexpr int kMiddleColumnWidth = 480;
constexpr int kSplitterHandle = 3;
// How long the pane's size must hold still before the neighbours are prepared for it.
constexpr int kRefitDelayMs = 150;

bool WriteSharedCache(const TSettings& settings) {
    return settings.WriteSharedCache() && qgetenv("TARVELO_NO_CACHE_WRITE") != "1";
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
    FPicture = new TPictureSession(this);
    if (const QFileInfo first(firstPicture); IsPictureFileName(firstPicture.toStdString()) && first.isFile())
        FPicture->BeginFirst(first.absoluteFilePath(), FirstFitBox(*FSettings));
    FActing = new TPictureActing(this, *FSettings, WriteSharedCache(*FSettings), *FPicture);
    BuildLayout();
    FSession = std::make_unique<TFolderSession>(ThumbnailScroll, WriteSharedCache(*FSettings));
    ScanTimer = FSession->SearchTimer();
    FPicture->SetList(&FSession->List());
    FPicture->SetFitBox([this] { return FPane->FitBox(); });
    FActions = new TWindowActions(this, ExifTable);
    FActions->LetKeepArrows(FolderTreeView);
    ConnectParts();
    ConnectPicture();
    // At start the desktop is listed with the timer's first tick, unless another folder is opened.
    FSession->ListLater(SelectedFolderPath());
    RestoreSettings();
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
    ColumnSplitter->setStretchFactor(0, 0);
    ColumnSplitter->setStretchFactor(1, 1);
    ColumnSplitter->setStretchFactor(2, 0);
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
        // The shown picture's neighbours are prepared as they are listed.
        const QString shown = FPicture->Shown();
        const TThumbnailList& list = FSession->List();
        if (!shown.isEmpty() && std::abs(list.IndexOf(path) - list.IndexOf(shown)) <= 2)
            FPicture->PrepareNeighbours();
        if (!shown.isEmpty()) UpdateTitle();
        emit ThumbnailPlaced();
    });
    connect(FSession.get(), &TFolderSession::ListChanged, this, [this] {
        FPicture->PrepareNeighbours();
        UpdateTitle();
    });
    // The file on show written again: read again, unless another picture is on its way.
    connect(FSession.get(), &TFolderSession::ShownFileChanged, this, [this](const QString& path) {
        if (FPicture->Awaited().isEmpty()) FPicture->ShowAgain(path);
    });
    connect(FSession.get(), &TFolderSession::OrderAsked, this, &TForm1::SetListOrder);
    connect(FSession.get(), &TFolderSession::FilterAsked, this, [this](const TListFilter& filter) {
        FSettings->SetFilter(filter);
        FSession->SetFilter(filter);
        ListFolderAgain();
    });
    connect(FSession.get(), &TFolderSession::RawApartAsked, this, [this](bool apart) {
        FSettings->SetRawApart(apart);
        FSession->SetRawApart(apart);
        ListFolderAgain();
    });
    connect(&FSession->List(), &TThumbnailList::Chosen, this, [this](const QString& path) {
        SetSlideshow(false);
        FPicture->Show(path);
        DropPanel->setFocus();
    });

    // The picture pane: a drop; another pane size, or a zoom instead of "Auto", has the
    // neighbours prepared for it.
    DropPanel->SetOnDropFiles([this](TDragAcceptPanel& p) { MyDropFiles(p); });
    FRefit = new QTimer(this);
    FRefit->setSingleShot(true);
    FRefit->setInterval(kRefitDelayMs);
    connect(FRefit, &QTimer::timeout, this, [this] {
        FSettings->SetPaneSize(FPane->ViewSize());
        FPicture->PrepareNeighbours();
    });
    connect(FitCheck, &QCheckBox::toggled, FRefit, qOverload<>(&QTimer::start));
    FSlideshow = new QTimer(this);
    connect(FSlideshow, &QTimer::timeout, this, [this] {
        if (FSession->List().Count() == 0) FSlideshow->stop();
        FPicture->StepLooping();  // in list order, from the last picture back to the first
    });
    connect(PictureControl, &TImage::Clicked, this, [this] { SetSlideshow(false); });
    connect(FPane, &TPicturePane::FullScreenAsked, this, [this] { SetFullScreen(!FFullScreen); });
    // A swipe on a touchpad moves through the list as the arrows do.
    connect(FPane, &TPicturePane::StepAsked, this, [this](int step) {
        SetSlideshow(false);
        FPicture->Step(step);
    });

    // The keys.
    connect(FActions, &TWindowActions::Triggered, this, &TForm1::RunAction);

    // An EXIF row edited in the pane: written like tarvelo-exif --set; a refused one shows the
    // file's value again.
    connect(FExif, &TExifPane::EditAsked, FActing, &TPictureActing::EditExifRow);
    connect(FActing, &TPictureActing::EditRefused, FExif, &TExifPane::Fill);

    // Another display profile: the picture, its neighbours and the thumbnails are made again.
    connect(FDisplay, &TDisplayProfileWatch::Changed, this, [this] {
        FPicture->RemakeForDisplay();
        if (!SelectedFolderPath().isEmpty()) ListFolderAgain();
    });

    // What is kept between runs, written as it changes.
    connect(ColumnSplitter, &QSplitter::splitterMoved, this, [this] {
        FSettings->SetColumns(ColumnSplitter->saveState());
        FRefit->start();
    });
    connect(FolderSplitter, &QSplitter::splitterMoved, this,
            [this] { FSettings->SetLeftColumn(FolderSplitter->saveState()); });
    connect(ZoomSlider, &QScrollBar::valueChanged, FSettings, &TSettings::SetZoom);
    connect(FitCheck, &QCheckBox::toggled, FSettings, &TSettings::SetAuto);
}

void TForm1::ConnectPicture() {
    // What the picture session puts on show, the panes, the list's mark, the caption and the
    // folder's watch follow.
    connect(FPicture, &TPictureSession::PictureShown, this,
            [this](const QString& path, const TPreparedPicture& picture) {
                FPane->ShowDecoded(path, picture.picture);
                FExif->Show(picture.summary);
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
    // Compare: Ctrl+click chooses the second picture; the rows follow the picture under the
    // pointer.
    FCompare = new TComparePane(FPane->PictureScroll);
    FPane->PictureScroll->layout()->addWidget(FCompare);
    FCompare->hide();
    connect(&FSession->List(), &TThumbnailList::SecondChosen, this, [this](const QString& path) {
        FSecond = path;
        if (Comparing())
            FCompare->SetPicture(1, path);
        else
            FActing->Say(tr("比べる写真: %1（C で並べて表示）").arg(QFileInfo(path).fileName()));
    });
    connect(FCompare, &TComparePane::Hovered, this,
            [this](const QString&, const TExifSummary& summary) { FExif->Show(summary); });
    // Marks written: the picture stays as it is; the list's thumbnail, the watch and the caption
    // follow.
    connect(FActing, &TPictureActing::MarksWritten, this, [this](const QString& path, const TMarks& marks) {
        const QDateTime modified = QFileInfo(path).lastModified();
        FPicture->NoteRewritten(path);
        if (path == FPicture->Shown()) FSession->SetShownFile(path, modified);
        FSession->List().SetMarks(path, marks, modified);
        UpdateTitle();
    });
    // A RAW file's preview drawn larger than it has pixels for: the RAW is developed.
    connect(FPane->PictureControl, &TImage::RawPixelsWanted, FPicture, &TPictureSession::Develop);
    connect(FPicture, &TPictureSession::ListedAsked, this,
            [this](const QString& path) { FSession->List().EnsureVisible(path); });
    // The folder of the picture the program starts with is listed once that picture shows.
    connect(FPicture, &TPictureSession::Settled, FSession.get(), &TFolderSession::ReleaseListing);
}

void TForm1::RunAction(TWindowAction action) {
    // A key that moves through the list, or acts on the picture, takes over from the slideshow.
    if (action == TWindowAction::Next || action == TWindowAction::Previous ||
        action == TWindowAction::First || action == TWindowAction::Last || TPictureActing::ActsOn(action))
        SetSlideshow(false);
    if (Comparing()) {
        // In compare, the moves replace the second picture, Z and Esc act on the pair.
        switch (action) {
            case TWindowAction::Next:
            case TWindowAction::Previous: {
                const TThumbnailList& list = FSession->List();
                const int at = list.IndexOf(FSecond);
                if (list.Count() == 0) return;
                FSecond = list.Path(SteppedIndex(at, action == TWindowAction::Next ? 1 : -1, list.Count()));
                FCompare->SetPicture(1, FSecond);
                return;
            }
            case TWindowAction::ZoomAtPointer: {
                QPoint at = FCompare->mapFromGlobal(QCursor::pos());
                if (!FCompare->rect().contains(at)) at = FCompare->SideRect(0).center();
                FCompare->ToggleActualSizeAt(at);
                return;
            }
            case TWindowAction::LeaveFullScreen:
                if (!FFullScreen) {
                    ToggleCompare();
                    return;
                }
                break;
            default:
                break;
        }
    }
    if (FActing->Act(action)) return;
    switch (action) {
        case TWindowAction::Compare:
            ToggleCompare();
            break;
        case TWindowAction::Next:
        case TWindowAction::Previous:
            FPicture->Step(action == TWindowAction::Next ? 1 : -1);
            break;
        case TWindowAction::First:
        case TWindowAction::Last:
            FPicture->ShowEnd(action == TWindowAction::Last);
            break;
        case TWindowAction::ZoomIn:
        case TWindowAction::ZoomOut:
            FPane->StepZoom(action == TWindowAction::ZoomIn ? 1 : -1);
            break;
        case TWindowAction::ActualSize:
            FPane->SetZoom(100);
            break;
        case TWindowAction::ZoomAtPointer:
            FPane->ToggleActualSizeAtPointer();
            break;
        case TWindowAction::Fit:
            FPane->SetAuto();
            break;
        case TWindowAction::Reload:
            ListFolderAgain();
            break;
        case TWindowAction::FullScreen:
        case TWindowAction::LeaveFullScreen:
            SetFullScreen(action == TWindowAction::FullScreen && !FFullScreen);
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
        default:
            break;
    }
}

bool TForm1::OpenPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isReadable()) return false;
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // Listed by the scan timer (as at start), not a second time by the tree's change.
    if (!FColumn->SelectQuietly(folder)) return false;
    FSession->ListLater(folder);
    if (info.isFile()) {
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
    FSettings->SetColumns(ColumnSplitter->saveState());
    FSettings->SetLeftColumn(FolderSplitter->saveState());
    FSettings->SetPaneSize(FPane->ViewSize());
    FSettings->SetAuto(FitCheck->isChecked());
    FSettings->SetZoom(ZoomSlider->value());
    const QString folder = SelectedFolderPath();
    if (!folder.isEmpty()) FSettings->SetLastFolder(folder);
}

void TForm1::SetListOrder(TSortKey key, bool descending) {
    FSettings->SetSortKey(key);
    FSettings->SetSortDescending(descending);
    if (key == FSession->OrderKey() && descending == FSession->OrderDescending()) return;
    FSession->SetOrder(key, descending);
    ListFolderAgain();
}

void TForm1::RestoreSettings() {
    FSession->SetOrder(FSettings->SortKey(), FSettings->SortDescending());
    FSession->SetRawApart(FSettings->RawApart());
    FSession->SetFilter(FSettings->Filter());
    const QRect rect = FSettings->Geometry();
    std::vector<TRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect a = screen->availableGeometry();
        screens.push_back({a.x(), a.y(), a.width(), a.height()});
    }
    if (UseKeptPlace({rect.x(), rect.y(), rect.width(), rect.height()}, screens)) {
        setGeometry(rect);
    } else if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // The first start: two thirds of the screen it opens on, centred.
        const QRect a = screen->availableGeometry();
        const TSize size = FirstWindowSize({a.x(), a.y(), a.width(), a.height()});
        resize(size.width, size.height);
        move(a.center() - QPoint(width() / 2, height() / 2));
    }
    if (FSettings->Maximized()) setWindowState(windowState() | Qt::WindowMaximized);
    ColumnSplitter->restoreState(FSettings->Columns());
    FolderSplitter->restoreState(FSettings->LeftColumn());
    ZoomSlider->setValue(FSettings->Zoom());
    FitCheck->setChecked(FSettings->Auto());
    const QString folder = FSettings->LastFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        OpenPath(folder);
    } else if (folder.isEmpty()) {
        // Nothing remembered: where the pictures are, as viewers open (the Pictures folder that
        // xdg-user-dirs names, else the home folder).
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        OpenPath(!pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
    }
}

// ---- the folder scan ----

void TForm1::ListFolderAgain() {
    FSession->Change(SelectedFolderPath());
}

// ---- showing a picture ----

void TForm1::MyDropFiles(TDragAcceptPanel& sender) {
    if (!sender.FileNames().empty()) FPicture->Show(QString::fromStdU16String(sender.FileNames().front()));
}

void TForm1::UpdateTitle() {
    const QString shown = FPicture->Shown();
    if (shown.isEmpty()) {
        setWindowTitle("Tarvelo");
        return;
    }
    const TThumbnailList& list = FSession->List();
    const int at = list.IndexOf(shown);
    QString title = QString::fromUtf8("Tarvelo \u2014 ") + QFileInfo(shown).fileName();
    if (at >= 0) title += QString(" (%1/%2)").arg(at + 1).arg(list.Count());
    const TMarks marks = list.Marks(shown);
    if (marks.rating) title += " " + QString::fromStdString(StarsText(*marks.rating));
    if (marks.label) title += " [" + QString::fromStdString(*marks.label) + "]";
    setWindowTitle(title);
}

void TForm1::ToggleCompare() {
    if (Comparing()) {
        FCompare->hide();
        FCompare->SetPicture(0, {});
        FCompare->SetPicture(1, {});
        DropPanel->show();
        FActions->SetFullScreen(FFullScreen);
        // The rows of the picture on show again.
        TExifSummary summary;
        if (!FPicture->Shown().isEmpty()) summary.Fill(QFile::encodeName(FPicture->Shown()).toStdString());
        FExif->Show(summary);
        DropPanel->setFocus();
        return;
    }
    const QString shown = FPicture->Shown();
    if (shown.isEmpty() || FSecond.isEmpty() || FSecond == shown || !QFileInfo(FSecond).isFile()) {
        FActing->Say(tr("Ctrl+クリックで比べる写真を選んでから C を押してください"));
        return;
    }
    SetSlideshow(false);
    FCompare->SetPicture(0, shown);
    FCompare->SetPicture(1, FSecond);
    DropPanel->hide();
    FCompare->show();
    FCompare->setFocus();
    // Esc goes back to one picture.
    FActions->SetFullScreen(true);
}

void TForm1::SetSlideshow(bool on) {
    if (!on) {
        FSlideshow->stop();
        return;
    }
    if (FSession->List().Count() == 0 || Slideshow()) return;
    FSlideshow->start(qRound(FSettings->SlideshowSeconds() * 1000));
    // Nothing of the list on show yet: the first picture now.
    if (FSession->List().IndexOf(FPicture->Shown()) < 0) FPicture->StepLooping();
}

void TForm1::SetFullScreen(bool on) {
    if (on == FFullScreen) return;
    FFullScreen = on;
    // The picture alone on black, fitted; everything else as it was when it ends.
    FolderColumn->setVisible(!on);
    ExifColumn->setVisible(!on);
    FPane->SetFullScreen(on);
    FActions->SetFullScreen(on);
    if (on)
        showFullScreen();
    else
        showNormal();
}

}  // namespace tarvelo
