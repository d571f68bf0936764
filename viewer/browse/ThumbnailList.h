// The thumbnail list below the folder tree: every listed picture in list order, each at its cell
// of the grid. A folder of ten thousand pictures costs little: only the thumbnails in view and
// about a screen's height around them are controls (TDDImage, clicked and dragged like any
// picture control), made as they scroll in and freed as they leave; only the bitmaps within a
// byte budget around the view are held, and one that comes back into view is made again on the
// workers (from the shared thumbnail cache, which is fast). The list marks the shown picture's
// thumbnail with a frame and keeps it in view, and says when a thumbnail is clicked.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "viewer/app/WindowActions.h"
#include "viewer/picture/PictureSession.h"
#include "viewer/thumbnails/ThumbnailMaker.h"

class QFrame;
class QLabel;
class QScrollArea;
class QThreadPool;

namespace tarvelo {

class TDDImage;

// What makes a thumbnail's bitmap, on the worker threads (tests give a scripted one).
using TThumbnailMaker = std::function<TThumbnail(const QString& path, qreal ratio)>;

class TThumbnailList : public QObject, public TListedPictures {
    Q_OBJECT

  public:
    // The list shows itself in `area`, whose widget it sizes to the grid; bitmaps that come back
    // into view are made by `maker` on `pool`.
    TThumbnailList(QScrollArea* area, QThreadPool* pool, TThumbnailMaker maker, QObject* parent = nullptr);
    ~TThumbnailList() override;

    int Count() const override { return static_cast<int>(FEntries.size()); }
    QString Path(int i) const override { return FEntries[static_cast<size_t>(i)].path; }
    // The file's modification time when its thumbnail was made.
    QDateTime Modified(int i) const { return FEntries[static_cast<size_t>(i)].made.modified; }
    // -1 when the file is not listed.
    int IndexOf(const QString& path) const override { return FIndex.value(path, -1); }
    // Where thumbnail i is, in the coordinates of the whole list.
    QRect Place(int i) const;

    // Adds a made thumbnail at the end of the list, or at `at` (those after it move on by one).
    // False, and nothing added, when the thumbnail failed.
    bool Append(const QString& path, const TThumbnail& made);
    bool Insert(int at, const QString& path, const TThumbnail& made);
    // A file that could not be made into a thumbnail, listed all the same (the list's menu asked
    // for them) so that it can be selected, trashed or moved: its cell carries a label named
    // "UnreadableBadge" and no bitmap.
    void InsertUnreadable(int at, const QString& path, const TThumbnail& failed);
    bool IsUnreadable(const QString& path) const;
    void Remove(int i);
    void Clear();

    // The thumbnails that are controls now (those in view and near it), in list order.
    std::vector<TDDImage*> Controls() const;
    // Thumbnail i's control, or null while it is out of view.
    TDDImage* Control(int i) const { return FEntries[static_cast<size_t>(i)].control; }
    // Whether thumbnail i's bitmap is held now.
    bool Held(int i) const;
    // What the held bitmaps take.
    qint64 HeldBytes() const { return FHeldBytes; }
    // Device pixels per pixel of the list: thumbnails are made for them.
    qreal Ratio() const;
    // Scrolls the list so that thumbnail i is in view, with the margin of the grid.
    void EnsureVisible(int i);
    // The same for a file's thumbnail, when it is listed.
    void EnsureVisible(const QString& path);

    // The picture on show (empty: none): its thumbnail is marked and brought into view, now or
    // once it is listed.
    void SetShown(const QString& path);
    // The frame that marks it (hidden while it is not listed).
    QFrame* ShownMark() const { return FMark; }

    // The selection: the pictures every action on "the shown picture" takes, in list order. The
    // shown picture is always part of it; showing a picture outside it makes it that one alone.
    // A click selects one (and shows it), Ctrl+click adds or takes away one, Shift+click the range
    // from the last one clicked (and shows it); a selected thumbnail carries a frame (a child
    // named "SelectedMark").
    QStringList Selection() const override;
    int SelectedCount() const;
    bool IsSelected(const QString& path) const { return FSelected.contains(path) || path == FShown; }
    // How a click chose: alone, with Ctrl, with Shift.
    enum class TPick { Alone, Toggle, Range };
    void Pick(const QString& path, TPick how);
    void SelectAll();
    // Back to the shown picture alone.
    void ClearSelection();
    // A picture control (a thumbnail, the pane's picture) that drags the whole selection out
    // while its file is selected, and its own file otherwise. The list outlives it.
    void DragWithSelection(TDDImage* control) const;
    // The selection's keys (Ctrl+A, Esc); false for any other action.
    bool Act(TWindowAction action);

    // Whether the list, listed whole and without a picture, says so in one quiet line (a label
    // named "EmptyListLine"): on once a listing has ended, off when the next one begins.
    void SayWhenEmpty(bool say);

    // The JPEG or HEIF files listed for a RAW+JPEG pair, each with its RAW twins: their
    // thumbnails carry a small "RAW" badge (a label named "RawBadge").
    using TPairs = QHash<QString, QStringList>;
    void SetPaired(const TPairs& pairs);
    const TPairs& Paired() const { return FPaired; }
    bool IsPaired(const QString& path) const { return FPaired.contains(path); }
    // The RAW files listed with a picture as one photograph (none when it is no pair's).
    QStringList RawTwins(const QString& path) const override { return FPaired.value(path); }

    // A listed picture's marks (none when it is not listed), and new marks written by the window
    // itself with the file's time after the write (so that the folder's watch does not take it
    // for another file). Shown on its thumbnail: the stars or a reject's cross, and the label's
    // colour (a label named "MarksBadge").
    TMarks Marks(const QString& path) const override;
    QStringList KnownKeywords() const override;
    // A picture's captions as written since its thumbnail was read: its keywords, for the
    // completion, the keyword filter's menu and the tooltip.
    void NoteCaptions(const QString& path, const TCaptions& captions);
    void SetMarks(const QString& path, const TMarks& marks, const QDateTime& modified);
    // A picture's clipped shares as known better than by its thumbnail (a RAW file's sensor
    // values): its mark follows.
    void SetClipped(const QString& path, float over, float under);

    // The bytes of bitmap held around the view; 64 MiB unless set (tests set less).
    void SetHeldBudget(qint64 bytes);
    void SetMaker(TThumbnailMaker maker) { FMaker = std::move(maker); }

  signals:
    // A thumbnail was clicked: its picture is to be shown.
    void Chosen(const QString& path);
    // A thumbnail was clicked with Ctrl: its picture is to be compared with the one on show.
    void SecondChosen(const QString& path);
    // The selection changed (its size given).
    void SelectionChanged(int count);
    // The search of the list was asked for (its key).
    void SearchAsked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct TEntry {
        QString path;
        TThumbnail made;  // its image is dropped out of the held band
        TDDImage* control = nullptr;
        // Set while the bitmap is being made again; cleared to drop the request.
        std::shared_ptr<std::atomic<bool>> wanted;
    };
    // Rows [first, last] of the grid.
    struct TRows {
        int first = 0;
        int last = -1;
        bool Contains(int i) const { return i / kThumbnailColumns >= first && i / kThumbnailColumns <= last; }
    };
    TRows ControlRows() const;
    TRows HeldRows() const;
    // Makes and frees controls, keeps and drops bitmaps, for the view as it is now; entries
    // [from, to) are looked at (all of them after the list has changed).
    void UpdateView();
    void UpdateEntries(int from, int to);
    void UpdateEntry(int i, const TRows& controls, const TRows& held);
    void MakeControl(int i);
    void FreeControl(TEntry& e);
    void ShowOn(TDDImage* control, const TEntry& e) const;
    static QString TipOf(const TEntry& e);
    void DropImage(TEntry& e);
    void RequestRemake(int i);
    void TakeRemade(const QString& path, quint64 generation, const TThumbnail& made);
    void Resize();
    void Reindex(int from);
    void PutEntry(int at, TEntry e);
    void PlaceMark();
    // Puts the pair's badge on an entry's control, or takes it off.
    void Badge(const TEntry& e) const;
    // Shows or hides the selection's frame on each control.
    void MarkSelected() const;
    void MarkSelected(const TEntry& e) const;
    void SelectionMoved();

    QScrollArea* FArea;
    QPointer<QWidget> FViewport;
    QWidget* FHolder;
    QThreadPool* FPool;
    TThumbnailMaker FMaker;
    std::vector<TEntry> FEntries;
    QHash<QString, int> FIndex;
    TPairs FPaired;
    qint64 FHeldBytes = 0;
    static constexpr qint64 kHeldBudget = qint64{64} << 20;
    // The share (in percent) of a thumbnail's pixels over or under beyond which it is marked
    // ("ClippedBadge": ▲ blown highlights, ▼ black).
    static constexpr float kClippedMark = 2.0f;
    qint64 FHeldBudget = kHeldBudget;
    // The rows looked at by the last update: entries leaving them are let go.
    TRows FLastHeld;
    quint64 FGeneration = 0;  // a new listing ignores the remakes of the former one
    QFrame* FMark;
    QLabel* FEmpty;
    bool FSayEmpty = false;
    QString FShown;
    QSet<QString> FSelected;  // besides the shown picture
    QString FAnchor;          // where a Shift+click's range starts
};

}  // namespace tarvelo
