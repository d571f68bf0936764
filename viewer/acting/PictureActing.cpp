#include "viewer/acting/PictureActing.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSizePolicy>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "codec/FileNames.h"
#include "raw/RawFile.h"
#include "summary/Marks.h"
#include "viewer/acting/FolderDialog.h"
#include "viewer/logic/ViewerLogic.h"

namespace tarvelo {

TPictureActing::TPictureActing(QWidget* window, TSettings& settings, bool writeSharedCache,
                               TPictureSession& session)
    : QObject(window),
      FSettings(settings),
      FSession(session),
      FSharedCache(QString(), writeSharedCache),
      FOperations(&FSharedCache),
      FStatus(new QLabel(window)),
      FStatusClear(new QTimer(this)),
      FMarksPool(new QThreadPool(this)),
      FCaptions(new TCaptionPanel(window, settings)) {
    FMarksPool->setMaxThreadCount(1);
    FCaptions->SetChosen([this] { return Chosen(); });
    FCaptions->SetKnownKeywords([this] { return FList ? FList->KnownKeywords() : QStringList{}; });
    FCaptions->SetWrite(
        [this](const QStringList& pictures, const TCaptionsEdit& edit) { Caption(pictures, edit); });
    // The panel follows the picture on show and what is written.
    connect(&FSession, &TPictureSession::PictureShown, FCaptions, &TCaptionPanel::ChosenChanged);
    connect(this, &TPictureActing::MarksWritten, FCaptions, &TCaptionPanel::ChosenChanged);
    FStatus->setObjectName("StatusLine");
    FStatus->setContentsMargins(6, 2, 6, 2);
    FStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);  // one line; the columns keep the rest
    // A fixed line, there when empty too: a message coming and going never refits the picture or
    // moves the list (full screen puts the line away with the columns).
    FStatus->setMinimumHeight(FStatus->fontMetrics().height() + 4);
    FStatusClear->setSingleShot(true);
    FStatusClear->setInterval(kStatusMs);
    connect(FStatusClear, &QTimer::timeout, FStatus, &QLabel::clear);
    PutRightWhatWasInterrupted();
    FAskName = [window](const QString& name) {
        QInputDialog dialog(window);
        dialog.setWindowTitle(tr("名前の変更"));
        dialog.setLabelText(tr("新しい名前:"));
        dialog.setTextValue(name);
        // The name without its extension is selected, as file managers do: what is typed
        // replaces it and the extension stays.
        if (auto* edit = dialog.findChild<QLineEdit*>()) {
            const qsizetype dot = name.lastIndexOf('.');
            const int base = static_cast<int>(dot > 0 ? dot : name.size());
            QTimer::singleShot(0, edit, [edit, base] { edit->setSelection(0, base); });
        }
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    };
    FConfirmDelete = [window](const QString& name) {
        return QMessageBox::question(window, tr("完全に削除"),
                                     tr("「%1」を完全に削除しますか？ごみ箱には移りません。").arg(name)) ==
               QMessageBox::Yes;
    };
    FAskFolder = [window](const TFolderAsk& ask) {
        TFolderDialog dialog(window, ask.title, ask.action, ask.recent, ask.start);
        return dialog.exec() == QDialog::Accepted ? dialog.Folder() : QString();
    };
    FConfirmReplace = [window](const QString& file) {
        return QMessageBox::question(
                   window, tr("置き換え"),
                   tr("「%1」は既にあります。置き換えますか？（今あるファイルはごみ箱に移ります）")
                       .arg(file)) == QMessageBox::Yes;
    };
}

// For a.jpg with two companions this gives "a.jpg ほか 2 ファイル": tr puts the count in %n, arg the
// name in %1.
QString TPictureActing::Described(const QString& path, const QStringList& companions) {
    const QString name = QFileInfo(path).fileName();
    return companions.isEmpty()
               ? name
               : tr("%1 ほか %n ファイル", nullptr, static_cast<int>(companions.size())).arg(name);
}

// Tasks still queued are waited for too, since each uses `this` to post its result. A result
// posted but not yet delivered is dropped with the object; the marks are in the file by then.
TPictureActing::~TPictureActing() {
    // A write under way ends whole before the window goes.
    FMarksPool->waitForDone();
}

// Goes through Report as a result's message, which is shown there whether or not the result counts
// as done.
void TPictureActing::Say(const QString& text) {
    TOperationResult said;
    said.message = text;
    Report(said, {});
}

QString TPictureActing::StatusText() const {
    return FStatus->text();
}

void TPictureActing::PutRightWhatWasInterrupted() {
    // An operation on several files that a kill or a power cut left half done (here or in the
    // tool) is taken back or finished before anything else is done to the pictures.
    const TRecovered recovered = RecoverInterruptedWork();
    if (recovered.operations == 0) return;
    QStringList names;
    for (const std::string& file : recovered.files) {
        const QString name = QFileInfo(PathFromNative(file)).fileName();
        if (!names.contains(name)) names << name;
    }
    QString text = tr("中断されていた操作を直しました: %1").arg(names.join(tr("、")));
    if (!recovered.failed.empty()) text += tr("（一部は次回の起動時に直します）");
    Say(text);
}

void TPictureActing::Report(const TOperationResult& result, const QString& done) {
    QString text = !result.done ? result.message : result.message.isEmpty() ? done : result.message;
    if (result.done && !result.note.isEmpty()) text += result.note;
    FStatus->setText(text);
    FStatusClear->start();
}

bool TPictureActing::ActsOn(TWindowAction action) {
    switch (action) {
        case TWindowAction::TurnClockwise:
        case TWindowAction::TurnCounterClockwise:
        case TWindowAction::Trash:
        case TWindowAction::DeleteForGood:
        case TWindowAction::Rename:
        case TWindowAction::CopyTo:
        case TWindowAction::MoveTo:
        case TWindowAction::Undo:
        case TWindowAction::EditCaptions:
            return true;
        default:
            return MarksEditOf(action).has_value();
    }
}

// The place in each table is the value set: Rate3 gives rating 3, Label2 gives LabelName(2). Place
// 0 sets the flag but leaves the value empty, which means the mark is taken away. A rejection is
// kept as rating -1.
std::optional<TMarksEdit> TPictureActing::MarksEditOf(TWindowAction action) {
    using enum TWindowAction;
    static constexpr TWindowAction kRatings[] = {RateNone, Rate1, Rate2, Rate3, Rate4, Rate5};
    static constexpr TWindowAction kLabels[] = {LabelNone, Label1, Label2, Label3, Label4, Label5};
    TMarksEdit edit;
    for (int i = 0; i <= 5; ++i) {
        if (action == kRatings[i]) {
            edit.setRating = true;
            if (i > 0) edit.rating = i;
            return edit;
        }
        if (action == kLabels[i]) {
            edit.setLabel = true;
            if (i > 0) edit.label = LabelName(i);
            return edit;
        }
    }
    if (action == Reject) {
        edit.setRating = true;
        edit.rating = -1;
        return edit;
    }
    return std::nullopt;
}

bool TPictureActing::Act(TWindowAction action) {
    switch (action) {
        case TWindowAction::TurnClockwise:
        case TWindowAction::TurnCounterClockwise:
            Turn(action == TWindowAction::TurnClockwise);
            return true;
        case TWindowAction::Trash:
        case TWindowAction::DeleteForGood:
            Delete(action == TWindowAction::DeleteForGood);
            return true;
        case TWindowAction::Rename:
            Rename();
            return true;
        case TWindowAction::CopyTo:
        case TWindowAction::MoveTo:
            CopyOrMove(action == TWindowAction::MoveTo);
            return true;
        case TWindowAction::Undo:
            Undo();
            return true;
        case TWindowAction::EditCaptions:
            FCaptions->Open();
            return true;
        default:
            if (const std::optional<TMarksEdit> edit = MarksEditOf(action)) {
                Mark(*edit);
                return true;
            }
            return false;
    }
}

namespace {

// The marks a write leaves on `path`, as ReadMarks would read them, from what it replaced and the
// edit: the packet's rating, else Windows' rating of a JPEG, else the rating the list knew (a
// sidecar's file's own EXIF); the packet's label; the edit made on them.
TMarks MarksAfter(const TPictureOperations::TMarksWritten& written, const QString& path,
                  const TMarksEdit& edit, const TMarks& known) {
    TMarks marks = known;
    for (const auto& [file, before] : written.befores)
        if (file == path && before) {
            marks.label = before->marks.label;
            if (before->marks.rating)
                marks.rating = before->marks.rating;
            else if (before->jpeg)
                marks.rating = before->exifStars;
        }
    if (edit.setRating) marks.rating = edit.rating;
    if (edit.setLabel) marks.label = edit.label;
    if (marks.rating && *marks.rating == 0) marks.rating.reset();
    return marks;
}

}  // namespace

QStringList TPictureActing::Chosen() const {
    const QString shown = FSession.Shown();
    if (shown.isEmpty()) return {};
    const QStringList selection = FList ? FList->Selection() : QStringList{};
    return selection.contains(shown) ? selection : QStringList{shown};
}

std::vector<QStringList> TPictureActing::CompanionsOf(const QStringList& chosen) const {
    TCompanionsCache folders;
    std::vector<QStringList> companions;
    for (const QString& path : chosen) companions.push_back(Companions(path, &folders));
    return companions;
}

QString TPictureActing::Described(const QStringList& chosen,
                                  const std::vector<QStringList>& companions) const {
    // The shown picture's name, and how many files or pictures go with it.
    const QString shown = FSession.Shown();
    return chosen.size() == 1 ? Described(shown, companions.front())
                              : tr("%1 ほか %n 枚", nullptr, static_cast<int>(chosen.size()) - 1)
                                    .arg(ShownName(QFileInfo(shown).fileName()));
}

QString TPictureActing::Counted(int count) {
    return count > 1 ? tr("%n 枚: ", nullptr, count) : QString();
}

QString TPictureActing::NeighbourOutside(const QStringList& leaving) const {
    const QString shown = FSession.Shown();
    if (leaving.size() <= 1 || !FList) return FSession.Neighbour(shown);
    // The first picture after the last one leaving that stays, else the last before the first.
    const QSet<QString> gone(leaving.cbegin(), leaving.cend());
    int last = -1, first = FList->Count();
    for (const QString& path : leaving)
        if (const int i = FList->IndexOf(path); i >= 0) last = std::max(last, i), first = std::min(first, i);
    for (int i = last + 1; i >= 0 && i < FList->Count(); ++i)
        if (!gone.contains(FList->Path(i))) return FList->Path(i);
    for (int i = std::min(first, FList->Count()) - 1; i >= 0; --i)
        if (!gone.contains(FList->Path(i))) return FList->Path(i);
    return {};
}

void TPictureActing::SetListed(const TListedPictures* list) {
    FList = list;
    // The panel follows the selection (the list says when it changes).
    if (const auto* listObject = dynamic_cast<const QObject*>(list))
        connect(listObject, SIGNAL(SelectionChanged(int)), FCaptions, SLOT(ChosenChanged()));
}

void TPictureActing::Caption(const QStringList& pictures, const TCaptionsEdit& edit) {
    TMarksEdit marks;
    marks.captions = edit;
    Mark(marks, pictures, tr("キャプションを書き込みました"));
}

void TPictureActing::Mark(const TMarksEdit& edit) {
    QString done;
    if (edit.setRating)
        done = !edit.rating ? tr("評価を外しました")
               : *edit.rating < 0
                   ? tr("不採用にしました")
                   : tr("%1 をつけました").arg(QString::fromStdString(StarsText(*edit.rating)));
    else
        done = edit.label ? tr("ラベルを %1 にしました").arg(QString::fromStdString(*edit.label))
                          : tr("ラベルを外しました");
    Mark(edit, Chosen(), done);
}

void TPictureActing::Mark(const TMarksEdit& edit, const QStringList& chosen, const QString& what) {
    if (chosen.isEmpty()) return;
    // Each picture with what goes with it: a pair's RAW files get the same marks, in their
    // sidecars. The list knows them (a picture shown from elsewhere, a drop, has its folder read
    // for them), and the marks each had.
    struct TJob {
        QString path;
        QStringList raws;
        TMarks known;
    };
    std::vector<TJob> jobs;
    for (const QString& path : chosen) {
        TJob job{path, {}, {}};
        if (FList && FList->IndexOf(path) >= 0) {
            job.raws = FList->RawTwins(path);
            job.known = FList->Marks(path);
        } else {
            for (const QString& companion : Companions(path))
                if (IsRawFileName(NativeFileName(companion))) job.raws << companion;
        }
        jobs.push_back(std::move(job));
    }
    const QString done = Counted(static_cast<int>(jobs.size())) + what + tr("（Ctrl+Z で元に戻せます）");
    ++FPendingMarks;
    // Every picture's files on the worker, one after another; the window takes the whole step
    // into one undo once they are written.
    FMarksPool->start([this, jobs = std::move(jobs), edit, done] {
        std::vector<TPictureOperations::TMarksWritten> written;
        std::vector<TMarks> marks;
        // What each picture's captions read as once written, for the list and the picture's line.
        std::vector<std::optional<TCaptions>> captions;
        written.reserve(jobs.size());
        for (const TJob& job : jobs) {
            written.push_back(TPictureOperations::WriteMarksTogether(job.path, edit, job.raws));
            marks.push_back(MarksAfter(written.back(), job.path, edit, job.known));
            captions.push_back(edit.captions.Empty() || !written.back().result.done
                                   ? std::nullopt
                                   : std::optional(ReadCaptions(NativeFileName(job.path))));
        }
        QMetaObject::invokeMethod(
            this,
            [this, written, marks, captions, done] {
                --FPendingMarks;
                FOperations.NoteMarks(written);
                std::vector<TOperationResult> results;
                for (const auto& w : written) results.push_back(w.result);
                Report(Summed(results), done);
                for (size_t i = 0; i < written.size(); ++i) {
                    if (!written[i].result.done) continue;
                    emit MarksWritten(written[i].result.path, marks[i]);
                    if (captions[i]) emit CaptionsWritten(written[i].result.path, *captions[i]);
                }
                if (FPendingMarks == 0 && std::exchange(FUndoAfterMarks, false)) Undo();
            },
            Qt::QueuedConnection);
    });
}

TOperationResult TPictureActing::Summed(const std::vector<TOperationResult>& results) {
    if (results.size() == 1) return results.front();
    // Done when any was; a failure names its file and says how many it stopped.
    TOperationResult sum;
    int failed = 0;
    QString why;
    for (const TOperationResult& r : results) {
        if (r.done) {
            sum.done = true;
            if (sum.note.isEmpty()) sum.note = r.note;
            if (sum.path.isEmpty()) sum.path = r.path;
        } else if (failed++ == 0) {
            why = r.message + tr("（%1）").arg(ShownName(QFileInfo(r.path).fileName()));
        }
    }
    if (failed > 0) {
        // Said after what was done, or alone when nothing was.
        const QString text = tr("%n 枚は変えられませんでした: ", nullptr, failed) + why;
        if (sum.done)
            sum.note += text;
        else
            sum.message = text;
    }
    return sum;
}

QStringList TPictureActing::Companions(const QString& path, TCompanionsCache* folders) const {
    const QFileInfo file(path);
    // A step on many pictures of one folder reads it once.
    const QString where = file.absolutePath();
    QStringList read;
    if (!folders || !folders->contains(where)) {
        read = FileNamesIn(where);
        if (folders) folders->insert(where, read);
    }
    const QStringList& names = folders ? *folders->constFind(where) : read;
    std::vector<std::string> folder;
    folder.reserve(static_cast<size_t>(names.size()));
    for (const QString& name : names) folder.push_back(NativeFileName(name));
    QStringList companions;
    for (const std::string& name :
         PhotographCompanions(NativeFileName(file.fileName()), folder, !FSettings.RawApart()))
        companions << file.dir().absoluteFilePath(PathFromNative(name));
    return companions;
}

void TPictureActing::Turn(bool clockwise) {
    const QStringList chosen = Chosen();
    if (chosen.isEmpty()) return;
    const QString shown = FSession.Shown();
    // A large picture takes a second or two: the line and the pointer say it works meanwhile.
    Say(Counted(static_cast<int>(chosen.size())) + tr("回転しています…"));
    FStatus->repaint();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    TCompanionsCache folders;
    std::vector<TOperationResult> results;
    bool rawTwin = false;
    FOperations.BeginStep();
    for (const QString& path : chosen) {
        results.push_back(FOperations.Turn(path, clockwise));
        // A RAW twin is never written: its editor reads the turn from its own settings.
        rawTwin = rawTwin || std::ranges::any_of(Companions(path, &folders), [](const QString& companion) {
                      return IsRawFileName(NativeFileName(companion));
                  });
    }
    FOperations.EndStep();
    Report(Summed(results),
           Counted(static_cast<int>(chosen.size())) +
               (rawTwin ? tr("JPEG を回転しました。RAW ファイルはそのままです（Ctrl+Z で元に戻せます）")
                        : tr("回転しました（Ctrl+Z で元に戻せます）")));
    // The list's thumbnails follow through the folder's watch, as for any written file.
    if (results[static_cast<size_t>(chosen.indexOf(shown))].done) FSession.ShowAgain(shown);
}

void TPictureActing::Delete(bool forGood) {
    const QStringList chosen = Chosen();
    if (chosen.isEmpty()) return;
    const QString shown = FSession.Shown();
    const std::vector<QStringList> companions = CompanionsOf(chosen);
    const QString name = Described(chosen, companions);
    if (forGood && !FConfirmDelete(name)) return;
    const QString instead = NeighbourOutside(chosen);
    std::vector<TOperationResult> results;
    FOperations.BeginStep();
    for (size_t i = 0; i < static_cast<size_t>(chosen.size()); ++i)
        results.push_back(forGood ? FOperations.Delete(chosen[static_cast<qsizetype>(i)], companions[i])
                                  : FOperations.Trash(chosen[static_cast<qsizetype>(i)], companions[i]));
    FOperations.EndStep();
    Report(Summed(results), forGood ? tr("「%1」を削除しました").arg(name)
                                    : tr("「%1」をごみ箱に移しました（Ctrl+Z で元に戻せます）").arg(name));
    if (results[static_cast<size_t>(chosen.indexOf(shown))].done) FSession.ShowInstead(instead);
}

void TPictureActing::EditExifRow(const QString& property, const QString& value) {
    const QStringList chosen = Chosen();
    if (chosen.isEmpty()) return;
    const QString shown = FSession.Shown();
    // The same value into every selected picture, one undo for all.
    std::vector<TOperationResult> results;
    FOperations.BeginStep();
    for (const QString& path : chosen) results.push_back(FOperations.SetExif(path, property, value));
    FOperations.EndStep();
    Report(Summed(results), Counted(static_cast<int>(chosen.size())) +
                                tr("%1 を書き込みました（Ctrl+Z で元に戻せます）").arg(property));
    // The rows as the file has them now (a refused edit goes back to the value the file has).
    if (results[static_cast<size_t>(chosen.indexOf(shown))].done)
        FSession.ShowAgain(shown);
    else
        emit EditRefused(shown);
}

void TPictureActing::CopyOrMove(bool move) {
    const QStringList chosen = Chosen();
    if (chosen.isEmpty()) return;
    const QString shown = FSession.Shown();
    const std::vector<QStringList> companions = CompanionsOf(chosen);
    const QString name = Described(chosen, companions);
    const QStringList recent = FSettings.RecentFolders();
    const QString folder =
        FAskFolder({(move ? tr("「%1」を移動するフォルダ") : tr("「%1」をコピーするフォルダ")).arg(name),
                    recent, recent.isEmpty() ? QFileInfo(shown).absolutePath() : recent.front(),
                    move ? tr("移動") : tr("コピー")});
    if (folder.isEmpty()) return;
    // A file of the same name there is replaced only when the person says so (once for all the
    // files of the step).
    QString target;
    for (size_t i = 0; i < companions.size() && target.isEmpty(); ++i) {
        QStringList files = companions[i];
        files.prepend(chosen[static_cast<qsizetype>(i)]);
        for (const QString& file : files) {
            const QString there = QDir(folder).absoluteFilePath(QFileInfo(file).fileName());
            if (PathFacts(there).exists && QFileInfo(there) != QFileInfo(file)) {
                target = there;
                break;
            }
        }
    }
    const bool taken = !target.isEmpty();
    if (taken && !FConfirmReplace(target)) {
        TOperationResult refused;
        refused.message = tr("同じ名前のファイルがあるため、そのままにしました: ") + target;
        Report(refused, {});
        return;
    }
    const QString instead = NeighbourOutside(chosen);
    std::vector<TOperationResult> results;
    FOperations.BeginStep();
    for (size_t i = 0; i < companions.size(); ++i) {
        const QString& path = chosen[static_cast<qsizetype>(i)];
        results.push_back(move ? FOperations.Move(path, folder, taken, companions[i])
                               : FOperations.Copy(path, folder, taken, companions[i]));
    }
    FOperations.EndStep();
    const TOperationResult r = Summed(results);
    Report(r,
           (move ? tr("「%1」を %2 に移動しました") : tr("「%1」を %2 にコピーしました")).arg(name, folder));
    if (!r.done) return;
    FSettings.AddRecentFolder(QDir(folder).absolutePath());
    if (move && results[static_cast<size_t>(chosen.indexOf(shown))].done &&
        QFileInfo(folder).absoluteFilePath() != QFileInfo(shown).absolutePath())
        FSession.ShowInstead(instead);
}

void TPictureActing::Rename() {
    const QString shown = FSession.Shown();
    if (shown.isEmpty()) return;
    const QString to = FAskName(QFileInfo(shown).fileName());
    if (to.isEmpty()) return;
    const TOperationResult r = FOperations.Rename(shown, to, Companions(shown));
    // r.path is the new path after a success; after a failure this text is not used, since Report
    // shows the message.
    Report(r, tr("名前を「%1」に変えました").arg(QFileInfo(r.path).fileName()));
    if (r.done) FSession.ShowAgain(r.path);
}

void TPictureActing::Undo() {
    if (FPendingMarks > 0) {
        // The rating being written is what the undo undoes: once it is written.
        FUndoAfterMarks = true;
        return;
    }
    const bool marks = FOperations.LastIsMarks();
    const QString described = FOperations.LastDescribed();
    if (marks) {
        // Marks put back change no pixel: the files are written on the marks worker (a
        // selection of hundreds leaves the window answering), the picture on show stays, and
        // the list's marks follow from what the files hold afterwards.
        const TPictureOperations::TMarksUndo undo = FOperations.TakeMarksUndo();
        ++FPendingMarks;
        FMarksPool->start([this, undo, described] {
            size_t left = 0;
            const TOperationResult r = TPictureOperations::PutMarksBack(undo, left);
            std::vector<std::pair<QString, TMarks>> now;
            std::vector<std::pair<QString, TCaptions>> captions;
            for (size_t i = left; i < undo.files.size(); ++i) {
                const std::string file = NativeFileName(undo.files[i].first);
                now.emplace_back(undo.files[i].first, ReadMarks(file));
                if (!undo.files[i].second->captionsBack.Empty())
                    captions.emplace_back(undo.files[i].first, ReadCaptions(file));
            }
            QMetaObject::invokeMethod(
                this,
                [this, undo, left, r, now, captions, described] {
                    --FPendingMarks;
                    FOperations.ReturnMarksUndo(undo, left);
                    Report(r, tr("元に戻しました: %1").arg(described));
                    for (const auto& [path, marks] : now) emit MarksWritten(path, marks);
                    for (const auto& [path, c] : captions) emit CaptionsWritten(path, c);
                    if (FPendingMarks == 0 && std::exchange(FUndoAfterMarks, false)) Undo();
                },
                Qt::QueuedConnection);
        });
        return;
    }
    const TOperationResult r = FOperations.Undo();
    Report(r, described.isEmpty() ? tr("元に戻しました") : tr("元に戻しました: %1").arg(described));
    if (!r.done || !PathFacts(r.path).exists) return;
    // Marks put back change no pixel: the picture on show stays, its marks follow.
    if (marks && r.path == FSession.Shown())
        emit MarksWritten(r.path, ReadMarks(NativeFileName(r.path)));
    else
        FSession.ShowAgain(r.path);
}

}  // namespace tarvelo
