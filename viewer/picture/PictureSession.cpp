#include "viewer/picture/PictureSession.h"

#include <QStringList>
#include <cstdlib>
#include <utility>

#include "codec/FileNames.h"
#include "viewer/logic/ViewerLogic.h"

namespace tarvelo {

namespace {
// How often the awaited picture is decoded again when what came does not serve the pane (it grew
// meanwhile, or the file was written): then it is shown as it came.
constexpr int kMostTries = 2;
}  // namespace

TPictureSession::TPictureSession(QObject* parent) : QObject(parent), FPreparer(new TPicturePreparer(this)) {
    connect(FPreparer, &TPicturePreparer::Ended, this, &TPictureSession::Ended);
}

void TPictureSession::Show(const QString& path) {
    // Another picture asked for takes the place of the one awaited.
    FAwaited.clear();
    FTries = 0;
    const TPathFacts file = PathFacts(path);
    if (!IsPictureFileName(NativeFileName(path)) || !file.file) {
        emit Settled();
        return;
    }
    // The same file (exact path: names keep their case) is not shown again, unless it has been
    // written since it was read.
    const QDateTime modified = file.modified;
    if (path == FShown && modified == FShownModified) {
        emit Settled();
        return;
    }
    const QSize fit = FFitBox();
    if (std::optional<TPreparedPicture> prepared = FPreparer->Take(path, modified, fit)) {
        PutReadOrNot(std::move(*prepared));
        return;
    }
    FAwaited = path;
    FPreparer->PrepareFirst(path, fit);
}

void TPictureSession::Ended(const QString& path) {
    if (path == FDeveloping && FAwaited.isEmpty()) {
        FDeveloping.clear();
        emit Developing(false);
        std::optional<TPreparedPicture> developed = FPreparer->Take(path);
        // Shown in place of the preview when it is still the file on show, as it was read; a
        // development that gave nothing (a file cut short) leaves the preview on show.
        if (developed && !developed->picture.IsNull() && path == FShown &&
            developed->modified == FShownModified) {
            developed->facts = FShownFacts;
            emit PictureShown(FShown, *developed);
        }
        return;
    }
    if (path != FAwaited) return;
    std::optional<TPreparedPicture> prepared = FPreparer->Take(path);
    const bool unread = !prepared || prepared->picture.IsNull();
    if (unread && ++FTries < kMostTries && PathFacts(path).file &&
        (!prepared || prepared->modified != PathFacts(path).modified)) {
        // Decoded by a neighbour's job while the file was away (in the trash before an undo) or
        // being replaced: read once more as it is now.
        FPreparer->PrepareFirst(path, FFitBox());
        return;
    }
    if (unread) {
        if (prepared)
            PutReadOrNot(std::move(*prepared));
        else {
            FAwaited.clear();
            emit Settled();
        }
        return;
    }
    const QSize fit = FFitBox();
    if (!TPicturePreparer::Serves(*prepared, PathFacts(path).modified, fit) && ++FTries < kMostTries) {
        FPreparer->PrepareFirst(path, fit);
        return;
    }
    Put(std::move(*prepared));
}

void TPictureSession::Develop(const QString& path, TRawNeed need) {
    if (path != FShown || !FAwaited.isEmpty()) return;
    FDeveloping = path;
    emit Developing(true);
    FPreparer->PrepareDeveloped(path, need);
}

void TPictureSession::Put(TPreparedPicture prepared) {
    FAwaited.clear();
    if (!std::exchange(FDeveloping, QString()).isEmpty()) emit Developing(false);
    FTries = 0;
    FShown = prepared.path;
    FShownModified = prepared.modified;
    FShownFacts = prepared.facts;
    emit PictureShown(FShown, prepared);
    PrepareNeighbours();
    emit Settled();
}

void TPictureSession::PutReadOrNot(TPreparedPicture prepared) {
    // A file that could not be read is shown, empty, when it is listed (the list shows such
    // files, marked, so that they can be acted on); one from elsewhere (a drop) leaves what is on
    // show.
    if (prepared.picture.IsNull() && IndexOf(prepared.path) < 0) {
        FAwaited.clear();
        emit Settled();
        return;
    }
    Put(std::move(prepared));
}

void TPictureSession::ShowListed(int i) {
    if (i < 0) return;
    const QString path = FList->Path(i);
    emit ListedAsked(path);
    Show(path);
}

void TPictureSession::Step(int step) {
    if (Count() == 0) return;
    FDirection = step < 0 ? -1 : 1;
    ShowListed(SteppedIndex(IndexOf(Current()), step, Count()));
}

void TPictureSession::ShowEnd(bool last) {
    if (Count() == 0) return;
    FDirection = last ? -1 : 1;
    ShowListed(last ? Count() - 1 : 0);
}

void TPictureSession::StepLooping() {
    FDirection = 1;
    ShowListed(LoopedNext(IndexOf(Current()), Count()));
}

void TPictureSession::ShowAgain(const QString& path) {
    if (path == FShown) FShownModified = QDateTime();  // read again, not taken for the one on show
    Show(path);
}

void TPictureSession::ShowInstead(const QString& instead) {
    if (!instead.isEmpty()) {
        // Most often a neighbour prepared ahead: shown at once.
        Show(instead);
        return;
    }
    FPreparer->Clear();
    if (!std::exchange(FDeveloping, QString()).isEmpty()) emit Developing(false);
    FShown.clear();
    FShownModified = QDateTime();
    FShownFacts = TPictureFacts{};
    FAwaited.clear();
    emit NothingShown();
    emit Settled();
}

QString TPictureSession::Neighbour(const QString& shown) const {
    const int i = IndexAfterLeaving(IndexOf(shown), Count());
    return i < 0 ? QString() : FList->Path(i);
}

void TPictureSession::RemakeForDisplay() {
    FPreparer->Clear();
    if (!FShown.isEmpty() && FAwaited.isEmpty()) ShowAgain(FShown);
}

void TPictureSession::BeginFirst(const QString& path, QSize fit) {
    FPreparer->PrepareFirst(path, fit);
}

void TPictureSession::NoteRewritten(const QString& path) {
    if (path == FShown) FShownModified = PathFacts(path).modified;
}

void TPictureSession::PrepareNeighbours() {
    QStringList paths;
    for (const int i : PrepareAround(IndexOf(FShown), Count(), FDirection)) paths << FList->Path(i);
    FPreparer->Prepare(paths, FFitBox());
}

void TPictureSession::Listed(const QString& path) {
    if (!FShown.isEmpty() && std::abs(IndexOf(path) - IndexOf(FShown)) <= 2) PrepareNeighbours();
}

void TPictureSession::Clear() {
    FPreparer->Clear();
}

}  // namespace tarvelo
