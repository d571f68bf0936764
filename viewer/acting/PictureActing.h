// Acting on the shown picture from the window: a turn, the trash or a deletion for good, a rename,
// a copy or a move to another folder, an EXIF row edited in place, and undo of each; what came of
// it is said on the status line at the bottom of the window (a failure never in a dialog). The
// prompts are dialogs unless tests give others. The operations themselves are
// TPictureOperations'; the picture session says which picture is shown, and shows what follows.
#pragma once

#include <QHash>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "viewer/acting/CaptionPanel.h"
#include "viewer/acting/PictureOperations.h"
#include "viewer/app/Settings.h"
#include "viewer/app/WindowActions.h"
#include "viewer/picture/PictureSession.h"
#include "viewer/thumbnails/ThumbnailMaker.h"

class QWidget;

namespace tarvelo {

class TPictureActing : public QObject {
    Q_OBJECT

  public:
    // How long the status line says what came of acting on a picture.
    static constexpr int kStatusMs = 10000;

    // The status line is placed in `window`, whose dialogs the prompts are.
    TPictureActing(QWidget* window, TSettings& settings, bool writeSharedCache, TPictureSession& session);

    // The status line, for the window to place at its bottom (a fixed line), and its text (empty
    // once a message has had its time).
    QLabel* StatusLine() const { return FStatus; }
    QString StatusText() const;

    // Whether an action of the keys acts on the shown picture, and acting on it: false for any
    // other action.
    static bool ActsOn(TWindowAction action);
    bool Act(TWindowAction action);

    void Turn(bool clockwise);
    void Delete(bool forGood);
    void Rename();
    void CopyOrMove(bool move);
    void EditExifRow(const QString& property, const QString& value);
    void Undo();
    ~TPictureActing() override;
    // Whether ratings or labels are still being written (on their worker).
    bool MarksPending() const { return FPendingMarks > 0; }
    // A line on the status line, cleared after a while.
    void Say(const QString& text);
    // Sets the shown picture's rating or colour label (and its RAW twin's).
    void Mark(const TMarksEdit& edit);
    // The caption panel (Ctrl+K), and writing captions to pictures (each with its RAW twin), one
    // step that one undo takes back.
    TCaptionPanel* CaptionPanel() const { return FCaptions; }
    void Caption(const QStringList& pictures, const TCaptionsEdit& edit);
    // The marks an action sets; none for any other action.
    static std::optional<TMarksEdit> MarksEditOf(TWindowAction action);

    // What asks for a new name (empty or null: cancelled) and what confirms a deletion for good;
    // what asks for the folder to copy or move to (the recent ones first; empty: cancelled), and
    // what confirms replacing a file of the same name there.
    void SetAskName(std::function<QString(const QString& name)> ask) { FAskName = std::move(ask); }
    void SetConfirmDelete(std::function<bool(const QString& name)> confirm) {
        FConfirmDelete = std::move(confirm);
    }
    // The folder's question names the action and the file (`title`), offers the recent folders
    // and starts at `start` (the last folder used, else the picture's own); `action` is its
    // button's text.
    struct TFolderAsk {
        QString title;
        QStringList recent;
        QString start;
        QString action;
    };
    void SetAskFolder(std::function<QString(const TFolderAsk&)> ask) { FAskFolder = std::move(ask); }
    void SetConfirmReplace(std::function<bool(const QString& file)> confirm) {
        FConfirmReplace = std::move(confirm);
    }

    // The files that go with a picture as one photograph: its RAW twin (unless RAW files are
    // listed apart) and the XMP sidecars beside them.
    // `folders` keeps the folders read, for a step on many pictures.
    using TCompanionsCache = QHash<QString, QStringList>;
    QStringList Companions(const QString& path, TCompanionsCache* folders = nullptr) const;

    // The list: what it knows of a listed picture (its marks, the RAW files paired with it: a mark
    // is written to those twins and the marks it leaves are told from the edit, without reading
    // the files again), and its selection, which every action takes.
    void SetListed(const TListedPictures* list);

  signals:
    // An EXIF edit was refused: the rows are to show what the file has.
    void EditRefused(const QString& path);
    // The marks of the shown picture `path` were written or put back (its pixels are as they
    // were): `marks` as the file has them now.
    void MarksWritten(const QString& path, const TMarks& marks);
    // The captions of `path` were written or put back: `captions` as the file has them now.
    void CaptionsWritten(const QString& path, const TCaptions& captions);

  private:
    // Writes the edit to the pictures, each with its RAW twins; `done` is said once written.
    void Mark(const TMarksEdit& edit, const QStringList& chosen, const QString& done);
    void Report(const TOperationResult& result, const QString& done);
    // Ends what a killed run left half done, and says so.
    void PutRightWhatWasInterrupted();
    // The photograph's name for a message: the file's, and how many more go with it.
    static QString Described(const QString& path, const QStringList& companions);
    // The pictures an action takes: the selection, the shown one among them; each one's
    // companions (each folder read once); the step's name for a message.
    QStringList Chosen() const;
    std::vector<QStringList> CompanionsOf(const QStringList& chosen) const;
    QString Described(const QStringList& chosen, const std::vector<QStringList>& companions) const;
    // "12 pictures: " before what was done to more than one.
    static QString Counted(int count);
    // One result for a step on several pictures.
    static TOperationResult Summed(const std::vector<TOperationResult>& results);
    // What is shown once `leaving` has left the list.
    QString NeighbourOutside(const QStringList& leaving) const;

    TSettings& FSettings;
    const TListedPictures* FList = nullptr;
    TPictureSession& FSession;
    TThumbnailCache FSharedCache;
    TPictureOperations FOperations;
    QLabel* FStatus;
    QTimer* FStatusClear;
    // Ratings and labels are written on a worker of their own, one at a time in the order given,
    // so that a key press never waits for a file to reach the disk; an undo asked meanwhile waits
    // for them.
    QThreadPool* FMarksPool;
    TCaptionPanel* FCaptions;
    int FPendingMarks = 0;
    bool FUndoAfterMarks = false;
    std::function<QString(const QString&)> FAskName;
    std::function<bool(const QString&)> FConfirmDelete;
    std::function<QString(const TFolderAsk&)> FAskFolder;
    std::function<bool(const QString&)> FConfirmReplace;
};

}  // namespace tarvelo
