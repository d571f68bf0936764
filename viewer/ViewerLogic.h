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

// The place of thumbnail n (from 0) in a grid of 120-pixel cells two wide, the first cell 10
// pixels from the list's corner, for a list scrolled down by scrollY.
TSize ThumbnailPlace(int n, int scrollY);
// The size a picture of w x h is held at in a 100 x 100 thumbnail: wider than high and wider than
// 100 -> 100 x trunc(100 h / w); else higher than 100 -> trunc(100 w / h) x 100; else whole.
TSize ThumbnailBitmapSize(int width, int height);
// A picture's size at a zoom of `percent`: each side * percent / 100, the fraction dropped.
TSize ZoomedSize(int width, int height, int percent);
// One of .jpg .jpeg .gif .png .bmp .ico, compared without regard to case.
bool IsPictureFileName(const std::string& name);
// The tree's filter: false keeps a folder out (not a folder, a blank parsing name, the control
// panel, the recycle bin, a .zip/.cab/.lzh archive).
bool CanAddFolder(bool isFolder, const std::string& parsingName, const std::string& displayName);

// The folder scan's state: searching 0 idle, 1 running, 2 asked to stop; ImgCounter the
// thumbnails placed by the running scan. The window supplies what a scan does.
class TScanState {
public:
    struct Actions {
        std::function<void()> clearThumbnails;
        // Lists the folder: calls `entry` for each entry until it returns false.
        std::function<void(const std::string& folder, const std::function<bool()>& next)> listFolder;
        std::function<void()> startTimer;
    };

    int searching = 0;
    int ImgCounter = 0;

    // The change handler's decision for a folder path (a directory or not).
    // Returns true when it ran a scan (entered idle with a directory).
    bool Change(const std::string& path, bool isDirectory, const Actions& actions);
    // A stop request from closing the window: 1 becomes 2.
    void RequestStop() {
        if (searching == 1) searching = 2;
    }
    // Checked by the scan before each entry.
    bool Running() const { return searching == 1; }
};

}  // namespace tarvelo
