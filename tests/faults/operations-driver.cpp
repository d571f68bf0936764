// The window's operations on files without the window, one per run, for the fault scripts: each
// run starts as the window does (what an earlier run left half done is put right, and the stale
// temporary files of the folders named are removed), then does one operation.
//   operations-driver recover FOLDER...
//   operations-driver trash|delete|rate-3|turn|set-artist FILE [COMPANION...]
//   operations-driver rename NEWNAME FILE [COMPANION...]
//   operations-driver copy|move|move-replace|copy-replace FOLDER FILE [COMPANION...]
//   operations-driver trash-undo FILE [COMPANION...]          (trashed, then brought back)
//   operations-driver rate-undo FILE [COMPANION...]           (rated 3, then put back)
//   operations-driver move-undo FOLDER FILE [COMPANION...]    (moved, then moved back)
// Prints "done" or the reason; exit status 0 when done, 1 when not, 2 for a usage error.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "rtl/FileSystem.h"
#include "summary/Marks.h"
#include "viewer/acting/PictureOperations.h"

using namespace tarvelo;

namespace {

int Said(const TOperationResult& r) {
    if (r.done) {
        std::printf("done%s\n", r.note.isEmpty() ? "" : qPrintable(" " + r.note));
        return 0;
    }
    std::printf("not done: %s\n", qPrintable(r.message));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) return 2;
    const QString op = args.takeFirst();
    const TRecovered recovered = RecoverInterruptedWork();
    for (const std::string& file : recovered.files) std::printf("put right: %s\n", file.c_str());
    for (const std::string& file : recovered.failed) std::printf("not put right: %s\n", file.c_str());
    if (op == "recover") {
        for (const QString& folder : args) RemoveStaleTemporaries(QFile::encodeName(folder).toStdString());
        return recovered.failed.empty() ? 0 : 1;
    }
    TPictureOperations ops;
    QString folder, name;
    if (op == "rename") {
        if (args.isEmpty()) return 2;
        name = args.takeFirst();
    } else if (op == "copy" || op == "move" || op == "move-replace" || op == "copy-replace" ||
               op == "move-undo") {
        if (args.isEmpty()) return 2;
        folder = args.takeFirst();
    }
    if (args.isEmpty()) return 2;
    const QString file = args.takeFirst();
    const QStringList companions = args;
    if (op == "trash") return Said(ops.Trash(file, companions));
    if (op == "delete") return Said(ops.Delete(file, companions));
    if (op == "rename") return Said(ops.Rename(file, name, companions));
    if (op == "copy" || op == "copy-replace")
        return Said(ops.Copy(file, folder, op == "copy-replace", companions));
    if (op == "move" || op == "move-replace")
        return Said(ops.Move(file, folder, op == "move-replace", companions));
    if (op == "turn") return Said(ops.Turn(file, true));
    if (op == "set-artist") return Said(ops.SetExif(file, "Artist", "Fault Check"));
    if (op == "rate-3" || op == "rate-undo") {
        TMarksEdit edit;
        edit.setRating = true;
        edit.rating = 3;
        // As the window does: written (on its worker), then taken into the undo.
        const TPictureOperations::TMarksWritten written =
            TPictureOperations::WriteMarksTogether(file, edit, companions);
        ops.NoteMarks(written);
        const TOperationResult& r = written.result;
        if (op == "rate-3" || !r.done) return Said(r);
        return Said(ops.Undo());
    }
    if (op == "trash-undo" || op == "move-undo") {
        const TOperationResult r =
            op == "trash-undo" ? ops.Trash(file, companions) : ops.Move(file, folder, false, companions);
        if (!r.done) return Said(r);
        return Said(ops.Undo());
    }
    return 2;
}
