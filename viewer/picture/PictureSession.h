// The picture session: which picture is on show, which one is on its way, and how a picture gets
// there. Its verbs are what a person asks (show this file, the next or previous one, the first or
// last, the slideshow's next, this file again, another one instead of the one that went); every
// picture comes through the preparer, decoded on a worker at the pane's size with its EXIF rows,
// and is announced once it is ready: at once when it was prepared ahead, otherwise when its
// decoding ends, the latest asked for winning. Nothing here waits for a worker. The panes, the
// list's mark, the caption and the folder's watch listen to its signals. No widget.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>

#include "viewer/picture/PicturePreparer.h"

namespace tarvelo {

// The pictures the session moves through, in list order.
class TListedPictures {
  public:
    virtual ~TListedPictures() = default;
    virtual int Count() const = 0;
    virtual QString Path(int i) const = 0;
    // -1 when the file is not listed.
    virtual int IndexOf(const QString& path) const = 0;
    // What the list knows of a listed picture, so that acting on it reads no file again: its
    // marks, and the RAW files listed with it as one photograph.
    virtual TMarks Marks(const QString&) const { return {}; }
    virtual QStringList RawTwins(const QString&) const { return {}; }
    // The pictures selected, in list order (the shown one among them); none but the shown one
    // unless the list says otherwise.
    virtual QStringList Selection() const { return {}; }
    // The keywords of the listed pictures, as their thumbnails were read, each once, sorted.
    virtual QStringList KnownKeywords() const { return {}; }
};

class TPictureSession : public QObject {
    Q_OBJECT

  public:
    // Made before the window's parts, so that the picture the program starts with is decoded
    // while they are: the list and the pane's box are given once they are there.
    explicit TPictureSession(QObject* parent = nullptr);
    // What the session moves through (it outlives the session); none: an empty list.
    void SetList(const TListedPictures* list) { FList = list; }
    // The device pixels a picture is shown fitted in now (none when zoomed: the picture is then
    // decoded whole); none until given.
    void SetFitBox(std::function<QSize()> fitBox) { FFitBox = std::move(fitBox); }

    TPicturePreparer& Preparer() const { return *FPreparer; }

    // The picture on show (empty: none) and its file's time when it was read.
    QString Shown() const { return FShown; }
    QDateTime ShownModified() const { return FShownModified; }
    // What was read with the picture on show: its rows, colours and marks.
    const TPictureFacts& ShownFacts() const { return FShownFacts; }
    // The picture asked for and still being decoded (empty when none is).
    QString Awaited() const { return FAwaited; }
    // The picture last asked for: the awaited one, else the one on show.
    QString Current() const { return FAwaited.isEmpty() ? FShown : FAwaited; }
    // The way the person moves through the list: +1 or -1.
    int Direction() const { return FDirection; }

    // Shows a file: at once when it was prepared for the pane, otherwise once it is decoded. A
    // file on show and unchanged, not a picture or not there changes nothing (and ends the wait
    // for another). A file that cannot be decoded is shown as a null picture when it is listed,
    // and changes nothing otherwise.
    void Show(const QString& path);
    // The listed picture `step` places from the one last asked for (within the list), or the
    // first or last; the direction of travel follows.
    void Step(int step);
    void ShowEnd(bool last);
    // The slideshow's next: in list order, the first after the last.
    void StepLooping();
    // The file read and shown again though it is on show (it was written, or is back).
    void ShowAgain(const QString& path);
    // The shown picture went (deleted, moved away): `instead` is shown, or nothing when empty.
    void ShowInstead(const QString& instead);
    // What shows when `shown` leaves the list: the next listed picture, else the one before.
    QString Neighbour(const QString& shown) const;
    // The display's colours changed: what is prepared is let go of, and the picture on show is
    // made again (unless another one is on its way).
    void RemakeForDisplay();
    // The picture the program starts with, begun before the window is shown, for `fit`.
    void BeginFirst(const QString& path, QSize fit);
    // The picture on show is a RAW file's preview (or half-size development) and a view needs
    // more: `path`, if still on show, is decoded or developed on a worker as `need` says and shown
    // again when that is ready, in place of what is on show.
    void Develop(const QString& path, TRawNeed need);
    // The file on show was written by the window itself without a change to its pixels (its
    // marks): its time now is taken for the one shown, so that it is not read again.
    void NoteRewritten(const QString& path);
    // Asks for the shown picture's neighbours to be prepared, at the pane's size now.
    void PrepareNeighbours();
    // A picture was listed (the folder is being read): the neighbours are prepared again when it
    // is one of them.
    void Listed(const QString& path);
    // Lets go of everything prepared (another folder).
    void Clear();

  signals:
    // A picture is on show: the pane, the EXIF rows, the list's mark and the caption follow.
    void PictureShown(const QString& path, const TPreparedPicture& picture);
    // Nothing is on show any more.
    void NothingShown();
    // A listed picture was moved to by a step (shown or awaited): the list brings it into view.
    void ListedAsked(const QString& path);
    // The picture asked for is on show, or could not be: nothing is awaited any more.
    void Settled();
    // The RAW file on show is being developed (on), or is no longer (its pixels shown, or
    // another picture asked for).
    void Developing(bool on);

  private:
    void Ended(const QString& path);
    void Put(TPreparedPicture prepared);
    void PutReadOrNot(TPreparedPicture prepared);
    void ShowListed(int i);
    int Count() const { return FList ? FList->Count() : 0; }
    int IndexOf(const QString& path) const { return FList ? FList->IndexOf(path) : -1; }

    const TListedPictures* FList = nullptr;
    std::function<QSize()> FFitBox = [] { return QSize(); };
    TPicturePreparer* FPreparer;
    QString FShown;
    QDateTime FShownModified;
    TPictureFacts FShownFacts;  // what was read with the picture on show
    QString FAwaited;
    QString FDeveloping;  // the RAW file being developed for the one on show
    int FTries = 0;       // decodings of the awaited picture that did not serve the pane
    int FDirection = 1;
};

}  // namespace tarvelo
