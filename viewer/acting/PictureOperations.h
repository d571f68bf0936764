// What a person does to the pictures they go through: turn them without loss, move them to the
// desktop's trash or delete them for good, rename them, copy or move them to another folder, set
// one of their EXIF properties. Every step but a deletion for good can be undone, one after
// another. Every change of a file goes through the engine's writer, a rename or a whole copy, so a
// file is either changed whole or left as it was; a failure gives the reason, for the window's
// status line. The desktop's shared thumbnail cache follows: entries of turned, edited or deleted
// files are removed, those of renamed or moved files moved. A photograph of several files (a RAW
// file and its JPEG twin, their XMP sidecars) is trashed, deleted, renamed, copied or moved whole:
// its other files (`companions`) follow the one shown, all or none, and one undo brings them back
// together. Each operation on files is recorded as it goes (rtl/Journal.h), so that one cut short
// by a kill is taken back or finished at the next start, and one that fails on the way is taken
// back here the same way. No widget.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/JpegTransform.h"
#include "summary/Marks.h"
#include "viewer/thumbnails/ThumbnailMaker.h"

namespace tarvelo {

struct TOperationResult {
    bool done = false;
    QString message;  // why not, or what was done instead (a turn said by the tag)
    QString path;     // the file concerned afterwards (the one brought back, the new name)
    QString note;     // said after what was done: what a done step could not keep (an owner)
};

class TJournal;

class TPictureOperations {
    Q_DECLARE_TR_FUNCTIONS(tarvelo::TPictureOperations)

  public:
    // `cache` is the desktop's shared cache, whose entries follow the files (may be null).
    explicit TPictureOperations(const TThumbnailCache* cache = nullptr) : FCache(cache) {}

    // A quarter turn of the picture as it is shown, clockwise or not.
    TOperationResult Turn(const QString& path, bool clockwise);
    // Into the freedesktop trash, as file managers move files there.
    TOperationResult Trash(const QString& path, const QStringList& companions = {});
    // Deleted for good: no undo.
    TOperationResult Delete(const QString& path, const QStringList& companions = {});
    // A new name in the same folder: not empty, no "/", not the name of a file there; one typed
    // without an extension keeps the file's. Companions take the new base name, keeping what
    // follows the old one (CompanionRenamed).
    TOperationResult Rename(const QString& path, const QString& newName, const QStringList& companions = {});
    // Into another folder under the same name. A file of that name there is refused (its name in
    // `message`, `path` the file in the way) unless `replace` is given: then it goes to the trash
    // once the new file is whole beside it, and comes back when the step is undone. To another
    // volume, a move is a whole copy (its bytes checked, its mode, owner, times and extended
    // attributes carried) and the original's removal once every file of the photograph is there.
    TOperationResult Copy(const QString& path, const QString& folder, bool replace = false,
                          const QStringList& companions = {});
    // One EXIF property set (by the engine's name, as tarvelo-exif --set takes it) and the block
    // written back, the thumbnail made again; a value that is not valid is refused with the reason.
    TOperationResult SetExif(const QString& path, const QString& property, const QString& value);
    TOperationResult Move(const QString& path, const QString& folder, bool replace = false,
                          const QStringList& companions = {});
    // A rating or colour label set, written at once (a JPEG's XMP packet, another format's
    // sidecar; `companions` are the RAW twins the same marks go to), in two halves so that the
    // files are written off the window's thread: the writes, all or none (a failure puts back what
    // was written and gives the reason), touching nothing of the operations; then, on the
    // window's thread, the writes taken into the undo.
    struct TMarksWritten {
        TOperationResult result;
        std::vector<std::pair<QString, std::shared_ptr<TMarksBefore>>> befores;
    };
    static TMarksWritten WriteMarksTogether(const QString& path, const TMarksEdit& edit,
                                            const QStringList& companions);
    void NoteMarks(const TMarksWritten& written);
    // A selection's marks, one photograph each: one undo puts them all back.
    void NoteMarks(const std::vector<TMarksWritten>& written);

    // The steps done between the two, on several photographs (a selection), are one: one undo
    // takes them all back. Nested pairs count once.
    void BeginStep();
    void EndStep();

    // Undoing a rating or label in three halves, so that a selection's files are put back off
    // the window's thread: the last step's files taken out of the undo (on the window's
    // thread), put back (anywhere: recorded first, then each file, the last first, stopping at
    // the first that cannot be), and the files not put back returned to the undo.
    struct TMarksUndo {
        std::vector<std::pair<QString, std::shared_ptr<TMarksBefore>>> files;  // in the order written
        int group = 0;
    };
    TMarksUndo TakeMarksUndo();
    // Puts the files back; `left` is how many of the first were not (0: all were). The result's
    // path is the last file put back.
    static TOperationResult PutMarksBack(const TMarksUndo& undo, size_t& left);
    void ReturnMarksUndo(const TMarksUndo& undo, size_t left);

    bool CanUndo() const { return !FDone.empty(); }
    // What Undo would undo, for the status line: "the rating of DSC_0003.JPG", "the trash of
    // DSC_0003.JPG and 4 more"; empty when nothing is left.
    QString LastDescribed() const;
    // Whether the step Undo would undo is a rating or label.
    bool LastIsMarks() const { return !FDone.empty() && FDone.back().kind == TStep::TKind::Marks; }
    // Undoes the last step not undone yet: a turn by the opposite turn, a file in the trash
    // brought back to its place (unless a file now stands there), a rename named back, a copy
    // removed, a move moved back (a file it replaced brought back from the trash), an EXIF edit
    // by the file's bytes from before it; a photograph's files together.
    TOperationResult Undo();

  private:
    struct TStep {
        enum class TKind { Turn, Trash, Rename, Copy, Move, Exif, Marks } kind;
        QString path;   // the file as the step left it
        QString other;  // the trashed file's place in the trash; the name before a rename or move
        bool clockwise = false;
        QString replaced;                       // a file a copy or move replaced: its place in the trash
        QByteArray before{};                    // the file as it was before an EXIF edit
        int group = 0;                          // steps of one photograph's files share a number (0: alone)
        std::shared_ptr<TMarksBefore> marks{};  // what a rating or label replaced
    };
    // Does `each` to the file and then to its companions; when one of them fails, what was done
    // is undone and the failure is the answer. The steps made are one group.
    TOperationResult Together(const QString& path, const QStringList& companions,
                              const std::function<TOperationResult(const QString&)>& each);
    // Undoes one step; the caller removes it from FDone once the whole undo holds.
    TOperationResult UndoStep(const TStep& step, QStringList& replacedBack);
    TOperationResult TrashFile(const QString& path);
    // A file to `to` (not there): renamed on the same volume, else copied whole, the original
    // removed when the journal commits. `beforePlacing` runs once the file is whole beside `to`.
    bool MoveFileWhole(const QString& from, const QString& to, QString& reason,
                       const std::function<bool()>& beforePlacing = {});
    TJournal& Journal();
    // Whether the file may be replaced by a new one: refused (and why) when it has other names.
    static bool MayReplace(const QString& path, TOperationResult& r);
    TOperationResult CopyOrMove(const QString& path, const QString& folder, bool replace, bool move);
    TOperationResult RenameFile(const QString& path, const QString& newName);
    // A file out of the trash back to `to`; false when a file stands there or it cannot be.
    bool BringBack(const QString& trashed, const QString& to);
    TOperationResult TurnFile(const QString& path, bool clockwise);
    void ForgetThumbnails(const QString& path) const;
    void MoveThumbnails(const QString& from, const QString& to) const;

    const TThumbnailCache* FCache;
    std::vector<TStep> FDone;
    int FGroups = 0;
    int FStepDepth = 0;
    size_t FStepStart = 0;         // where the steps of the step under way begin in FDone
    TJournal* FJournal = nullptr;  // the record of the operation under way
};

}  // namespace tarvelo
