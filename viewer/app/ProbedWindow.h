// What the tests' probe (TWindowProbe) sees of the main window: its controls by their roles and a
// few facts. The window implements it; the probe knows nothing else of the window.
#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

class QCheckBox;
class QFrame;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QTableWidget;
class QWidget;

namespace tarvelo {

class TComparePane;
class TDDImage;
class TDragAcceptPanel;
class TExifSummary;
class TScanState;
class TThumbnailList;

class TProbedWindow {
  public:
    struct TControls {
        QWidget* window;
        QScrollArea* thumbnails;
        QFrame* shownMark;
        TDDImage* picture;
        TDragAcceptPanel* pane;
        QCheckBox* fit;
        QScrollBar* zoom;
        QTableWidget* exifRows;
        QPushButton* mapButton;
    };
    virtual ~TProbedWindow() = default;

    virtual TControls ProbedControls() const = 0;
    virtual const TThumbnailList& ProbedList() const = 0;
    virtual const TExifSummary& ProbedSummary() const = 0;
    virtual const TScanState& ProbedScan() const = 0;
    virtual QString ProbedListedFolder() const = 0;
    virtual bool ProbedFullScreen() const = 0;
    // The compare pane while comparing, else null.
    virtual const TComparePane* ProbedCompare() const = 0;
    virtual QString ProbedStatus() const = 0;
    // Whether ratings or labels are still being written.
    virtual bool ProbedMarksPending() const = 0;
    // The files of the listed folder that could not be read, and the list's line.
    virtual int ProbedUnreadable() const = 0;
    virtual QString ProbedListLine() const = 0;
    // What is drawn over the picture (TPictureOverlays::Probed) and the all-tags panel: whether
    // it is on show ("allTagsShown"), the "group:name" of each tag it lists ("allTags") and where
    // its tab and its search field are on the screen ("allTagsTab", "allTagsSearch").
    virtual QJsonObject ProbedPictureFacts() const = 0;
    // Calls `placed` each time a thumbnail is placed in the list.
    virtual void ProbeThumbnails(std::function<void()> placed) = 0;
};

}  // namespace tarvelo
