#include "viewer/acting/PictureOperations.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "exif/ExifError.h"
#include "exif/ExifInfo.h"
#include "exif/LosslessTurn.h"
#include "rtl/FileSystem.h"
#include "rtl/Stream.h"
#include "summary/PictureFile.h"
#include "summary/SetProperty.h"
#include "viewer/acting/Trash.h"
#include "viewer/logic/ViewerLogic.h"

namespace tarvelo {

namespace {

// Where a file in the trash came from, as its .trashinfo beside the trash's files/ says.
QString TrashInfoOf(const QString& trashed) {
    const QFileInfo file(trashed);
    return file.dir().absolutePath() + "/../info/" + file.fileName() + ".trashinfo";
}

// Moves a file to `to`, on another file system by a copy and the original's removal; false, and
// nothing left at `to`, when it cannot be done whole.
bool MoveFile(const QString& from, const QString& to) {
    if (QFile::rename(from, to)) return true;
    if (!QFile::copy(from, to)) return false;
    if (QFile::remove(from)) return true;
    QFile::remove(to);
    return false;
}

}  // namespace

bool TPictureOperations::MayReplace(const QString& path, TOperationResult& r) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || st.st_nlink <= 1) return true;
    // A new file takes the name's place: the other names would keep the old content.
    r.message = tr("このファイルには別の名前（ハードリンク）があるため書き換えません");
    return false;
}

TOperationResult TPictureOperations::SetExif(const QString& path, const QString& property,
                                             const QString& value) {
    TOperationResult r;
    r.path = path;
    const std::string name = QFile::encodeName(path).toStdString();
    if (!MayReplace(path, r)) return r;
    QByteArray before;
    try {
        if (PictureKindByContent(name) != TPictureKind::Jpeg) {
            r.message = tr("JPEG の画像だけに書き込めます");
            return r;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot be read");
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
    } catch (const std::exception& e) {
        r.message = tr("書き込めません: ") + QString::fromUtf8(e.what());
        return r;
    }
    r.done = true;
    ForgetThumbnails(path);
    FDone.push_back({TStep::TKind::Exif, path, {}, false, {}, before});
    return r;
}

TOperationResult TPictureOperations::TurnFile(const QString& path, bool clockwise) {
    TOperationResult r;
    r.path = path;
    const std::string name = QFile::encodeName(path).toStdString();
    if (!MayReplace(path, r)) return r;
    try {
        if (PictureKindByContent(name) != TPictureKind::Jpeg) {
            // Other kinds would be encoded again, with loss for HEIC and WebP: not done here.
            r.message = tr("JPEG の画像だけが回転できます");
            return r;
        }
        const TTurnOutcome outcome =
            TurnJpegFile(name, clockwise ? TJpegTransform::Rotate90 : TJpegTransform::Rotate270);
        r.done = outcome == TTurnOutcome::Turned || outcome == TTurnOutcome::Tagged;
        if (outcome == TTurnOutcome::Tagged)
            r.message = tr("画素を欠かさずには回転できないため、向きのタグで回転しました");
    } catch (const std::exception& e) {
        r.message = tr("回転できません: ") + QString::fromUtf8(e.what());
    }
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
    const size_t before = FDone.size();
    TOperationResult r = each(path);
    if (!r.done) return r;
    for (const QString& companion : companions) {
        const TOperationResult c = each(companion);
        if (c.done) continue;
        // All or none: what was done to the others is undone.
        while (FDone.size() > before)
            if (!UndoOne().done) break;
        r.done = false;
        r.path = path;
        r.message = c.message + tr("（%1）").arg(QFileInfo(companion).fileName());
        return r;
    }
    if (FDone.size() > before + 1) {
        const int group = ++FGroups;
        for (size_t i = before; i < FDone.size(); ++i) FDone[i].group = group;
    }
    return r;
}

TOperationResult TPictureOperations::SetMarks(const QString& path, const TMarksEdit& edit,
                                              const QStringList& companions) {
    const TMarksWritten written = WriteMarksTogether(path, edit, companions);
    NoteMarks(written);
    return written.result;
}

TPictureOperations::TMarksWritten TPictureOperations::WriteMarksTogether(const QString& path,
                                                                         const TMarksEdit& edit,
                                                                         const QStringList& companions) {
    TMarksWritten written;
    written.result.path = path;
    QStringList files = companions;
    files.prepend(path);
    for (const QString& file : files) {
        try {
            written.befores.emplace_back(file, std::make_shared<TMarksBefore>(
                                                   WriteMarks(QFile::encodeName(file).toStdString(), edit)));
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
    return written;
}

void TPictureOperations::NoteMarks(const TMarksWritten& written) {
    if (!written.result.done) return;
    const int group = written.befores.size() > 1 ? ++FGroups : 0;
    for (const auto& [file, before] : written.befores)
        FDone.push_back({TStep::TKind::Marks, file, {}, false, {}, {}, group, before});
}

TOperationResult TPictureOperations::Trash(const QString& path, const QStringList& companions) {
    return Together(path, companions, [this](const QString& file) { return TrashFile(file); });
}

TOperationResult TPictureOperations::TrashFile(const QString& path) {
    TOperationResult r;
    QString trashed, reason;
    if (!QFileInfo::exists(path)) {
        r.message = tr("ファイルがありません");
    } else if ((trashed = MoveToTrash(path, reason)).isEmpty()) {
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
    for (const QString& file : files) {
        QFile one(file);
        if (!one.remove()) {
            // Nothing deleted for good comes back: what is left is said.
            r.message =
                tr("削除できません: ") + one.errorString() + tr("（%1）").arg(QFileInfo(file).fileName());
            return r;
        }
        ForgetThumbnails(file);
    }
    r.done = true;
    return r;
}

TOperationResult TPictureOperations::Rename(const QString& path, const QString& newName,
                                            const QStringList& companions) {
    const std::string from = QFileInfo(path).fileName().toStdString();
    const std::string to = newName.trimmed().toStdString();
    return Together(path, companions, [&](const QString& file) {
        if (file == path) return RenameFile(file, newName);
        const std::string name = QFileInfo(file).fileName().toStdString();
        const std::string renamed = CompanionRenamed(name, from, to);
        // Only the shown file's extension changed (its case): the others keep their names.
        if (renamed == name) return TOperationResult{true, {}, file};
        return RenameFile(file, QString::fromStdString(renamed));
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
    } else if (QFileInfo::exists(to)) {
        r.message = tr("同じ名前のファイルがあります: ") + name;
    } else if (!QFile::rename(path, to)) {
        r.message = tr("名前を変えられません");
    } else {
        r.done = true;
        r.path = to;
        MoveThumbnails(path, to);
        FDone.push_back({TStep::TKind::Rename, to, path, false, {}, {}});
    }
    return r;
}

TOperationResult TPictureOperations::Copy(const QString& path, const QString& folder, bool replace,
                                          const QStringList& companions) {
    return Together(path, companions,
                    [&](const QString& file) { return CopyOrMove(file, folder, replace, false); });
}

TOperationResult TPictureOperations::Move(const QString& path, const QString& folder, bool replace,
                                          const QStringList& companions) {
    return Together(path, companions,
                    [&](const QString& file) { return CopyOrMove(file, folder, replace, true); });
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
    QString replaced;
    if (QFileInfo::exists(to)) {
        if (!replace) {
            r.message = tr("同じ名前のファイルがあります: ") + to;
            r.path = to;
            return r;
        }
        // What is replaced is not lost: it goes to the trash, and back with the undo.
        QString reason;
        if ((replaced = MoveToTrash(to, reason)).isEmpty()) {
            r.message = tr("同じ名前のファイルをごみ箱に移せません: ") + to + " (" + reason + ")";
            return r;
        }
        ForgetThumbnails(to);
    }
    bool done = false;
    if (move) {
        done = MoveFile(path, to);
    } else {
        done = QFile::copy(path, to);
    }
    if (!done) {
        if (!replaced.isEmpty()) BringBack(replaced, to);
        r.message = move ? tr("移動できません: ") + to : tr("コピーできません: ") + to;
        return r;
    }
    if (move) MoveThumbnails(path, to);
    r.done = true;
    r.path = to;
    FDone.push_back({move ? TStep::TKind::Move : TStep::TKind::Copy, to, path, false, replaced, {}});
    return r;
}

bool TPictureOperations::BringBack(const QString& trashed, const QString& to) {
    if (QFileInfo::exists(to) || !QFile::rename(trashed, to)) return false;
    QFile::remove(TrashInfoOf(trashed));
    return true;
}

TOperationResult TPictureOperations::Undo() {
    if (FDone.empty()) {
        TOperationResult r;
        r.message = tr("元に戻す操作がありません");
        return r;
    }
    // A photograph's files together, the shown one's last: its result is the answer.
    const int group = FDone.back().group;
    TOperationResult r = UndoOne();
    while (r.done && group != 0 && !FDone.empty() && FDone.back().group == group) r = UndoOne();
    return r;
}

TOperationResult TPictureOperations::UndoOne() {
    TOperationResult r;
    const TStep step = FDone.back();
    switch (step.kind) {
        case TStep::TKind::Turn:
            r = TurnFile(step.path, !step.clockwise);
            break;
        case TStep::TKind::Trash:
            r.path = step.path;
            if (QFileInfo::exists(step.path)) {
                r.message = tr("元の場所に別のファイルがあるため戻せません");
            } else if (!BringBack(step.other, step.path)) {
                r.message = tr("ごみ箱から戻せません");
            } else {
                r.done = true;
            }
            break;
        case TStep::TKind::Marks:
            r.path = step.path;
            try {
                RestoreMarks(*step.marks);
                r.done = true;
            } catch (const std::exception& e) {
                r.message = tr("元に戻せません: ") + QString::fromUtf8(e.what());
            }
            break;
        case TStep::TKind::Exif:
            r.path = step.path;
            try {
                ReplaceFile(QFile::encodeName(step.path).toStdString(),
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
            if (move && QFileInfo::exists(step.other)) {
                r.message = tr("元の場所に別のファイルがあるため戻せません");
            } else if (move ? !MoveFile(step.path, step.other) : !QFile::remove(step.path)) {
                r.message = move ? tr("元に戻せません") : tr("コピーを削除できません");
            } else {
                if (move) MoveThumbnails(step.path, step.other);
                if (!step.replaced.isEmpty()) BringBack(step.replaced, step.path);
                r.done = true;
            }
            break;
        }
        case TStep::TKind::Rename:
            r.path = step.path;
            if (QFileInfo::exists(step.other)) {
                r.message = tr("元の名前のファイルがあるため戻せません");
            } else if (!QFile::rename(step.path, step.other)) {
                r.message = tr("名前を戻せません");
            } else {
                MoveThumbnails(step.path, step.other);
                r.done = true;
                r.path = step.other;
            }
            break;
    }
    // A step that cannot be undone stays, to be tried again once what stands in its way is gone.
    if (r.done) FDone.pop_back();
    return r;
}

void TPictureOperations::ForgetThumbnails(const QString& path) const {
    if (!FCache) return;
    for (const bool large : {false, true}) QFile::remove(FCache->EntryPath(path, large));
}

void TPictureOperations::MoveThumbnails(const QString& from, const QString& to) const {
    if (!FCache) return;
    const QFileInfo file(to);
    for (const bool large : {false, true}) {
        const QString old = FCache->EntryPath(from, large);
        const QImage entry(old, "png");
        // The entry names the file: written again under the new name with its keys.
        if (!entry.isNull()) FCache->Write(to, file.lastModified(), file.size(), entry, large);
        QFile::remove(old);
    }
}

}  // namespace tarvelo
