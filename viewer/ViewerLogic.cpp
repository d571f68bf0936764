/*
 * Works out thumbnail places, picture sizes and zoomed sizes, and decides which file names and
 * folders the viewer takes, from plain numbers and strings. The size and name functions keep no
 * state. TScanState does, in `searching`, which lets one folder scan run at a time; the window's
 * own work reaches it through the callbacks in Actions.
 */
#include "ViewerLogic.h"

#include <algorithm>

namespace tarvelo {

TSize ThumbnailPlace(int n, int scrollY) { return TSize{(n % 2) * 120 + 10, (n / 2) * 120 + 10 - scrollY}; }

TSize ThumbnailBitmapSize(int width, int height) {
    if (width <= 0 || height <= 0) return TSize{width, height};
    // A picture wider than high but at most 100 wide is also under 100 high, so it falls through
    // and keeps its size; 400 x 300 becomes 100 x 75.
    if (static_cast<double>(width) / height > 1 && width > 100)
        return TSize{100, static_cast<int>(100LL * height / width)};
    if (height > 100) return TSize{static_cast<int>(100LL * width / height), 100};
    return TSize{width, height};
}

TSize ZoomedSize(int width, int height, int percent) {
    // The product as a 32-bit signed integer, then divided with the fraction dropped.
    return TSize{static_cast<int>(static_cast<int32_t>(width * percent) / 100),
                 static_cast<int>(static_cast<int32_t>(height * percent) / 100)};
}

namespace {
std::string Lower(std::string s) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}
std::string ExtensionOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Lower(name.substr(dot));
}
}  // namespace

bool IsPictureFileName(const std::string& name) {
    const std::string ext = ExtensionOf(name);
    return ext == ".jpg" || ext == ".jpeg" || ext == ".gif" || ext == ".png" || ext == ".bmp" || ext == ".ico";
}

bool CanAddFolder(bool isFolder, const std::string& parsingName, const std::string& displayName) {
    bool can = true;
    if (!isFolder) can = false;
    const size_t first = parsingName.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) can = false;
    if (displayName == "コントロール パネル") can = false;
    if (displayName == "ごみ箱") can = false;
    const std::string ext = ExtensionOf(parsingName);
    if (ext == ".zip" || ext == ".cab" || ext == ".lzh") can = false;
    return can;
}

// `searching` is 0 when idle, 1 during a scan, 2 once a stop is asked. A call arriving while
// listFolder runs turns 1 into 2, which makes the predicate false; the outer call then starts the
// timer and returns to 0.
bool TScanState::Change(const std::string& path, bool isDirectory, const Actions& actions) {
    if (!isDirectory) {
        if (searching == 0) actions.clearThumbnails();
        else if (searching == 1) searching = 2;
        return false;
    }
    if (searching == 1) {
        searching = 2;
        return false;
    }
    if (searching == 2) return false;
    searching = 1;
    actions.clearThumbnails();
    std::string folder = path;
    if (folder.empty() || folder.back() != '/') folder += '/';
    actions.listFolder(folder, [this] { return searching == 1; });
    ImgCounter = 0;
    if (searching == 2) actions.startTimer();
    searching = 0;
    return true;
}

}  // namespace tarvelo
