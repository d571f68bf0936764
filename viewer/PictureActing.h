// Acting on the shown picture from the window: a turn, the trash or a deletion for good, a rename,
// a copy or a move to another folder, an EXIF row edited in place, and undo of each; what came of
// it is said on the status line at the bottom of the window (a failure never in a dialog). The
// prompts are dialogs unless tests give others. The operations themselves are
// TPictureOperations'; the window says which picture is shown and shows what this part asks for.
#pragma once

#include <QLabel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "PictureOperations.h"
#include "Settings.h"
#include "ThumbnailMaker.h"

class QWidget;

namespace tarvelo {

class TPictureActing : public QObject {
    Q_OBJECT

  public:
    // What the window gives this part.
    struct TWindowSide {
        std::function<QString()> shown;                          // the picture on show (empty: none)
        std::function<QString(const QString& shown)> neighbour;  // what shows when it leaves the list
        std::function<void(const QString& path)> showAgain;      // shows a file again though on show
        std::function<void(const QString& path)> showInstead;    // shows it, or nothing when empty
        std::function<void(const QString& path)> fillExif;       // the rows as the file has them
    };
    // How long the status line says what came of acting on a picture.
    static constexpr int kStatusMs = 10000;

    TPictureActing(QWidget* window, TSettings& settings, bool writeSharedCache, TWindowSide side);

    // The status line, for the window to place at its bottom; its text (empty while it is hidden).
    QLabel* StatusLine() const { return FStatus; }
    QString StatusText() const;

    void Turn(bool clockwise);
    void Delete(bool forGood);
    void Rename();
    void CopyOrMove(bool move);
    void EditExifRow(const QString& property, const QString& value);
    void Undo();

    // What asks for a new name (empty or null: cancelled) and what confirms a deletion for good;
    // what asks for the folder to copy or move to (the recent ones first; empty: cancelled), and
    // what confirms replacing a file of the same name there.
    void SetAskName(std::function<QString(const QString& name)> ask) { FAskName = std::move(ask); }
    void SetConfirmDelete(std::function<bool(const QString& name)> confirm) {
        FConfirmDelete = std::move(confirm);
    }
    void SetAskFolder(std::function<QString(const QStringList& recent)> ask) { FAskFolder = std::move(ask); }
    void SetConfirmReplace(std::function<bool(const QString& file)> confirm) {
        FConfirmReplace = std::move(confirm);
    }

  private:
    void Report(const TOperationResult& result, const QString& done);

    TSettings& FSettings;
    TWindowSide FSide;
    TThumbnailCache FSharedCache;
    TPictureOperations FOperations;
    QLabel* FStatus;
    QTimer* FStatusClear;
    std::function<QString(const QString&)> FAskName;
    std::function<bool(const QString&)> FConfirmDelete;
    std::function<QString(const QStringList&)> FAskFolder;
    std::function<bool(const QString&)> FConfirmReplace;
};

}  // namespace tarvelo
