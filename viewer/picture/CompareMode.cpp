#include "viewer/picture/CompareMode.h"

#include <QCursor>
#include <QFileInfo>
#include <QLayout>

#include "codec/FileNames.h"
#include "viewer/acting/PictureActing.h"
#include "viewer/browse/ThumbnailList.h"
#include "viewer/logic/ViewerLogic.h"
#include "viewer/picture/ComparePane.h"
#include "viewer/picture/ExifPane.h"
#include "viewer/picture/PicturePane.h"
#include "viewer/picture/PictureSession.h"

namespace tarvelo {

TCompareMode::TCompareMode(QObject* parent, TPicturePane& pane, TExifPane& exif, TPictureSession& picture,
                           TThumbnailList& list, TPictureActing& acting, TWindowActions& actions,
                           std::function<bool()> fullScreen)
    : QObject(parent),
      FPane(pane),
      FExif(exif),
      FPicture(picture),
      FList(list),
      FActing(acting),
      FActions(actions),
      FFullScreen(std::move(fullScreen)),
      FCompare(new TComparePane(pane.PictureScroll)) {
    FPane.PictureScroll->layout()->addWidget(FCompare);
    FCompare->hide();
    connect(&FList, &TThumbnailList::SecondChosen, this, [this](const QString& path) {
        FSecond = path;
        if (On())
            FCompare->SetPicture(FCompare->Count() - 1, path);
        else
            FActing.Say(tr("比べる写真: %1（C で並べて表示）").arg(ShownName(QFileInfo(path).fileName())));
    });
    connect(FCompare, &TComparePane::Hovered, this,
            [this](const QString&, const TExifSummary& summary) { FExif.Show(summary); });
}

bool TCompareMode::On() const {
    return FCompare->isVisible();
}

void TCompareMode::Toggle() {
    if (On()) {
        FCompare->hide();
        for (int side = 0; side < TComparePane::kMostSides; ++side) FCompare->SetPicture(side, {});
        FPane.DropPanel->show();
        FActions.SetFullScreen(FFullScreen());
        // The rows of the picture on show again, as they were read with it.
        FExif.Show(FPicture.ShownFacts().summary);
        FPane.DropPanel->setFocus();
        return;
    }
    const QString shown = FPicture.Shown();
    // The selection in list order, the shown picture first, up to four; else the shown one and
    // the one Ctrl+clicked last.
    QStringList pictures = FList.Selection();
    pictures.removeAll(shown);
    if (pictures.isEmpty() && !FSecond.isEmpty() && FSecond != shown && PathFacts(FSecond).file)
        pictures << FSecond;
    if (shown.isEmpty() || pictures.isEmpty()) {
        FActing.Say(tr("Ctrl+クリックで比べる写真を選んでから C を押してください"));
        return;
    }
    pictures.prepend(shown);
    pictures = pictures.mid(0, TComparePane::kMostSides);
    emit Entered();
    FCompare->SetCount(static_cast<int>(pictures.size()));
    for (int side = 0; side < pictures.size(); ++side) FCompare->SetPicture(side, pictures[side]);
    FSecond = pictures.last();
    FPane.DropPanel->hide();
    FCompare->show();
    FCompare->setFocus();
    // Esc goes back to one picture.
    FActions.SetFullScreen(true);
}

bool TCompareMode::Act(TWindowAction action) {
    if (action == TWindowAction::Compare) {
        Toggle();
        return true;
    }
    if (!On()) return false;
    switch (action) {
        case TWindowAction::Next:
        case TWindowAction::Previous: {
            if (FList.Count() == 0) return true;
            // The last side takes the next or previous picture.
            const int at = FList.IndexOf(FSecond);
            FSecond = FList.Path(SteppedIndex(at, action == TWindowAction::Next ? 1 : -1, FList.Count()));
            FCompare->SetPicture(FCompare->Count() - 1, FSecond);
            return true;
        }
        case TWindowAction::ZoomAtPointer: {
            QPoint at = FCompare->mapFromGlobal(QCursor::pos());
            if (!FCompare->rect().contains(at)) at = FCompare->SideRect(0).center();
            // With the focus areas drawn, about the chosen area of the picture under the pointer.
            FCompare->ToggleActualSizeAt(FCompare->FocusPoint(FCompare->SideAt(at)).value_or(at));
            return true;
        }
        case TWindowAction::LeaveFullScreen:
            if (FFullScreen()) return false;
            Toggle();
            return true;
        default:
            return false;
    }
}

}  // namespace tarvelo
