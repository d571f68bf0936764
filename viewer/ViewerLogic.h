// The viewer's arithmetic and rules without widgets: thumbnail places and bitmap sizes, zoomed
// sizes, picture extensions, the folder filter, and the folder scan's state machine.
#pragma once

#include <functional>
#include <string>

namespace tarvelo {

struct TSize {
    int width = 0;
    int height = 0;
    bool operator==(const TSize&) const = default;
};

// The thumbnail list's grid: cells of 120 pixels, two to a row, the first 10 pixels from the
// list's corner; each thumbnail is a 100 x 100 box at its cell's corner.
constexpr int kThumbnailCell = 120;
constexpr int kThumbnailMargin = 10;
constexpr int kThumbnailColumns = 2;
constexpr int kThumbnailBox = 100;

// The place of thumbnail n (from 0) in the grid, for a list scrolled down by scrollY.
TSize ThumbnailPlace(int n, int scrollY);
// The height of a list holding `count` thumbnails: every row begun, and the margin.
int ThumbnailListHeight(int count);
// The size a picture of w x h is held at in a 100 x 100 thumbnail: wider than high and wider than
// 100 -> 100 x trunc(100 h / w); else higher than 100 -> trunc(100 w / h) x 100; else whole.
TSize ThumbnailBitmapSize(int width, int height);
// A picture's size at a zoom of `percent`: each side * percent / 100, the fraction dropped.
TSize ZoomedSize(int width, int height, int percent);
// One of .jpg .jpeg .gif .png .bmp .ico .webp .tif .tiff .heic .heif .avif, compared without
// regard to case.
bool IsPictureFileName(const std::string& name);
// The tree's filter: false keeps a folder out (not a folder, a blank parsing name, the control
// panel, the recycle bin, a .zip/.cab/.lzh archive).
bool CanAddFolder(bool isFolder, const std::string& parsingName, const std::string& displayName);

// The folder scan's phase. A choice during a scan asks it to stop after its current entry; the
// window's timer then starts the scan of the last choice.
enum class TScanPhase { Idle, Running, StopRequested };

// The folder scan's state: its phase and the thumbnails placed by the running scan. The window
// supplies what a scan does.
class TScanState {
public:
    struct Actions {
        std::function<void()> clearThumbnails;
        // Lists the chosen folder, asking `running` before each entry and stopping when it is false.
        std::function<void(const std::function<bool()>& running)> listFolder;
        std::function<void()> startTimer;
    };

    // The change handler's decision for the chosen folder (a directory, or a virtual node).
    // Returns true when it ran a scan (entered idle with a directory).
    bool Change(bool isDirectory, const Actions& actions);
    // A stop request from closing the window: a running scan stops at its next entry.
    void RequestStop() {
        if (FPhase == TScanPhase::Running) FPhase = TScanPhase::StopRequested;
    }
    // Checked by the scan before each entry.
    bool Running() const { return FPhase == TScanPhase::Running; }
    TScanPhase Phase() const { return FPhase; }

    // The thumbnails the running scan has placed, and where the next one goes.
    int ImgCounter() const { return FImgCounter; }
    TSize NextPlace() const { return ThumbnailPlace(FImgCounter, 0); }
    void ThumbnailPlaced() { ++FImgCounter; }

private:
    TScanPhase FPhase = TScanPhase::Idle;
    int FImgCounter = 0;
};

}  // namespace tarvelo
