#include "viewer/app/WindowProbe.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>

#include "dragdrop/DragPanelImage.h"
#include "summary/ExifSummary.h"
#include "viewer/browse/ThumbnailList.h"
#include "viewer/logic/ViewerLogic.h"
#include "viewer/picture/ComparePane.h"
#include "viewer/thumbnails/ThumbnailMaker.h"

namespace tarvelo {

TWindowProbe::TWindowProbe(QObject* parent, TProbedWindow& window, QString stateFile)
    : QObject(parent), FWindow(window), FStateFile(std::move(stateFile)) {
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
    FWindow.ProbeThumbnails([this] {
        FLastThumbnailAt = FClock.elapsed();
        if (FFirstThumbnailAt < 0) FFirstThumbnailAt = FLastThumbnailAt;
    });
    auto* writes = new QTimer(this);
    connect(writes, &QTimer::timeout, this, &TWindowProbe::WriteStateFile);
    writes->start(200);
}

void TWindowProbe::WriteStateFile() {
    const TProbedWindow::TControls c = FWindow.ProbedControls();
    QJsonObject state;
    QJsonArray thumbs;
    const TThumbnailList& list = FWindow.ProbedList();
    QWidget* holder = c.thumbnails->widget();
    const QRect listShown(c.thumbnails->viewport()->mapToGlobal(QPoint(0, 0)),
                          c.thumbnails->viewport()->size());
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
        // Whether a click there reaches it: within the list's view, not scrolled away.
        o["inView"] = listShown.contains(global);
        thumbs.append(o);
    }
    state["thumbnails"] = thumbs;
    // The list's view on the screen: where a thumbnail must be for a click to reach it.
    state["listView"] = QJsonArray{listShown.x(), listShown.y(), listShown.width(), listShown.height()};
    state["thumbnailCount"] = list.Count();
    // What the thumbnails' bitmaps hold, and how many are controls now.
    state["thumbnailBytes"] = list.HeldBytes();
    state["thumbnailControls"] = static_cast<qint64>(list.Controls().size());
    state["shown"] = QString::fromStdU16String(c.picture->FileName());
    QJsonArray rows;
    for (const TSummaryRow& row : FWindow.ProbedSummary().Rows())
        rows.append(QJsonArray{QString::fromStdU16String(row.label), QString::fromStdU16String(row.value)});
    state["rows"] = rows;
    // Where the picture is drawn, on the screen (its centre), and the window's place.
    const QPoint picture = c.picture->mapToGlobal(c.picture->DestRect().center());
    state["pictureX"] = picture.x();
    state["pictureY"] = picture.y();
    state["pictureHeight"] = c.picture->DestRect().height();
    state["pictureWidth"] = c.picture->DestRect().width();
    const QPoint pictureTopLeft = c.picture->mapToGlobal(c.picture->DestRect().topLeft());
    state["pictureRect"] = QJsonArray{pictureTopLeft.x(), pictureTopLeft.y(), c.picture->DestRect().width(),
                                      c.picture->DestRect().height()};
    // The pane's centre on the screen, and the picture pixel shown there (upright, full size).
    QWidget* viewport = c.pane->viewport();
    const QPoint paneCentre = viewport->rect().center();
    const QPoint paneOnScreen = viewport->mapToGlobal(paneCentre);
    state["paneX"] = paneOnScreen.x();
    state["paneY"] = paneOnScreen.y();
    const QRect dest = c.picture->DestRect();
    const QPoint inPicture = c.picture->mapFrom(viewport, paneCentre) - dest.topLeft();
    const QSize full = c.picture->FullSize();
    if (!dest.isEmpty()) {
        state["panePictureX"] = qint64(inPicture.x()) * full.width() / dest.width();
        state["panePictureY"] = qint64(inPicture.y()) * full.height() / dest.height();
    }
    const QRect window = c.window->geometry();
    state["window"] = QJsonArray{window.x(), window.y(), window.width(), window.height()};
    state["fullScreen"] = FWindow.ProbedFullScreen();
    state["listedFolder"] = FWindow.ProbedListedFolder();
    state["zoom"] = c.fit->isChecked() ? 0 : c.zoom->value();
    // Compare: the middle of each picture on the screen, and the zoom both share.
    const TComparePane* comparing = FWindow.ProbedCompare();
    state["comparing"] = comparing != nullptr;
    if (comparing) {
        const TComparePane& compare = *comparing;
        for (int side = 0; side < 2; ++side) {
            const QPoint middle = compare.mapToGlobal(compare.PictureRect(side).center());
            state[side == 0 ? "compareLeftX" : "compareRightX"] = middle.x();
            state[side == 0 ? "compareLeftY" : "compareRightY"] = middle.y();
        }
        QJsonArray sides, rects;
        for (int side = 0; side < compare.Count(); ++side) {
            const QPoint middle = compare.mapToGlobal(compare.PictureRect(side).center());
            sides.append(QJsonArray{middle.x(), middle.y()});
            const QRect r = compare.PictureRect(side);
            const QPoint topLeft = compare.mapToGlobal(r.topLeft());
            rects.append(QJsonArray{topLeft.x(), topLeft.y(), r.width(), r.height()});
        }
        state["compareSides"] = sides;
        state["compareRects"] = rects;
        state["compareZoom"] = compare.Zoom();
        state["compareReady"] = compare.Ready();
    }
    // Nothing cut off or covered: the thumbnail list's bars and widths, the mark of the shown
    // picture, the EXIF list's columns, and where its first row is on the screen.
    int rightmost = 0;
    bool markAroundShown = false;
    const QString shown = QString::fromStdU16String(c.picture->FileName());
    for (TDDImage* t : list.Controls()) {
        rightmost = std::max(rightmost, t->geometry().right());
        if (QString::fromStdU16String(t->FileName()) == shown && c.shownMark->isVisible() &&
            c.shownMark->geometry().contains(t->geometry()))
            markAroundShown = true;
    }
    // A point of the mark's frame on the screen, and whether the list shows it.
    const QRect mark = c.shownMark->geometry();
    const QPoint markPoint = holder->mapToGlobal(mark.topLeft() + QPoint(1, mark.height() / 2));
    state["markScreenX"] = markPoint.x();
    state["markScreenY"] = markPoint.y();
    const QRect listOnScreen(c.thumbnails->viewport()->mapToGlobal(QPoint(0, 0)),
                             c.thumbnails->viewport()->size());
    state["markInView"] = c.shownMark->isVisible() && listOnScreen.contains(markPoint);
    state["thumbListHorizontalBar"] = c.thumbnails->horizontalScrollBar()->isVisible();
    state["thumbListViewportWidth"] = c.thumbnails->viewport()->width();
    state["thumbListRightmost"] = rightmost;
    state["markAroundShown"] = markAroundShown;
    state["exifColumns"] = QJsonArray{c.exifRows->columnWidth(0), c.exifRows->columnWidth(1)};
    state["exifViewportWidth"] = c.exifRows->viewport()->width();
    state["exifHorizontalBar"] = c.exifRows->horizontalScrollBar()->isVisible();
    if (c.exifRows->rowCount() > 0) {
        const QRect cell = c.exifRows->visualItemRect(c.exifRows->item(0, 1));
        const QPoint at = c.exifRows->viewport()->mapToGlobal(cell.center());
        state["exifRowX"] = at.x();
        state["exifRowY"] = at.y();
    }
    state["mapEnabled"] = c.mapButton->isEnabled();
    // The window's own texts, in the language it speaks: the map button, the status line, and
    // the open popup menu's entries (submenus' titles included).
    state["mapText"] = c.mapButton->text();
    state["status"] = FWindow.ProbedStatus();
    state["marksPending"] = FWindow.ProbedMarksPending();
    state["unreadableCount"] = FWindow.ProbedUnreadable();
    state["listLine"] = FWindow.ProbedListLine();
    state["pictureFacts"] = FWindow.ProbedPictureFacts();
    // The list's search field and the caption panel, by their names: where their fields are on
    // the screen and what they hold.
    const auto field = [](const QWidget* w) {
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        QJsonObject f;
        f["rect"] = QJsonArray{at.x(), at.y(), w->width(), w->height()};
        if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
            f["text"] = line->text();
            f["placeholder"] = line->placeholderText();
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(w)) {
            f["text"] = text->toPlainText();
            f["placeholder"] = text->placeholderText();
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            f["text"] = label->text();
        }
        return f;
    };
    if (const auto* search = c.window->findChild<QLineEdit*>("ListSearch"))
        state["listSearch"] = field(search);
    QJsonObject panel;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() != "CaptionPanel") continue;
        panel["shown"] = top->isVisible();
        panel["active"] = top->isActiveWindow();
        for (const QWidget* w : top->findChildren<QWidget*>())
            if (w->objectName().startsWith("Caption") && w->isVisible()) panel[w->objectName()] = field(w);
    }
    state["captionPanel"] = panel;
    state["selectedCount"] = list.SelectedCount();
    state["title"] = c.window->windowTitle();
    QJsonArray menu;
    if (const auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        for (const QAction* action : popup->actions())
            if (!action->isSeparator()) menu.append(action->text());
    state["popupMenu"] = menu;
    const QPoint button = c.mapButton->mapToGlobal(QPoint(70, 12));
    state["mapX"] = button.x();
    state["mapY"] = button.y();
    // 0 idle, 1 running, 2 asked to stop.
    state["searching"] = static_cast<int>(FWindow.ProbedScan().Phase());
    state["maxGapMs"] = FMaxGap;
    state["firstThumbnailMs"] = FFirstThumbnailAt;
    state["lastThumbnailMs"] = FLastThumbnailAt;
    // Whether the font draws every character of the labels (no empty boxes).
    const QFontMetrics metrics(c.exifRows->font());
    bool drawable = true;
    for (const String& label : TExifSummary::Labels())
        for (const QChar c : QString::fromStdU16String(label))
            if (!metrics.inFont(c)) drawable = false;
    state["labelsDrawable"] = drawable;
    state["font"] = QFontInfo(c.exifRows->font()).family();
    // Replaced in one step, so that a reader never finds it missing or half written; not synced,
    // which would hold the window's thread five times a second.
    WriteWholeUnsynced(FStateFile, QJsonDocument(state).toJson());
}

}  // namespace tarvelo
