#include "viewer/app/WindowProbe.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>

#include "viewer/Unit1.h"
#include "viewer/thumbnails/ThumbnailMaker.h"

namespace tarvelo {

TWindowProbe::TWindowProbe(TForm1& window, QString stateFile)
    : QObject(&window), FWindow(window), FStateFile(std::move(stateFile)) {
    FClock.start();
    // How long the event loop went without a turn: a precise 5 ms timer fires at the first turn
    // after each 5 ms, so the longest time between two firings is the longest wait, over-stated
    // by at most 5 ms. (A zero timer, firing at every turn, would keep a core busy and take it
    // from the thumbnails' workers.)
    auto* turns = new QTimer(this);
    turns->setTimerType(Qt::PreciseTimer);
    connect(turns, &QTimer::timeout, this, [this] {
        const qint64 now = FClock.elapsed();
        if (FLastTurn >= 0) FMaxGap = std::max(FMaxGap, now - FLastTurn);
        FLastTurn = now;
    });
    turns->start(5);
    connect(&FWindow, &TForm1::ThumbnailPlaced, this, [this] {
        FLastThumbnailAt = FClock.elapsed();
        if (FFirstThumbnailAt < 0) FFirstThumbnailAt = FLastThumbnailAt;
    });
    auto* writes = new QTimer(this);
    connect(writes, &QTimer::timeout, this, &TWindowProbe::WriteStateFile);
    writes->start(200);
}

void TWindowProbe::WriteStateFile() {
    QJsonObject state;
    QJsonArray thumbs;
    const TThumbnailList& list = FWindow.ThumbnailList();
    QWidget* holder = FWindow.ThumbnailScroll->widget();
    // The first 100 in detail: enough for any check, and cheap for a folder of thousands.
    for (int i = 0; i < std::min(list.Count(), 100); ++i) {
        const QRect place = list.Place(i);
        QJsonObject o;
        o["x"] = place.x();
        o["y"] = place.y();
        o["w"] = place.width();
        o["h"] = place.height();
        o["path"] = list.Path(i);
        const QPoint global = holder->mapToGlobal(place.topLeft() + QPoint(50, 50));
        o["screenX"] = global.x();
        o["screenY"] = global.y();
        thumbs.append(o);
    }
    state["thumbnails"] = thumbs;
    state["thumbnailCount"] = list.Count();
    // What the thumbnails' bitmaps hold, and how many are controls now.
    state["thumbnailBytes"] = list.HeldBytes();
    state["thumbnailControls"] = static_cast<qint64>(list.Controls().size());
    state["shown"] = QString::fromStdU16String(FWindow.PictureControl->FileName());
    QJsonArray rows;
    for (const TSummaryRow& row : FWindow.Summary().Rows())
        rows.append(QJsonArray{QString::fromStdU16String(row.label), QString::fromStdU16String(row.value)});
    state["rows"] = rows;
    // Where the picture is drawn, on the screen (its centre), and the window's place.
    const QPoint picture = FWindow.PictureControl->mapToGlobal(FWindow.PictureControl->DestRect().center());
    state["pictureX"] = picture.x();
    state["pictureY"] = picture.y();
    state["pictureHeight"] = FWindow.PictureControl->DestRect().height();
    state["pictureWidth"] = FWindow.PictureControl->DestRect().width();
    // The pane's centre on the screen, and the picture pixel shown there (upright, full size).
    QWidget* viewport = FWindow.DropPanel->viewport();
    const QPoint paneCentre = viewport->rect().center();
    const QPoint paneOnScreen = viewport->mapToGlobal(paneCentre);
    state["paneX"] = paneOnScreen.x();
    state["paneY"] = paneOnScreen.y();
    const QRect dest = FWindow.PictureControl->DestRect();
    const QPoint inPicture = FWindow.PictureControl->mapFrom(viewport, paneCentre) - dest.topLeft();
    const QSize full = FWindow.PictureControl->FullSize();
    if (!dest.isEmpty()) {
        state["panePictureX"] = qint64(inPicture.x()) * full.width() / dest.width();
        state["panePictureY"] = qint64(inPicture.y()) * full.height() / dest.height();
    }
    const QRect window = FWindow.geometry();
    state["window"] = QJsonArray{window.x(), window.y(), window.width(), window.height()};
    state["fullScreen"] = FWindow.FullScreen();
    state["listedFolder"] = FWindow.ListedFolder();
    state["zoom"] = FWindow.FitCheck->isChecked() ? 0 : FWindow.ZoomSlider->value();
    // Compare: the middle of each picture on the screen, and the zoom both share.
    state["comparing"] = FWindow.Comparing();
    if (FWindow.Comparing()) {
        const TComparePane& compare = FWindow.ComparePane();
        for (int side = 0; side < 2; ++side) {
            const QPoint middle = compare.mapToGlobal(compare.PictureRect(side).center());
            state[side == 0 ? "compareLeftX" : "compareRightX"] = middle.x();
            state[side == 0 ? "compareLeftY" : "compareRightY"] = middle.y();
        }
        state["compareZoom"] = compare.Zoom();
        state["compareReady"] = compare.Ready();
    }
    // Nothing cut off or covered: the thumbnail list's bars and widths, the mark of the shown
    // picture, the EXIF list's columns, and where its first row is on the screen.
    int rightmost = 0;
    bool markAroundShown = false;
    const QString shown = QString::fromStdU16String(FWindow.PictureControl->FileName());
    for (TDDImage* t : list.Controls()) {
        rightmost = std::max(rightmost, t->geometry().right());
        if (QString::fromStdU16String(t->FileName()) == shown && FWindow.ShownMark()->isVisible() &&
            FWindow.ShownMark()->geometry().contains(t->geometry()))
            markAroundShown = true;
    }
    // A point of the mark's frame on the screen, and whether the list shows it.
    const QRect mark = FWindow.ShownMark()->geometry();
    const QPoint markPoint = holder->mapToGlobal(mark.topLeft() + QPoint(1, mark.height() / 2));
    state["markScreenX"] = markPoint.x();
    state["markScreenY"] = markPoint.y();
    const QRect listOnScreen(FWindow.ThumbnailScroll->viewport()->mapToGlobal(QPoint(0, 0)),
                             FWindow.ThumbnailScroll->viewport()->size());
    state["markInView"] = FWindow.ShownMark()->isVisible() && listOnScreen.contains(markPoint);
    state["thumbListHorizontalBar"] = FWindow.ThumbnailScroll->horizontalScrollBar()->isVisible();
    state["thumbListViewportWidth"] = FWindow.ThumbnailScroll->viewport()->width();
    state["thumbListRightmost"] = rightmost;
    state["markAroundShown"] = markAroundShown;
    state["exifColumns"] = QJsonArray{FWindow.ExifTable->columnWidth(0), FWindow.ExifTable->columnWidth(1)};
    state["exifViewportWidth"] = FWindow.ExifTable->viewport()->width();
    state["exifHorizontalBar"] = FWindow.ExifTable->horizontalScrollBar()->isVisible();
    if (FWindow.ExifTable->rowCount() > 0) {
        const QRect cell = FWindow.ExifTable->visualItemRect(FWindow.ExifTable->item(0, 1));
        const QPoint at = FWindow.ExifTable->viewport()->mapToGlobal(cell.center());
        state["exifRowX"] = at.x();
        state["exifRowY"] = at.y();
    }
    state["mapEnabled"] = FWindow.MapButton->isEnabled();
    // The window's own texts, in the language it speaks: the map button, the status line, and
    // the open popup menu's entries (submenus' titles included).
    state["mapText"] = FWindow.MapButton->text();
    state["status"] = FWindow.Acting().StatusText();
    state["title"] = FWindow.windowTitle();
    QJsonArray menu;
    if (const auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        for (const QAction* action : popup->actions())
            if (!action->isSeparator()) menu.append(action->text());
    state["popupMenu"] = menu;
    const QPoint button = FWindow.MapButton->mapToGlobal(QPoint(70, 12));
    state["mapX"] = button.x();
    state["mapY"] = button.y();
    // 0 idle, 1 running, 2 asked to stop.
    state["searching"] = static_cast<int>(FWindow.Scan().Phase());
    state["maxGapMs"] = FMaxGap;
    state["firstThumbnailMs"] = FFirstThumbnailAt;
    state["lastThumbnailMs"] = FLastThumbnailAt;
    // Whether the font draws every character of the labels (no empty boxes).
    const QFontMetrics metrics(FWindow.ExifTable->font());
    bool drawable = true;
    for (const String& label : TExifSummary::Labels())
        for (const QChar c : QString::fromStdU16String(label))
            if (!metrics.inFont(c)) drawable = false;
    state["labelsDrawable"] = drawable;
    state["font"] = QFontInfo(FWindow.ExifTable->font()).family();
    // Replaced in one step, so that a reader never finds it missing or half written; not synced,
    // which would hold the window's thread five times a second.
    WriteWholeUnsynced(FStateFile, QJsonDocument(state).toJson());
}

}  // namespace tarvelo
