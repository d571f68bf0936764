// The viewer's arithmetic and rules without widgets: thumbnail places and bitmap sizes, zoomed
// sizes, picture extensions, the folder filter, and the folder scan's state machine.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "rtl/Translate.h"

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
// The zoom bar: 5 % to 800 %, a step of 5 % for its arrows and 25 % for a page (the + and - keys);
// a notch of the wheel with Ctrl zooms 1.25 times.
constexpr int kZoomMin = 5;
constexpr int kZoomMax = 800;
constexpr int kZoomSmallStep = 5;
constexpr int kZoomPageStep = 25;
constexpr double kWheelZoomFactor = 1.25;
// A wheel's notch, in the eighths of a degree it reports.
constexpr int kWheelNotch = 120;

// The zoom `pages` page steps from `percent`, within the limits.
int SteppedZoom(int percent, int pages);
// The zoom `notches` wheel notches from `percent`: 1.25 times a notch, rounded, within the
// limits; a change of at least one percent when rounding would leave it where it was.
int WheelZoom(int percent, int notches);
// Where a point at `at` lies along a span of `length` from `start`, as a fraction of it (0 to 1).
double FractionAlong(int at, int start, int length);
// The scroll position that brings the point at `fraction` of a span that now starts at `start`
// and is `length` long back under `at`.
int ScrollKeeping(double fraction, int start, int length, int at);

// The listed pictures to prepare while picture `shown` of `count` is on show, nearest first: two
// ahead in the direction the person is moving (+1 or -1), then one behind.
std::vector<int> PrepareAround(int shown, int count, int direction);

// Moving through a list of `count` pictures from the one at `at` (-1: none of the list is shown):
// `step` places on, within the list; from none, the first for a step forward and the last for a
// step back. -1 for an empty list.
int SteppedIndex(int at, int step, int count);
// The slideshow's next picture: the one after `at`, the first after the last or from none.
int LoopedNext(int at, int count);
// What shows when picture `at` leaves the list: the next one, else the one before; -1 for none.
int IndexAfterLeaving(int at, int count);

// The orders the thumbnail list can be in. Ties, and the name order itself, follow the file
// manager's order of the names.
enum class TSortKey { Name, DateTaken, Modified, Size, Rating };
// What a picture is ordered by: the date it was taken (EXIF DateTimeOriginal, else
// DateTimeDigitized, else the file's time), the file's time, its size, its rating (-1 rejected,
// 0 none, 1 to 5). Times as TDateTime.
struct TSortFacts {
    double dateTaken = 0;
    double modified = 0;
    long long size = 0;
    int rating = 0;
};
// Every order, with its name in the settings file and its text in the list's menu.
struct TSortKeyNames {
    TSortKey key;
    const char* setting;
    const char* menu;  // UTF-8, translated in the list's menu's context
};
inline constexpr TSortKeyNames kSortKeys[] = {
    {TSortKey::Name, "name", TARVELO_TRANSLATE_NOOP("tarvelo::TFolderSession", "名前順")},
    {TSortKey::DateTaken, "dateTaken", TARVELO_TRANSLATE_NOOP("tarvelo::TFolderSession", "撮影日時順")},
    {TSortKey::Modified, "modified", TARVELO_TRANSLATE_NOOP("tarvelo::TFolderSession", "更新日時順")},
    {TSortKey::Size, "size", TARVELO_TRANSLATE_NOOP("tarvelo::TFolderSession", "サイズ順")},
    {TSortKey::Rating, "rating", TARVELO_TRANSLATE_NOOP("tarvelo::TFolderSession", "評価順")}};

// Which pictures the list shows: those rated at least `minimumRating` stars (0: any, rated or
// not), of the colour label `label` (empty: any), and without the rejected ones when
// `hideRejects`. A reject is never "rated at least" one star.
struct TListFilter {
    int minimumRating = 0;
    std::string label;
    bool hideRejects = false;
    // Pictures with more than this share (in percent) of their pixels clipped, over and under
    // together, are hidden; 0: none is.
    double maxClipped = 0;
    // Only the pictures with this keyword (a hierarchical one by its leaf too); and only those
    // whose title, caption, headline, keywords or file name hold every word of `search` (letters
    // of the Latin alphabet in either case). Neither is kept between runs.
    std::string keyword{};
    std::string search{};
    bool Active() const { return MarksActive() || maxClipped > 0 || CaptionsActive(); }
    bool CaptionsActive() const { return !keyword.empty() || !search.empty(); }
    // By a picture's keywords and the texts searched (its title, caption, headline, keywords and
    // file name, in any order).
    bool PassesCaptions(const std::vector<std::string>& keywords,
                        const std::vector<std::string>& texts) const;
    // Whether it filters by the marks (read before any thumbnail is made).
    bool MarksActive() const { return minimumRating > 0 || !label.empty() || hideRejects; }
    bool Passes(int rating, const std::string& pictureLabel) const;
    // By the shares clipped (negative: not known, which passes).
    bool PassesClipping(double over, double under) const;
    bool operator==(const TListFilter&) const = default;
};
// How two pictures compare by `key` alone: negative, zero or positive (Name: always zero).
int CompareBy(const TSortFacts& a, const TSortFacts& b, TSortKey key);
// The list's order for pictures given in name order: a stable sort by the key, the whole order
// reversed when descending. Positions into `facts`.
std::vector<int> SortedOrder(std::span<const TSortFacts> facts, TSortKey key, bool descending);

// A rectangle on the screen, for the rules that do without a toolkit.
struct TRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// The window's size at the first start: about two thirds of the screen's available area.
TSize FirstWindowSize(const TRect& available);

// Whether the window's kept place is used at start: it must have a size and overlap one of the
// screens' available areas (a place on a screen since taken away is not used).
bool UseKeptPlace(const TRect& kept, std::span<const TRect> screens);

// A rating as the list and the caption show it: "★★★" for three stars, "✕" for a reject, nothing
// for none (UTF-8).
std::string StarsText(int rating);

// RAW+JPEG pairs: a RAW file and a JPEG or HEIF file of the same base name (the name before its
// last dot, case aside, as cameras write IMG_0001.CR2 beside IMG_0001.JPG) in one folder are one
// photograph, listed once by the JPEG. Of a folder's file names, those of RAW files that have
// such a twin.
std::vector<bool> TwinnedRaws(const std::vector<std::string>& names);
// The files of `name` (of the folder whose file names are `names`) that go with it as one
// photograph: with `pairs`, its RAW twins when it is a JPEG or HEIF file; and the XMP sidecars
// of it and of those (NAME.EXT.xmp, and NAME.xmp when a RAW file is among them), as darktable,
// digiKam and Lightroom write them. Not `name` itself; in the order of `names`.
std::vector<std::string> PhotographCompanions(const std::string& name, const std::vector<std::string>& names,
                                              bool pairs);
// The name a companion takes when the photograph's file `from` is renamed `to`: the part after
// the old base name kept after the new one ("IMG_1.CR2.xmp" for "IMG_1.JPG" renamed "beach.JPG"
// is "beach.CR2.xmp").
std::string CompanionRenamed(const std::string& companion, const std::string& from, const std::string& to);

// One of .jpg .jpeg .gif .png .bmp .ico .webp .tif .tiff .heic .heif .avif or a camera RAW
// format's (.cr2 .cr3 .nef .arw .dng .orf .rw2 .raf ...), compared without regard to case.
bool IsPictureFileName(const std::string& name);
// The tree's filter: false keeps a folder out (not a folder, a blank parsing name, the control
// panel, the recycle bin, a .zip/.cab/.lzh archive).
bool CanAddFolder(bool isFolder, const std::string& parsingName, const std::string& displayName);

// The folder scan's phase. A choice during a scan asks it to stop at its next step; the session's
// timer then starts the scan of the last choice.
enum class TScanPhase { Idle, Running, StopRequested };

// The folder scan's state: its phase, and a new scan once the running one stopped for a later
// choice. The folder session supplies what a scan does. A scan runs as steps that the event loop calls one
// after another, never from inside each other: the listing begins in Change and reports its end with Ended.
class TScanState {
  public:
    struct Actions {
        std::function<void()> clearThumbnails;
        // Begins listing the chosen folder. The listing asks `running` before each step, stops
        // when it is false, and calls Ended once it has ended (at once or later).
        std::function<void(const std::function<bool()>& running)> listFolder;
        std::function<void()> startTimer;
    };

    // The change handler's decision for the chosen folder (a directory, or a virtual node).
    // Returns true when it began a scan (entered idle with a directory).
    bool Change(bool isDirectory, const Actions& actions);
    // The listing begun by Change has ended, done or stopped: the state is idle again, and the
    // timer is started when a choice came during the scan.
    void Ended();
    // A stop request from closing the window: a running scan stops at its next step.
    void RequestStop() {
        if (FPhase == TScanPhase::Running) FPhase = TScanPhase::StopRequested;
    }
    // Checked by the scan before each step.
    bool Running() const { return FPhase == TScanPhase::Running; }
    TScanPhase Phase() const { return FPhase; }

  private:
    TScanPhase FPhase = TScanPhase::Idle;
    std::function<void()> FStartTimer;
};

}  // namespace tarvelo
