#include "viewer/acting/PictureOperations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstring>

#include "exif/ExifError.h"
#include "exif/ExifInfo.h"
#include "exif/LosslessTurn.h"
#include "loader/PictureLoader.h"
#include "rtl/FileSystem.h"
#include "rtl/Journal.h"
#include "rtl/Stream.h"
#include "summary/PictureFile.h"
#include "summary/SetProperty.h"
#include "viewer/acting/Trash.h"
#include "viewer/logic/ViewerLogic.h"

namespace tarvelo {

namespace {

// The owner and group of a file, to be compared after a write that made a new file in its place.
std::pair<uid_t, gid_t> OwnerOf(const QString& path) {
    struct stat st {};
    if (::stat(NativeFileName(path).c_str(), &st) != 0) return {0, 0};
    return {st.st_uid, st.st_gid};
}

// The record an operation keeps while it runs, set as the operations' own for its length.
class TJournalScope {
  public:
    // Points the operations' FJournal at this record, so that functions deep in the operation
    // reach it through Journal() without having it passed down.
    explicit TJournalScope(TJournal*& slot) : FSlot(slot) { FSlot = &FJournal; }
    // Runs on early returns too, so FJournal never points at a record that is gone. It sets null
    // and not the former value, so scopes must follow one another and not nest; Undo closes its
    // first before opening the second.
    ~TJournalScope() { FSlot = nullptr; }
    TJournal& operator*() { return FJournal; }

  private:
    TJournal FJournal;
    TJournal*& FSlot;
};

}  // namespace

TJournal& TPictureOperations::Journal() {
    // Every step that moves a file runs within an operation's record (Together, Delete, Undo).
    Q_ASSERT(FJournal);
    return *FJournal;
}

bool TPictureOperations::MayReplace(const QString& path, TOperationResult& r) {
    if (MayReplaceFile(NativeFileName(path))) return true;
    // A new file takes the name's place: the other names would keep the old content.
    r.message = tr("このファイルには別の名前（ハードリンク）があるため書き換えません");
    return false;
}

TOperationResult TPictureOperations::SetExif(const QString& path, const QString& property,
                                             const QString& value) {
    TOperationResult r;
    r.path = path;
    const std::string name = NativeFileName(path);
    if (!MayReplace(path, r)) return r;
    QByteArray before;
    const auto owner = OwnerOf(path);
    try {
        if (PictureKindByContent(name) != TPictureKind::Jpeg) {
            r.message = tr("JPEG の画像だけに書き込めます");
            return r;
        }
        // On what the file holds when it is written: another program's write meanwhile is read
        // again and the property set on it.
        WriteOnLatest(name, [&] {
            TNamedFile file;
            if (!file.OpenToRead(path)) throw std::runtime_error("cannot be read");
            before = file.readAll();
            TExifInfo info;
            // A picture without an EXIF block gets a new one.
            info.SetOnError([](TExifInfo&, int32_t code, bool& allow) {
                if (code == EXIF_ERR_NOT_EXIF) allow = false;
            });
            info.SetImageFileName(name);
            info.SetOnError(nullptr);
            SetProperty(info, property.toStdString(), value.toStdString());
            info.WriteExif(name, info.ThmEntrys().Count() > 0);
        });
    } catch (const std::exception& e) {
        r.message = tr("書き込めません: ") + QString::fromUtf8(e.what());
        return r;
    }
    r.done = true;
    if (OwnerOf(path) != owner) r.note = tr("（ファイルの所有者は保てませんでした）");
    ForgetThumbnails(path);
    FDone.push_back({TStep::TKind::Exif, path, {}, false, {}, before});
    return r;
}

TOperationResult TPictureOperations::TurnFile(const QString& path, bool clockwise) {
    TOperationResult r;
    r.path = path;
    const std::string name = NativeFileName(path);
    if (!MayReplace(path, r)) return r;
    const auto owner = OwnerOf(path);
    try {
        if (PictureKindByContent(name) != TPictureKind::Jpeg) {
            // Other kinds would be encoded again, with loss for HEIC and WebP: not done here.
            r.message = tr("JPEG の画像だけが回転できます");
            return r;
        }
        const TTurnOutcome outcome = WriteOnLatest(name, [&] {
            return TurnJpegFile(name, clockwise ? TJpegTransform::Rotate90 : TJpegTransform::Rotate270);
        });
        r.done = outcome == TTurnOutcome::Turned || outcome == TTurnOutcome::Tagged;
        if (outcome == TTurnOutcome::Tagged)
            r.message = tr("画素を欠かさずには回転できないため、向きのタグで回転しました");
    } catch (const std::exception& e) {
        r.message = tr("回転できません: ") + QString::fromUtf8(e.what());
    }
    if (r.done && OwnerOf(path) != owner) r.note = tr("（ファイルの所有者は保てませんでした）");
    if (r.done) ForgetThumbnails(path);
    return r;
}

TOperationResult TPictureOperations::Turn(const QString& path, bool clockwise) {
    TOperationResult r = TurnFile(path, clockwise);
    if (r.done) FDone.push_back({TStep::TKind::Turn, path, {}, clockwise, {}, {}});
    return r;
}

TOperationResult TPictureOperations::Together(const QString& path, const QStringList& companions,
                                              const std::function<TOperationResult(const QString&)>& each) {
    TJournalScope journal(FJournal);
    const size_t before = FDone.size();
    TOperationResult r = each(path);
    for (int i = 0; r.done && i < companions.size(); ++i) {
        const TOperationResult c = each(companions[i]);
        if (c.done) {
            if (r.note.isEmpty()) r.note = c.note;
            continue;
        }
        r.done = false;
        r.path = path;
        r.message = c.message + tr("（%1）").arg(QFileInfo(companions[i]).fileName());
    }
    if (!r.done) {
        // All or none: what was done to the others is taken back, as a next start would.
        (*journal).Rollback();
        FDone.resize(before);
        return r;
    }
    const std::vector<std::string> left = (*journal).Commit();
    if (!left.empty())
        r.note = tr("（元のファイルを削除できませんでした: %1）")
                     .arg(QFileInfo(PathFromNative(left.front())).fileName());
    if (FDone.size() > before + 1) {
        const int group = ++FGroups;
        for (size_t i = before; i < FDone.size(); ++i) FDone[i].group = group;
    }
    return r;
}

TPictureOperations::TMarksWritten TPictureOperations::WriteMarksTogether(const QString& path,
                                                                         const TMarksEdit& edit,
                                                                         const QStringList& companions) {
    TMarksWritten written;
    written.result.path = path;
    QStringList files = companions;
    files.prepend(path);
    const auto owner = OwnerOf(path);
    // Several files are recorded first: a kill between them is finished at the next start.
    TJournal journal;
    try {
        std::vector<std::pair<std::string, std::string>> edits;
        for (const QString& file : files) edits.emplace_back(NativeFileName(file), MarksEditText(edit));
        if (edits.size() > 1) journal.Marks(edits);
    } catch (const std::exception& e) {
        written.result.message = tr("書き込めません: ") + QString::fromUtf8(e.what());
        return written;
    }
    for (const QString& file : files) {
        try {
            written.befores.emplace_back(
                file, std::make_shared<TMarksBefore>(WriteMarks(NativeFileName(file), edit)));
        } catch (const std::exception& e) {
            // All or none: what was written is put back.
            for (auto it = written.befores.rbegin(); it != written.befores.rend(); ++it) {
                try {
                    RestoreMarks(*it->second);
                } catch (const std::exception&) {
                    // Said below with the reason the write failed.
                }
            }
            written.befores.clear();
            written.result.message =
                tr("書き込めません: ") + QString::fromUtf8(e.what()) +
                (file == path ? QString() : tr("（%1）").arg(QFileInfo(file).fileName()));
            return written;
        }
    }
    written.result.done = true;
    if (OwnerOf(path) != owner) written.result.note = tr("（ファイルの所有者は保てませんでした）");
    return written;
}

void TPictureOperations::NoteMarks(const TMarksWritten& written) {
    NoteMarks(std::vector<TMarksWritten>{written});
}

void TPictureOperations::NoteMarks(const std::vector<TMarksWritten>& written) {
    size_t files = 0;
    for (const TMarksWritten& w : written)
        if (w.result.done) files += w.befores.size();
    const int group = files > 1 ? ++FGroups : 0;
    for (const TMarksWritten& w : written) {
        if (!w.result.done) continue;
        for (const auto& [file, before] : w.befores)
            FDone.push_back({TStep::TKind::Marks, file, {}, false, {}, {}, group, before});
    }
}

void TPictureOperations::BeginStep() {
    if (FStepDepth++ == 0) FStepStart = FDone.size();
}

void TPictureOperations::EndStep() {
    if (FStepDepth == 0 || --FStepDepth > 0) return;
    if (FDone.size() > FStepStart + 1) {
        const int group = ++FGroups;
        for (size_t i = FStepStart; i < FDone.size(); ++i) FDone[i].group = group;
    }
}

TOperationResult TPictureOperations::Trash(const QString& path, const QStringList& companions) {
    return Together(path, companions, [this](const QString& file) { return TrashFile(file); });
}

TOperationResult TPictureOperations::TrashFile(const QString& path) {
    TOperationResult r;
    QString trashed, reason;
    if (!PathFacts(path).exists) {
        r.message = tr("ファイルがありません");
    } else if ((trashed = MoveToTrash(path, reason, Journal())).isEmpty()) {
        r.message = reason;
    } else {
        r.done = true;
        ForgetThumbnails(path);
        FDone.push_back({TStep::TKind::Trash, path, trashed, false, {}, {}});
    }
    r.path = path;
    return r;
}

TOperationResult TPictureOperations::Delete(const QString& path, const QStringList& companions) {
    TOperationResult r;
    r.path = path;
    QStringList files = companions;
    files.append(path);
    // Nothing deleted for good comes back: every file's folder must let it go before any goes.
    for (const QString& file : files) {
        if (!PathFacts(file).exists) {
            r.message = tr("削除できません: ") + tr("ファイルがありません") +
                        tr("（%1）").arg(QFileInfo(file).fileName());
            return r;
        }
        if (::access(NativeFileName(QFileInfo(file).absolutePath()).c_str(), W_OK | X_OK) != 0) {
            r.message = tr("削除できません: ") + QString::fromLocal8Bit(std::strerror(errno)) +
                        tr("（%1）").arg(QFileInfo(file).fileName());
            return r;
        }
    }
    TJournalScope journal(FJournal);
    try {
        for (const QString& file : files) (*journal).RemoveAtCommit(NativeFileName(file));
    } catch (const std::exception& e) {
        r.message = tr("削除できません: ") + QString::fromUtf8(e.what());
        return r;
    }
    const std::vector<std::string> left = (*journal).Commit();
    for (const QString& file : files) ForgetThumbnails(file);
    if (!left.empty()) {
        r.message =
            tr("削除できません: ") + tr("（%1）").arg(QFileInfo(PathFromNative(left.front())).fileName());
        return r;
    }
    r.done = true;
    return r;
}

TOperationResult TPictureOperations::Rename(const QString& path, const QString& typed,
                                            const QStringList& companions) {
    // A name typed without an extension keeps the picture's: a file without one would leave the
    // list, and a pair's files would part.
    QString newName = typed.trimmed();
    if (const QString suffix = QFileInfo(path).suffix(); !newName.isEmpty() && !newName.startsWith('.') &&
                                                         !suffix.isEmpty() &&
                                                         QFileInfo(newName).suffix().isEmpty())
        newName += '.' + suffix;
    const std::string from = NativeFileName(QFileInfo(path).fileName());
    const std::string to = NativeFileName(newName);
    return Together(path, companions, [&](const QString& file) {
        if (file == path) return RenameFile(file, newName);
        const std::string name = NativeFileName(QFileInfo(file).fileName());
        const std::string renamed = CompanionRenamed(name, from, to);
        // Only the shown file's extension changed (its case): the others keep their names.
        if (renamed == name) return TOperationResult{true, {}, file, {}};
        return RenameFile(file, PathFromNative(renamed));
    });
}

TOperationResult TPictureOperations::RenameFile(const QString& path, const QString& newName) {
    TOperationResult r;
    r.path = path;
    const QString name = newName.trimmed();
    const QFileInfo from(path);
    const QString to = from.dir().absoluteFilePath(name);
    if (name.isEmpty() || name == "." || name == "..") {
        r.message = tr("名前が空です");
    } else if (name.contains('/')) {
        r.message = tr("名前に「/」は使えません");
    } else if (name == from.fileName()) {
        r.message = tr("名前が変わっていません");
    } else if (PathFacts(to).exists) {
        r.message = tr("同じ名前のファイルがあります: ") + name;
    } else {
        try {
            Journal().Moved(NativeFileName(path), NativeFileName(to));
            r.done = RenameNoReplace(NativeFileName(path), NativeFileName(to));
        } catch (const std::exception&) {
            r.done = false;
        }
        if (!r.done) {
            r.message = tr("名前を変えられません");
        } else {
            r.path = to;
            MoveThumbnails(path, to);
            FDone.push_back({TStep::TKind::Rename, to, path, false, {}, {}});
        }
    }
    return r;
}

TOperationResult TPictureOperations::Copy(const QString& path, const QString& folder, bool replace,
                                          const QStringList& companions) {
    // The function may hold references to the arguments, because Together has finished with it
    // before it returns.
    return Together(path, companions,
                    [&](const QString& file) { return CopyOrMove(file, folder, replace, false); });
}

TOperationResult TPictureOperations::Move(const QString& path, const QString& folder, bool replace,
                                          const QStringList& companions) {
    return Together(path, companions,
                    [&](const QString& file) { return CopyOrMove(file, folder, replace, true); });
}

bool TPictureOperations::MoveFileWhole(const QString& from, const QString& to, QString& reason,
                                       const std::function<bool()>& beforePlacing) {
    try {
        struct stat source {
        }, target{};
        const bool sameVolume = ::stat(NativeFileName(from).c_str(), &source) == 0 &&
                                ::stat(NativeFileName(QFileInfo(to).absolutePath()).c_str(), &target) == 0 &&
                                source.st_dev == target.st_dev;
        if (sameVolume) {
            if (beforePlacing && !beforePlacing()) return false;
            Journal().Moved(NativeFileName(from), NativeFileName(to));
            if (RenameNoReplace(NativeFileName(from), NativeFileName(to))) return true;
            // Another volume after all (a bind mount): copied below.
        }
        // The original must be removable once the copy is there, or the move would be a copy.
        if (::access(NativeFileName(QFileInfo(from).absolutePath()).c_str(), W_OK | X_OK) != 0)
            throw EWriteError(std::strerror(errno));
        const TCopyOutcome outcome = CopyFileWhole(NativeFileName(from), NativeFileName(to), [&] {
            if (!sameVolume && beforePlacing && !beforePlacing()) throw EWriteError(reason.toStdString());
            Journal().Copied(NativeFileName(from), NativeFileName(to));
        });
        Journal().RemoveAtCommit(NativeFileName(from));
        if (!outcome.ownerKept) reason = tr("（ファイルの所有者は保てませんでした）");
        return true;
    } catch (const std::exception& e) {
        if (reason.isEmpty()) reason = QString::fromUtf8(e.what());
        return false;
    }
}

TOperationResult TPictureOperations::CopyOrMove(const QString& path, const QString& folder, bool replace,
                                                bool move) {
    TOperationResult r;
    const QFileInfo from(path);
    const QString to = QDir(folder).absoluteFilePath(from.fileName());
    r.path = path;
    if (!QFileInfo(folder).isDir()) {
        r.message = tr("フォルダがありません: ") + folder;
        return r;
    }
    if (QFileInfo(to).absoluteFilePath() == from.absoluteFilePath()) {
        r.message = tr("同じフォルダです");
        return r;
    }
    const bool taken = PathTaken(to);
    if (taken && !replace) {
        r.message = tr("同じ名前のファイルがあります: ") + to;
        r.path = to;
        return r;
    }
    // What is replaced is not lost: it goes to the trash once the new file is whole beside it, and
    // back with the undo (or when the operation is taken back).
    QString replaced, reason;
    auto trashReplaced = [&]() -> bool {
        if (!taken) return true;
        QString why;
        if ((replaced = MoveToTrash(to, why, Journal())).isEmpty()) {
            reason = tr("同じ名前のファイルをごみ箱に移せません: ") + to + " (" + why + ")";
            return false;
        }
        ForgetThumbnails(to);
        return true;
    };
    bool done = false;
    if (move) {
        done = MoveFileWhole(path, to, reason, trashReplaced);
    } else {
        try {
            const TCopyOutcome outcome = CopyFileWhole(NativeFileName(path), NativeFileName(to), [&] {
                if (!trashReplaced()) throw EWriteError(reason.toStdString());
                Journal().Copied(NativeFileName(path), NativeFileName(to));
            });
            if (!outcome.ownerKept) reason = tr("（ファイルの所有者は保てませんでした）");
            done = true;
        } catch (const std::exception& e) {
            if (reason.isEmpty()) reason = QString::fromUtf8(e.what());
        }
    }
    if (!done) {
        r.message = (move ? tr("移動できません: ") : tr("コピーできません: ")) + to +
                    (reason.isEmpty() ? QString() : " (" + reason + ")");
        return r;
    }
    r.note = reason;
    if (move) MoveThumbnails(path, to);
    r.done = true;
    r.path = to;
    FDone.push_back({move ? TStep::TKind::Move : TStep::TKind::Copy, to, path, false, replaced, {}});
    return r;
}

bool TPictureOperations::BringBack(const QString& trashed, const QString& to) {
    return BringBackFromTrash(trashed, to, Journal());
}

QString TPictureOperations::LastDescribed() const {
    if (FDone.empty()) return {};
    const TStep& last = FDone.back();
    // The step's pictures: every file of its group but companions of one (a RAW twin, a sidecar)
    // counted once each by name.
    QStringList names;
    for (auto it = FDone.rbegin(); it != FDone.rend(); ++it) {
        if (it != FDone.rbegin() && (last.group == 0 || it->group != last.group)) break;
        QString file = QFileInfo(it->path).fileName();
        if (file.endsWith(QStringLiteral(".xmp"), Qt::CaseInsensitive)) file.chop(4);  // a sidecar
        const QString base = QFileInfo(file).completeBaseName();
        if (!names.contains(base)) names << base;
    }
    QString what;
    switch (last.kind) {
        case TStep::TKind::Turn:
            what = tr("「%1」の回転");
            break;
        case TStep::TKind::Trash:
            what = tr("「%1」のごみ箱への移動");
            break;
        case TStep::TKind::Rename:
            what = tr("「%1」の名前の変更");
            break;
        case TStep::TKind::Copy:
            what = tr("「%1」のコピー");
            break;
        case TStep::TKind::Move:
            what = tr("「%1」の移動");
            break;
        case TStep::TKind::Exif:
            what = tr("「%1」の EXIF の書き込み");
            break;
        case TStep::TKind::Marks:
            what = last.marks && !last.marks->captionsBack.Empty() ? tr("「%1」のキャプション")
                                                                   : tr("「%1」の評価・ラベル");
            break;
    }
    // Named by the step's last file, and how many more pictures it took.
    const QString name = QFileInfo(last.path).fileName();
    const QString who =
        names.size() <= 1 ? name : tr("%1 ほか %n 枚", nullptr, static_cast<int>(names.size()) - 1).arg(name);
    return what.arg(who);
}

TPictureOperations::TMarksUndo TPictureOperations::TakeMarksUndo() {
    TMarksUndo undo;
    if (!LastIsMarks()) return undo;
    undo.group = FDone.back().group;
    size_t at = FDone.size();
    while (at > 0 && FDone[at - 1].kind == TStep::TKind::Marks &&
           (at == FDone.size() || (undo.group != 0 && FDone[at - 1].group == undo.group)))
        --at;
    for (size_t i = at; i < FDone.size(); ++i) undo.files.emplace_back(FDone[i].path, FDone[i].marks);
    FDone.resize(at);
    return undo;
}

TOperationResult TPictureOperations::PutMarksBack(const TMarksUndo& undo, size_t& left) {
    TOperationResult r;
    left = undo.files.size();
    TJournal journal;
    if (undo.files.size() > 1) {
        // Recorded first as the marks each file had, so that a kill between its files is
        // finished at the next start.
        std::vector<std::pair<std::string, std::string>> edits;
        for (auto it = undo.files.rbegin(); it != undo.files.rend(); ++it) {
            const TMarks& was = it->second->marks;
            TMarksEdit back;
            back.setRating = back.setLabel = true;
            back.rating = was.rating;
            back.label = was.label;
            back.captions = it->second->captionsBack;
            edits.emplace_back(NativeFileName(it->first), MarksEditText(back));
        }
        try {
            journal.Marks(edits);
        } catch (const std::exception& e) {
            r.message = tr("元に戻せません: ") + QString::fromUtf8(e.what());
            return r;
        }
    }
    // The last written first; each file put back stays put back.
    for (; left > 0; --left) {
        const auto& [path, before] = undo.files[left - 1];
        r.path = path;
        try {
            RestoreMarks(*before);
        } catch (const std::exception& e) {
            r.done = false;
            r.message = tr("元に戻せません: ") + QString::fromUtf8(e.what());
            return r;
        }
        r.done = true;
    }
    return r;  // the record goes with the journal: every file holds its marks again
}

void TPictureOperations::ReturnMarksUndo(const TMarksUndo& undo, size_t left) {
    for (size_t i = 0; i < left && i < undo.files.size(); ++i)
        FDone.push_back(
            {TStep::TKind::Marks, undo.files[i].first, {}, false, {}, {}, undo.group, undo.files[i].second});
}

TOperationResult TPictureOperations::Undo() {
    if (FDone.empty()) {
        TOperationResult r;
        r.message = tr("元に戻す操作がありません");
        return r;
    }
    // Marks are put back one file at a time, as they were written: each file put back stays so.
    if (LastIsMarks()) {
        const TMarksUndo undo = TakeMarksUndo();
        size_t left = 0;
        const TOperationResult r = PutMarksBack(undo, left);
        ReturnMarksUndo(undo, left);
        return r;
    }
    // A photograph's files together, the shown one's last: its result is the answer. Files that
    // move are recorded, and taken back together when one of them cannot be.
    const int group = FDone.back().group;
    QStringList replacedBack;  // files a move or copy replaced: back from the trash at the end
    TOperationResult r;
    {
        TJournalScope journal(FJournal);
        size_t at = FDone.size();
        do {
            r = UndoStep(FDone[at - 1], replacedBack);
            if (!r.done) break;
            --at;
        } while (group != 0 && at > 0 && FDone[at - 1].group == group);
        if (!r.done) {
            // A step that cannot be undone stays, with the rest of its photograph, to be tried again
            // once what stands in its way is gone.
            (*journal).Rollback();
            return r;
        }
        (*journal).Commit();
        FDone.resize(at);
    }
    if (!replacedBack.isEmpty()) {
        TJournalScope journal(FJournal);
        for (int i = 0; i + 1 < replacedBack.size(); i += 2) BringBack(replacedBack[i], replacedBack[i + 1]);
        (*journal).Commit();
    }
    return r;
}

TOperationResult TPictureOperations::UndoStep(const TStep& step, QStringList& replacedBack) {
    TOperationResult r;
    switch (step.kind) {
        case TStep::TKind::Turn:
            r = TurnFile(step.path, !step.clockwise);
            break;
        case TStep::TKind::Trash:
            r.path = step.path;
            if (PathFacts(step.path).exists) {
                r.message = tr("元の場所に別のファイルがあるため戻せません");
            } else if (!BringBack(step.other, step.path)) {
                r.message = tr("ごみ箱から戻せません");
            } else {
                r.done = true;
            }
            break;
        case TStep::TKind::Marks:
            break;  // put back by PutMarksBack, never as one of a photograph's steps
        case TStep::TKind::Exif:
            r.path = step.path;
            try {
                ReplaceFile(NativeFileName(step.path),
                            TMemoryStream(std::vector<uint8_t>(step.before.begin(), step.before.end())));
                ForgetThumbnails(step.path);
                r.done = true;
            } catch (const std::exception& e) {
                r.message = tr("元に戻せません: ") + QString::fromUtf8(e.what());
            }
            break;
        case TStep::TKind::Copy:
        case TStep::TKind::Move: {
            const bool move = step.kind == TStep::TKind::Move;
            r.path = move ? step.other : step.path;
            QString reason;
            if (move && PathFacts(step.other).exists) {
                r.message = tr("元の場所に別のファイルがあるため戻せません");
            } else if (move && !MoveFileWhole(step.path, step.other, reason)) {
                r.message = tr("元に戻せません");
            } else if (!move && !PathFacts(step.path).exists) {
                r.message = tr("コピーを削除できません");
            } else {
                if (!move) Journal().RemoveAtCommit(NativeFileName(step.path));
                if (move) MoveThumbnails(step.path, step.other);
                if (!step.replaced.isEmpty()) replacedBack << step.replaced << step.path;
                r.done = true;
            }
            break;
        }
        case TStep::TKind::Rename:
            r.path = step.path;
            if (PathFacts(step.other).exists) {
                r.message = tr("元の名前のファイルがあるため戻せません");
            } else {
                bool renamed = false;
                try {
                    Journal().Moved(NativeFileName(step.path), NativeFileName(step.other));
                    renamed = RenameNoReplace(NativeFileName(step.path), NativeFileName(step.other));
                } catch (const std::exception&) {
                }
                if (!renamed) {
                    r.message = tr("名前を戻せません");
                } else {
                    MoveThumbnails(step.path, step.other);
                    r.done = true;
                    r.path = step.other;
                }
            }
            break;
    }
    return r;
}

// Drops both sizes, so that no old image is found for a changed or missing file. Without a cache
// there is nothing to do, and an entry that does not exist is no error.
void TPictureOperations::ForgetThumbnails(const QString& path) const {
    if (!FCache) return;
    for (const bool large : {false, true}) QFile::remove(FCache->EntryPath(path, large));
}

// Call it once the file is at `to`: the new entry is written with the time and size read from the
// file there.
void TPictureOperations::MoveThumbnails(const QString& from, const QString& to) const {
    if (!FCache) return;
    const QFileInfo file(to);
    for (const bool large : {false, true}) {
        const QString old = FCache->EntryPath(from, large);
        // A missing or unreadable entry gives a null image; nothing is written then, and the old
        // entry is removed all the same.
        const QImage entry(old, "png");
        // The entry names the file: written again under the new name with its keys.
        if (!entry.isNull()) FCache->Write(to, file.lastModified(), file.size(), entry, large);
        QFile::remove(old);
    }
}

}  // namespace tarvelo
