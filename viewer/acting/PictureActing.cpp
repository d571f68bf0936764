#include "viewer/acting/PictureActing.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSizePolicy>
#include <QWidget>

namespace tarvelo {

TPictureActing::TPictureActing(QWidget* window, TSettings& settings, bool writeSharedCache,
                               TPictureSession& session)
    : QObject(window),
      FSettings(settings),
      FSession(session),
      FSharedCache(QString(), writeSharedCache),
      FOperations(&FSharedCache),
      FStatus(new QLabel(window)),
      FStatusClear(new QTimer(this)) {
    FStatus->setObjectName("StatusLine");
    FStatus->setContentsMargins(6, 2, 6, 2);
    FStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);  // one line; the columns keep the rest
    FStatus->hide();
    FStatusClear->setSingleShot(true);
    FStatusClear->setInterval(kStatusMs);
    connect(FStatusClear, &QTimer::timeout, FStatus, [this] {
        FStatus->clear();
        FStatus->hide();
    });
    FAskName = [window](const QString& name) {
        bool ok = false;
        const QString to = QInputDialog::getText(window, QStringLiteral("名前の変更"),
                                                 QStringLiteral("新しい名前:"), QLineEdit::Normal, name, &ok);
        return ok ? to : QString();
    };
    FConfirmDelete = [window](const QString& name) {
        return QMessageBox::question(
                   window, QStringLiteral("完全に削除"),
                   QStringLiteral("「%1」を完全に削除しますか？ごみ箱には移りません。").arg(name)) ==
               QMessageBox::Yes;
    };
    FAskFolder = [window](const QStringList& recent) {
        const QString other = QStringLiteral("別のフォルダ…");
        QString folder;
        if (!recent.isEmpty()) {
            bool ok = false;
            folder = QInputDialog::getItem(window, QStringLiteral("フォルダ"), QStringLiteral("フォルダ:"),
                                           QStringList(recent) << other, 0, false, &ok);
            if (!ok) return QString();
        }
        if (folder.isEmpty() || folder == other)
            folder = QFileDialog::getExistingDirectory(window, QStringLiteral("フォルダ"), recent.value(0));
        return folder;
    };
    FConfirmReplace = [window](const QString& file) {
        return QMessageBox::question(
                   window, QStringLiteral("置き換え"),
                   QStringLiteral(
                       "「%1」は既にあります。置き換えますか？（今あるファイルはごみ箱に移ります）")
                       .arg(file)) == QMessageBox::Yes;
    };
}

QString TPictureActing::StatusText() const {
    return FStatus->isVisible() ? FStatus->text() : QString();
}

void TPictureActing::Report(const TOperationResult& result, const QString& done) {
    const QString text = !result.done ? result.message : result.message.isEmpty() ? done : result.message;
    FStatus->setText(text);
    FStatus->setVisible(!text.isEmpty());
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
            return true;
        default:
            return false;
    }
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
        default:
            return false;
    }
}

void TPictureActing::Turn(bool clockwise) {
    const QString shown = FSession.Shown();
    if (shown.isEmpty()) return;
    const TOperationResult r = FOperations.Turn(shown, clockwise);
    Report(r, QStringLiteral("回転しました（Ctrl+Z で元に戻せます）"));
    // The list's thumbnail follows through the folder's watch, as for any written file.
    if (r.done) FSession.ShowAgain(shown);
}

void TPictureActing::Delete(bool forGood) {
    const QString shown = FSession.Shown();
    if (shown.isEmpty()) return;
    const QString name = QFileInfo(shown).fileName();
    if (forGood && !FConfirmDelete(name)) return;
    const QString instead = FSession.Neighbour(shown);
    const TOperationResult r = forGood ? FOperations.Delete(shown) : FOperations.Trash(shown);
    Report(r, forGood ? QStringLiteral("「%1」を削除しました").arg(name)
                      : QStringLiteral("「%1」をごみ箱に移しました（Ctrl+Z で元に戻せます）").arg(name));
    if (r.done) FSession.ShowInstead(instead);
}

void TPictureActing::EditExifRow(const QString& property, const QString& value) {
    const QString shown = FSession.Shown();
    if (shown.isEmpty()) return;
    const TOperationResult r = FOperations.SetExif(shown, property, value);
    Report(r, QStringLiteral("%1 を書き込みました（Ctrl+Z で元に戻せます）").arg(property));
    // The rows as the file has them now (a refused edit goes back to the value the file has).
    if (r.done)
        FSession.ShowAgain(shown);
    else
        emit EditRefused(shown);
}

void TPictureActing::CopyOrMove(bool move) {
    const QString shown = FSession.Shown();
    if (shown.isEmpty()) return;
    const QString folder = FAskFolder(FSettings.RecentFolders());
    if (folder.isEmpty()) return;
    const QString name = QFileInfo(shown).fileName();
    const QString target = QDir(folder).absoluteFilePath(name);
    // A file of the same name there is replaced only when the person says so.
    const bool taken = QFileInfo::exists(target) && QFileInfo(target) != QFileInfo(shown);
    if (taken && !FConfirmReplace(target)) {
        TOperationResult refused;
        refused.message = QStringLiteral("同じ名前のファイルがあるため、そのままにしました: ") + target;
        Report(refused, {});
        return;
    }
    const QString instead = FSession.Neighbour(shown);
    const TOperationResult r =
        move ? FOperations.Move(shown, folder, taken) : FOperations.Copy(shown, folder, taken);
    Report(r, (move ? QStringLiteral("「%1」を %2 に移動しました")
                    : QStringLiteral("「%1」を %2 にコピーしました"))
                  .arg(name, folder));
    if (!r.done) return;
    FSettings.AddRecentFolder(QDir(folder).absolutePath());
    if (move && QFileInfo(folder).absoluteFilePath() != QFileInfo(shown).absolutePath())
        FSession.ShowInstead(instead);
}

void TPictureActing::Rename() {
    const QString shown = FSession.Shown();
    if (shown.isEmpty()) return;
    const QString to = FAskName(QFileInfo(shown).fileName());
    if (to.isEmpty()) return;
    const TOperationResult r = FOperations.Rename(shown, to);
    Report(r, QStringLiteral("名前を「%1」に変えました").arg(QFileInfo(r.path).fileName()));
    if (r.done) FSession.ShowAgain(r.path);
}

void TPictureActing::Undo() {
    const TOperationResult r = FOperations.Undo();
    Report(r, QStringLiteral("元に戻しました"));
    if (r.done && QFileInfo::exists(r.path)) FSession.ShowAgain(r.path);
}

}  // namespace tarvelo
