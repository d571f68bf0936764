#include "viewer/browse/ThumbnailList.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

#include "dragdrop/DragPanelImage.h"
#include "rtl/Threads.h"

namespace tarvelo {

namespace {

// Three bytes a pixel where there is no transparency: a large folder holds a quarter less.
QImage Compact(const QImage& image) {
    return image.hasAlphaChannel() || image.format() == QImage::Format_RGB888
               ? image
               : image.convertToFormat(QImage::Format_RGB888);
}

// How far the shown picture's mark stands out around its thumbnail.
constexpr int kMarkMargin = 3;

}  // namespace

TThumbnailList::TThumbnailList(QScrollArea* area, QThreadPool* pool, TThumbnailMaker maker, QObject* parent)
    : QObject(parent),
      FArea(area),
      FViewport(area->viewport()),
      FHolder(area->widget()),
      FPool(pool),
      FMaker(std::move(maker)),
      FMark(new QFrame(FHolder)),
      FEmpty(new QLabel(tr("このフォルダには画像がありません"), FHolder)) {
    // A folder without pictures says so in the list's place, in one quiet line.
    FEmpty->setObjectName("EmptyListLine");
    FEmpty->setEnabled(false);
    FEmpty->move(kThumbnailMargin, kThumbnailMargin);
    FEmpty->hide();
    FMark->setObjectName("ShownMark");
    FMark->hide();
    FViewport->installEventFilter(this);
    connect(FArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &TThumbnailList::UpdateView);
    Resize();
}

TThumbnailList::~TThumbnailList() {
    if (FViewport) FViewport->removeEventFilter(this);
    for (TEntry& e : FEntries)
        if (e.wanted) e.wanted->store(false);
}

QRect TThumbnailList::Place(int i) const {
    const TSize at = ThumbnailPlace(i, 0);
    return QRect(at.width, at.height, kThumbnailBox, kThumbnailBox);
}

qreal TThumbnailList::Ratio() const {
    return FHolder->devicePixelRatioF();
}

// ---- the rows near the view ----

TThumbnailList::TRows TThumbnailList::ControlRows() const {
    const int top = FArea->verticalScrollBar()->value();
    const int height = std::max(1, FArea->viewport()->height());
    // The rows in view, and a view's height of rows above and below, so that scrolling finds
    // its thumbnails already there.
    const int inView = height / kThumbnailCell + 1;
    const int first = std::max(0, (top - kThumbnailMargin) / kThumbnailCell);
    const int last = (top + height - kThumbnailMargin) / kThumbnailCell;
    return {std::max(0, first - inView), last + inView};
}

TThumbnailList::TRows TThumbnailList::HeldRows() const {
    const TRows controls = ControlRows();
    // The budget over the most a thumbnail can take (a square one with transparency), split
    // between the rows above and below the controls.
    const qint64 side = static_cast<qint64>(std::ceil(kThumbnailBox * Ratio()));
    const qint64 perRow = side * side * 4 * kThumbnailColumns;
    const int rows = static_cast<int>(
        std::max<qint64>(0, FHeldBudget / perRow - (controls.last - controls.first + 1)) / 2);
    return {std::max(0, controls.first - rows), controls.last + rows};
}

void TThumbnailList::UpdateView() {
    const TRows held = HeldRows();
    // The entries of the rows held before and now: those leaving are let go, those arriving taken.
    const int from = std::min(held.first, FLastHeld.first) * kThumbnailColumns;
    const int to = (std::max(held.last, FLastHeld.last) + 1) * kThumbnailColumns;
    UpdateEntries(std::max(0, from), std::min(Count(), to));
}

void TThumbnailList::UpdateEntries(int from, int to) {
    const TRows controls = ControlRows();
    const TRows held = HeldRows();
    for (int i = from; i < to; ++i) UpdateEntry(i, controls, held);
    FLastHeld = held;
}

void TThumbnailList::UpdateEntry(int i, const TRows& controls, const TRows& held) {
    TEntry& e = FEntries[static_cast<size_t>(i)];
    if (controls.Contains(i)) {
        if (!e.control)
            MakeControl(i);
        else if (e.control->pos() != Place(i).topLeft())
            e.control->move(Place(i).topLeft());
    } else {
        if (e.control) FreeControl(e);
        if (e.wanted) {
            e.wanted->store(false);
            e.wanted.reset();
        }
    }
    if (!held.Contains(i)) DropImage(e);
}

void TThumbnailList::MakeControl(int i) {
    TEntry& e = FEntries[static_cast<size_t>(i)];
    auto* control = new TDDImage(FHolder);
    control->hide();
    control->setGeometry(Place(i));
    control->SetProportional(true);
    control->SetStretch(true);
    control->setToolTip(TipOf(e));
    control->SetFileName(e.path.toStdU16String());
    e.control = control;
    ShowOn(control, e);
    Badge(e);
    MarkSelected(e);
    // A bitmap let go of is made again; a file that could not be read is not tried again here
    // (the folder's watch lists it anew when it changes).
    if (e.made.image.isNull() && e.made.source != TThumbnailSource::Animated &&
        e.made.source != TThumbnailSource::Failed)
        RequestRemake(i);
    DragWithSelection(control);
    connect(control, &TImage::Clicked, this, [this, control] {
        const QString path = QString::fromStdU16String(control->FileName());
        const Qt::KeyboardModifiers modifiers = control->ClickModifiers();
        if (modifiers & Qt::ControlModifier) {
            // Ctrl+click adds to the selection (or takes away), and chooses the picture to
            // compare with the one on show.
            Pick(path, TPick::Toggle);
            emit SecondChosen(path);
        } else {
            Pick(path, modifiers & Qt::ShiftModifier ? TPick::Range : TPick::Alone);
            emit Chosen(path);
        }
    });
    control->show();
}

void TThumbnailList::DragWithSelection(TDDImage* control) const {
    // A selected picture drags the whole selection out; another its own file.
    control->SetDragFileNames([this, control] {
        TStrings names;
        if (IsSelected(QString::fromStdU16String(control->FileName())))
            for (const QString& selected : Selection()) names.push_back(selected.toStdU16String());
        return names;
    });
}

void TThumbnailList::SetPaired(const TPairs& pairs) {
    FPaired = pairs;
    for (const TEntry& e : FEntries)
        if (e.control) Badge(e);
}

TMarks TThumbnailList::Marks(const QString& path) const {
    const int i = IndexOf(path);
    return i < 0 ? TMarks{} : FEntries[static_cast<size_t>(i)].made.marks;
}

QStringList TThumbnailList::KnownKeywords() const {
    QSet<QString> seen;
    for (const TEntry& e : FEntries)
        for (const std::string& k : e.made.keywords) seen.insert(QString::fromStdString(k));
    QStringList out(seen.cbegin(), seen.cend());
    out.sort(Qt::CaseInsensitive);
    return out;
}

void TThumbnailList::NoteCaptions(const QString& path, const TCaptions& captions) {
    const int i = IndexOf(path);
    if (i < 0) return;
    TEntry& e = FEntries[static_cast<size_t>(i)];
    e.made.keywords = captions.keywords;
    if (e.control) e.control->setToolTip(TipOf(e));
}

QString TThumbnailList::TipOf(const TEntry& e) {
    // The file, and the keywords it has under it.
    if (e.made.keywords.empty()) return e.path;
    QStringList keywords;
    for (const std::string& k : e.made.keywords) keywords << QString::fromStdString(k);
    return e.path + '\n' + tr("キーワード: %1").arg(keywords.join(tr("、")));
}

void TThumbnailList::SetMarks(const QString& path, const TMarks& marks, const QDateTime& modified) {
    const int i = IndexOf(path);
    if (i < 0) return;
    TEntry& e = FEntries[static_cast<size_t>(i)];
    e.made.marks = marks;
    e.made.modified = modified;
    if (e.control) Badge(e);
}

void TThumbnailList::SetClipped(const QString& path, float over, float under) {
    const int i = IndexOf(path);
    if (i < 0) return;
    TEntry& e = FEntries[static_cast<size_t>(i)];
    e.made.over = over;
    e.made.under = under;
    if (e.control) Badge(e);
}

namespace {

// A colour label's colour on the thumbnail.
QString LabelColour(const std::string& label) {
    static const std::pair<const char*, const char*> kColours[] = {{"Red", "#e03030"},
                                                                   {"Yellow", "#e8c820"},
                                                                   {"Green", "#30a040"},
                                                                   {"Blue", "#3070e0"},
                                                                   {"Purple", "#9040c0"}};
    for (const auto& [name, colour] : kColours)
        if (label == name) return colour;
    return "#808080";  // another editor's own label
}

}  // namespace

void TThumbnailList::Badge(const TEntry& e) const {
    // The marks: stars (or a reject's cross) on the label's colour, top left.
    auto* marks = e.control->findChild<QLabel*>("MarksBadge", Qt::FindDirectChildrenOnly);
    const TMarks& m = e.made.marks;
    if (!m.rating && !m.label) {
        delete marks;
    } else {
        if (!marks) {
            marks = new QLabel(e.control);
            marks->setObjectName("MarksBadge");
            marks->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        const QString text = QString::fromStdString(m.rating ? StarsText(*m.rating) : std::string());
        marks->setText(text.isEmpty() ? QStringLiteral(" ") : text);
        marks->setStyleSheet(
            QStringLiteral("background: %1; color: %2; font-size: 8pt; padding: 0 2px;")
                .arg(m.label ? LabelColour(*m.label) : QStringLiteral("rgba(0, 0, 0, 160)"),
                     m.rating && *m.rating < 0 ? QStringLiteral("#ff6060") : QStringLiteral("#ffd700")));
        marks->adjustSize();
        marks->move(2, 2);
        marks->show();
    }

    // A file that could not be read says so across its cell.
    if (e.made.source == TThumbnailSource::Failed &&
        !e.control->findChild<QLabel*>("UnreadableBadge", Qt::FindDirectChildrenOnly)) {
        auto* unreadable = new QLabel(tr("読めません"), e.control);
        unreadable->setObjectName("UnreadableBadge");
        unreadable->setAttribute(Qt::WA_TransparentForMouseEvents);
        unreadable->setAlignment(Qt::AlignCenter);
        unreadable->setStyleSheet(
            QStringLiteral("background: rgba(128, 128, 128, 60); color: #c03030; border: 1px dashed #a0a0a0; "
                           "font-size: 8pt;"));
        unreadable->setGeometry(e.control->rect().adjusted(4, 4, -4, -4));
        unreadable->show();
    }

    // Much of it clipped: a mark bottom left, red for blown highlights, blue for black.
    auto* clip = e.control->findChild<QLabel*>("ClippedBadge", Qt::FindDirectChildrenOnly);
    const bool over = e.made.over > kClippedMark, under = e.made.under > kClippedMark;
    if (!over && !under) {
        delete clip;
    } else {
        if (!clip) {
            clip = new QLabel(e.control);
            clip->setObjectName("ClippedBadge");
            clip->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        clip->setText(over && under ? QStringLiteral("▲▼")
                      : over        ? QStringLiteral("▲")
                                    : QStringLiteral("▼"));
        clip->setStyleSheet(QStringLiteral("background: %1; color: white; font-size: 8pt; padding: 0 2px;")
                                .arg(over ? QStringLiteral("rgba(200, 0, 0, 200)")
                                          : QStringLiteral("rgba(0, 70, 220, 200)")));
        clip->adjustSize();
        clip->move(2, e.control->height() - clip->height() - 2);
        clip->show();
    }

    // The pair's badge, bottom right.
    auto* badge = e.control->findChild<QLabel*>("RawBadge", Qt::FindDirectChildrenOnly);
    if (!FPaired.contains(e.path)) {
        delete badge;
        return;
    }
    if (!badge) {
        badge = new QLabel(QStringLiteral("RAW"), e.control);
        badge->setObjectName("RawBadge");
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setStyleSheet(
            QStringLiteral("background: rgba(0, 0, 0, 160); color: white; font-size: 8pt; font-weight: bold; "
                           "padding: 0 2px;"));
        badge->adjustSize();
    }
    // In the corner below on the right, over the picture.
    badge->move(e.control->width() - badge->width() - 2, e.control->height() - badge->height() - 2);
    badge->show();
}

void TThumbnailList::FreeControl(TEntry& e) {
    TDDImage* control = e.control;
    e.control = nullptr;
    if (control->Dragging()) {
        // The drag's source must outlive the drag: it leaves the list now and is deleted after.
        control->hide();
        control->DeleteWhenDragEnds();
    } else {
        delete control;
    }
}

void TThumbnailList::ShowOn(TDDImage* control, const TEntry& e) const {
    // An animation plays scaled to the cell; its first frame is what is held.
    if (e.made.source == TThumbnailSource::Animated) {
        TDecodedPicture animation;
        animation.image = e.made.image;
        animation.animation = e.path;
        animation.colour = e.made.colour;
        control->SetDecoded(animation, QSize(kThumbnailBox, kThumbnailBox) * Ratio());
        if (control->Animated()) return;
    }
    if (e.made.image.isNull()) return;
    control->SetPicture(e.made.image);
    // Held for device pixels, laid out in logical ones.
    control->SetPictureRatio(e.made.held.width() > 0 ? qreal(e.made.image.width()) / e.made.held.width() : 1);
}

void TThumbnailList::DropImage(TEntry& e) {
    if (e.made.image.isNull()) return;
    FHeldBytes -= e.made.image.sizeInBytes();
    e.made.image = QImage();
}

bool TThumbnailList::Held(int i) const {
    return !FEntries[static_cast<size_t>(i)].made.image.isNull();
}

// ---- making a bitmap again ----

void TThumbnailList::RequestRemake(int i) {
    TEntry& e = FEntries[static_cast<size_t>(i)];
    if (e.wanted && e.wanted->load()) return;
    e.wanted = std::make_shared<std::atomic<bool>>(true);
    const QPointer<TThumbnailList> self(this);
    // Ahead of a scan's queued pictures: these are in view now.
    constexpr int kBeforeTheScan = 1;
    FPool->start(
        [self, wanted = e.wanted, maker = FMaker, path = e.path, ratio = Ratio(), generation = FGeneration] {
            LowerWorkerPriority();
            if (!wanted->load()) return;  // scrolled away before its turn
            TThumbnail made = maker(path, ratio);
            if (!wanted->load()) return;
            QMetaObject::invokeMethod(
                qApp,
                [self, path, generation, made] {
                    if (self) self->TakeRemade(path, generation, made);
                },
                Qt::QueuedConnection);
        },
        kBeforeTheScan);
}

void TThumbnailList::TakeRemade(const QString& path, quint64 generation, const TThumbnail& made) {
    const int i = IndexOf(path);
    if (generation != FGeneration || i < 0) return;
    TEntry& e = FEntries[static_cast<size_t>(i)];
    e.wanted.reset();
    // A file changed since it was listed is the folder watch's to take out and list again.
    if (made.image.isNull() || made.modified != e.made.modified || !HeldRows().Contains(i)) return;
    DropImage(e);
    e.made.image = Compact(made.image);
    e.made.held = made.held;
    FHeldBytes += e.made.image.sizeInBytes();
    if (e.control) ShowOn(e.control, e);
}

// ---- changing the list ----

bool TThumbnailList::Append(const QString& path, const TThumbnail& made) {
    return Insert(Count(), path, made);
}

bool TThumbnailList::Insert(int at, const QString& path, const TThumbnail& made) {
    if (made.source == TThumbnailSource::Failed || made.image.isNull()) return false;
    TEntry e;
    e.path = path;
    e.made = made;
    e.made.image = Compact(made.image);
    FHeldBytes += e.made.image.sizeInBytes();
    PutEntry(at, std::move(e));
    return true;
}

void TThumbnailList::InsertUnreadable(int at, const QString& path, const TThumbnail& failed) {
    TEntry e;
    e.path = path;
    e.made = failed;
    e.made.source = TThumbnailSource::Failed;
    e.made.image = QImage();
    PutEntry(at, std::move(e));
}

bool TThumbnailList::IsUnreadable(const QString& path) const {
    const int i = IndexOf(path);
    return i >= 0 && FEntries[static_cast<size_t>(i)].made.source == TThumbnailSource::Failed;
}

void TThumbnailList::PutEntry(int at, TEntry e) {
    const QString path = e.path;
    at = std::clamp(at, 0, Count());
    FEntries.insert(FEntries.begin() + at, std::move(e));
    Resize();
    if (at == Count() - 1) {
        FIndex.insert(path, at);
        // Only the new one has a place to take.
        UpdateEntries(at, at + 1);
    } else {
        Reindex(at);
        UpdateEntries(0, Count());
    }
    // The mark moves only when the new one came before the shown picture, or is it; the picture
    // on show has its place now, and the list goes to it.
    if (!FShown.isEmpty() && at <= IndexOf(FShown)) PlaceMark();
    if (path == FShown) EnsureVisible(at);
    FEmpty->hide();
}

void TThumbnailList::SayWhenEmpty(bool say) {
    FSayEmpty = say;
    FEmpty->setVisible(say && Count() == 0);
    if (!FEmpty->isHidden()) FEmpty->adjustSize();
    Resize();
}

void TThumbnailList::Remove(int i) {
    TEntry& e = FEntries[static_cast<size_t>(i)];
    if (e.control) FreeControl(e);
    if (e.wanted) e.wanted->store(false);
    DropImage(e);
    FIndex.remove(e.path);
    if (FSelected.remove(e.path)) emit SelectionChanged(SelectedCount());
    FEntries.erase(FEntries.begin() + i);
    Reindex(i);
    Resize();
    UpdateEntries(0, Count());
    PlaceMark();
    SayWhenEmpty(FSayEmpty);
}

void TThumbnailList::Clear() {
    for (TEntry& e : FEntries) {
        if (e.control) FreeControl(e);
        if (e.wanted) e.wanted->store(false);
    }
    FEntries.clear();
    FIndex.clear();
    FPaired.clear();
    FSelected.clear();
    FAnchor.clear();
    FHeldBytes = 0;
    ++FGeneration;
    Resize();
    PlaceMark();
    SayWhenEmpty(false);
}

void TThumbnailList::Reindex(int from) {
    for (int i = from; i < Count(); ++i) FIndex.insert(FEntries[static_cast<size_t>(i)].path, i);
}

void TThumbnailList::Resize() {
    // An empty list is as tall as its one line, when it says it is empty.
    int height = ThumbnailListHeight(Count());
    if (!FEmpty->isHidden()) height = std::max(height, FEmpty->geometry().bottom() + 1 + kThumbnailMargin);
    FHolder->resize(FHolder->width(), height);
}

std::vector<TDDImage*> TThumbnailList::Controls() const {
    std::vector<TDDImage*> controls;
    for (const TEntry& e : FEntries)
        if (e.control) controls.push_back(e.control);
    return controls;
}

void TThumbnailList::EnsureVisible(int i) {
    const QRect place = Place(i);
    FArea->ensureVisible(place.center().x(), place.center().y(), 0, place.height() / 2 + kThumbnailMargin);
}

void TThumbnailList::EnsureVisible(const QString& path) {
    if (const int i = IndexOf(path); i >= 0) EnsureVisible(i);
}

void TThumbnailList::SetShown(const QString& path) {
    FShown = path;
    // A picture shown from outside the selection (a key, a drop) is the selection now.
    if (!path.isEmpty() && !FSelected.contains(path)) {
        FSelected.clear();
        FAnchor = path;
        SelectionMoved();
    }
    PlaceMark();
    EnsureVisible(path);
}

// ---- the selection ----

QStringList TThumbnailList::Selection() const {
    QStringList out;
    for (const TEntry& e : FEntries)
        if (FSelected.contains(e.path) || e.path == FShown) out << e.path;
    // A picture shown from elsewhere (a drop) is not listed, and is the selection alone.
    if (out.isEmpty() && !FShown.isEmpty()) out << FShown;
    return out;
}

int TThumbnailList::SelectedCount() const {
    const int selected = static_cast<int>(FSelected.size());
    return !FShown.isEmpty() && !FSelected.contains(FShown) ? selected + 1 : selected;
}

void TThumbnailList::Pick(const QString& path, TPick how) {
    if (IndexOf(path) < 0) return;
    switch (how) {
        case TPick::Alone:
            FSelected = {path};
            FAnchor = path;
            break;
        case TPick::Toggle:
            // The shown picture stays: it is what the actions act on first.
            if (FSelected.contains(path) && path != FShown)
                FSelected.remove(path);
            else
                FSelected.insert(path);
            if (!FShown.isEmpty()) FSelected.insert(FShown);
            FAnchor = path;
            break;
        case TPick::Range: {
            const int from = IndexOf(FAnchor.isEmpty() ? FShown : FAnchor);
            const int to = IndexOf(path);
            const int first = std::min(from < 0 ? to : from, to), last = std::max(from < 0 ? to : from, to);
            FSelected.clear();
            for (int i = first; i <= last; ++i) FSelected.insert(Path(i));
            break;
        }
    }
    SelectionMoved();
}

bool TThumbnailList::Act(TWindowAction action) {
    if (action == TWindowAction::SelectAll) {
        SelectAll();
        return true;
    }
    if (action == TWindowAction::ClearSelection) {
        ClearSelection();
        return true;
    }
    if (action == TWindowAction::SearchList) {
        emit SearchAsked();
        return true;
    }
    return false;
}

void TThumbnailList::SelectAll() {
    for (const TEntry& e : FEntries) FSelected.insert(e.path);
    SelectionMoved();
}

void TThumbnailList::ClearSelection() {
    FSelected.clear();
    if (!FShown.isEmpty()) FSelected.insert(FShown);
    FAnchor = FShown;
    SelectionMoved();
}

void TThumbnailList::SelectionMoved() {
    MarkSelected();
    emit SelectionChanged(SelectedCount());
}

void TThumbnailList::MarkSelected() const {
    for (const TEntry& e : FEntries)
        if (e.control) MarkSelected(e);
}

void TThumbnailList::MarkSelected(const TEntry& e) const {
    // Only a selection of more than the shown picture is drawn: the shown one has its own mark.
    const bool selected = FSelected.contains(e.path) && SelectedCount() > 1;
    auto* frame = e.control->findChild<QFrame*>("SelectedMark", Qt::FindDirectChildrenOnly);
    if (!selected) {
        delete frame;
        return;
    }
    if (!frame) {
        frame = new QFrame(e.control);
        frame->setObjectName("SelectedMark");
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->setStyleSheet(
            QStringLiteral("#SelectedMark { border: 3px solid #2f7fe0; background: "
                           "rgba(47, 127, 224, 40); }"));
    }
    frame->setGeometry(e.control->rect());
    frame->show();
    frame->raise();
}

void TThumbnailList::PlaceMark() {
    const int i = FShown.isEmpty() ? -1 : IndexOf(FShown);
    if (i < 0) {
        FMark->hide();
        return;
    }
    FMark->setGeometry(Place(i).adjusted(-kMarkMargin, -kMarkMargin, kMarkMargin, kMarkMargin));
    FMark->show();
    FMark->lower();
}

void TThumbnailList::SetHeldBudget(qint64 bytes) {
    FHeldBudget = bytes;
    UpdateEntries(0, Count());
}

bool TThumbnailList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == FViewport) UpdateView();
    return QObject::eventFilter(watched, event);
}

}  // namespace tarvelo
