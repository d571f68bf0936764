// The viewer's rules without widgets.
#include <gtest/gtest.h>

#include "viewer/ViewerLogic.h"

namespace tarvelo {
namespace {

// Checks the grid, size, zoom and name rules as plain calls with expected values, then drives
// TScanState through whole scans without a window. A scan is one call of Change, which takes three
// callbacks: clear the list, list the folder, start a timer. The listing callback asks running()
// before each entry, so a stop or a new choice made inside an entry takes effect before the next
// one. Recorder logs these callbacks and lets a test call back into the same state in mid-scan.
TEST(ViewerLogic, ThumbnailPlaces) {
    // Two columns with a pitch of 120 and a margin of 10: index 5 is column 1, row 2, giving x =
    // 10 + 120 and y = 10 + 2 * 120 = 250.
    EXPECT_EQ(ThumbnailPlace(0, 0), (TSize{10, 10}));
    EXPECT_EQ(ThumbnailPlace(1, 0), (TSize{130, 10}));
    EXPECT_EQ(ThumbnailPlace(2, 0), (TSize{10, 130}));
    EXPECT_EQ(ThumbnailPlace(5, 0), (TSize{130, 250}));
    EXPECT_EQ(ThumbnailPlace(2, 100), (TSize{10, 30})) << "the scroll position is taken into account";
}

TEST(ViewerLogic, ThumbnailListHeights) {
    // Every row begun counts, plus the margin; an empty list keeps the margin alone.
    const std::pair<int, int> cases[] = {{0, 10}, {1, 130}, {2, 130}, {3, 250}, {4, 250}, {5, 370}};
    // Five thumbnails begin three rows, so 10 + 3 * 120 = 370.
    for (const auto& [count, height] : cases) EXPECT_EQ(ThumbnailListHeight(count), height) << count;
}

TEST(ScanState, CountsThePlacedThumbnailsOfTheRunningScan) {
    TScanState state;
    std::vector<TSize> places;
    auto list = [&](const std::function<bool()>& running) {
        for (int i = 0; i < 3 && running(); ++i) {
            // The place is read before the counter moves on; in the other order the first
            // thumbnail would land in the second cell.
            places.push_back(state.NextPlace());
            state.ThumbnailPlaced();
        }
        // The count has to be checked inside the listing, because it is back at 0 once Change
        // returns.
        EXPECT_EQ(state.ImgCounter(), 3);
    };
    EXPECT_TRUE(state.Change(true, {[] {}, list, [] {}}));
    EXPECT_EQ(places, (std::vector<TSize>{{10, 10}, {130, 10}, {10, 130}}));
    EXPECT_EQ(state.ImgCounter(), 0) << "a new scan starts from the first cell";
}

TEST(ViewerLogic, ThumbnailBitmapSizes) {
    struct Case {
        int w, h;
        TSize held;
    } cases[] = {{300, 100, {100, 33}}, {100, 300, {33, 100}}, {150, 150, {100, 100}}, {101, 100, {100, 99}},
                 {80, 60, {80, 60}},     {100, 100, {100, 100}}, {100, 101, {99, 100}}, {4000, 3000, {100, 75}},
                 {1, 1000, {0, 100}},    {60, 80, {60, 80}}};
    // The longer side is brought down to 100 and the other follows, rounded down: 101x100 gives
    // 100 * 100 / 101 = 99. Smaller pictures are not enlarged, and a very thin one can reach a
    // width of 0.
    for (const Case& c : cases) EXPECT_EQ(ThumbnailBitmapSize(c.w, c.h), c.held) << c.w << "x" << c.h;
}

TEST(ViewerLogic, ZoomArithmetic) {
    EXPECT_EQ(ZoomedSize(640, 480, 150), (TSize{960, 720}));
    // Fractions are dropped, not rounded: 333 * 5 / 100 = 16.65 becomes 16, and 12.5 becomes 12.
    EXPECT_EQ(ZoomedSize(333, 250, 5), (TSize{16, 12}));
    EXPECT_EQ(ZoomedSize(640, 480, 800), (TSize{5120, 3840}));
    EXPECT_EQ(ZoomedSize(0, 0, 100), (TSize{0, 0}));
}

TEST(ViewerLogic, PictureNamesAndTheFolderFilter) {
    for (const char* yes : {"a.jpg", "PHOTO.JPG", "b.JpEg", "/x/c.gif", "d.png", "e.bmp", "f.ico", "dir.x/g.png",
                            "h.webp", "i.tif", "j.TIFF", "IMG_0001.HEIC", "k.heif", "l.avif"})
        EXPECT_TRUE(IsPictureFileName(yes)) << yes;
    // The whole last extension has to match, and a dot in a folder's name does not count as one.
    for (const char* no : {"photo.jpe", "photo.tiff2", "photo", "dir.jpg/name", ".jpgx", "a.jpg.txt", "a.heics"})
        EXPECT_FALSE(IsPictureFileName(no)) << no;
    EXPECT_TRUE(CanAddFolder(true, "/home/u/Pictures", "Pictures"));
    EXPECT_FALSE(CanAddFolder(false, "/home/u/file", "file"));
    EXPECT_FALSE(CanAddFolder(true, "   ", "x"));
    // The directory flag is true here, so the refusal has to come from the path or the name.
    EXPECT_FALSE(CanAddFolder(true, "::{21EC2020}", "コントロール パネル"));
    EXPECT_FALSE(CanAddFolder(true, "::{645FF040}", "ごみ箱"));
    for (const char* archive : {"/a/b.zip", "/a/B.CAB", "/a/c.lzh"}) EXPECT_FALSE(CanAddFolder(true, archive, "x"));
}

// A scan whose folder listing is a sequence of steps; each step may run nested handlers. The
// folder is the one the window chose; the scan hands it back unchanged to the listing.
struct Recorder {
    TScanState state;
    std::vector<std::string> log;
    std::vector<std::function<void()>> nested;  // run at each entry of the next scan, in order
    int timerStarts = 0;
    bool Change(const std::string& folder, bool isDirectory) { return state.Change(isDirectory, Actions(folder)); }
    TScanState::Actions Actions(const std::string& folder) {
        // The callbacks hold this Recorder's address, so it must stay in place until Change
        // returns.
        return {[this] { log.push_back("clear"); },
                [this, folder](const std::function<bool()>& running) {
                    log.push_back("scan " + folder);
                    for (size_t i = 0; i < 5 && running(); ++i) {
                        log.push_back("entry");
                        // Handlers are matched to entries by index; an empty one lets its entry
                        // pass without interference.
                        if (i < nested.size() && nested[i]) nested[i]();
                    }
                },
                [this] { ++timerStarts; }};
    }
};

TEST(ScanState, Transitions) {
    Recorder r;
    // Idle + directory: a scan to its end.
    EXPECT_TRUE(r.Change("/pics", true));
    EXPECT_EQ(r.log, (std::vector<std::string>{"clear", "scan /pics", "entry", "entry", "entry", "entry", "entry"}));
    EXPECT_EQ(r.state.Phase(), TScanPhase::Idle);
    EXPECT_EQ(r.timerStarts, 0);
    // Idle + a virtual folder: the list is cleared.
    r.log.clear();
    // False means that no scan ran, although the clear callback did.
    EXPECT_FALSE(r.Change("", false));
    EXPECT_EQ(r.log, std::vector<std::string>{"clear"});
    // The root is listed as chosen.
    r.log.clear();
    r.Change("/", true);
    EXPECT_EQ(r.log[1], "scan /");
}

TEST(ScanState, ChoicesDuringAScanGiveOneNewScanForTheTimer) {
    Recorder r;
    // Three quick choices (one of them virtual) during the scan: it stops after its current entry.
    r.nested = {[&] {
        // A nested Change returns at once without clearing or listing; it turns the running scan's
        // phase to StopRequested, and later choices leave it there.
        EXPECT_FALSE(r.Change("/b", true));
        EXPECT_EQ(r.state.Phase(), TScanPhase::StopRequested);
        EXPECT_FALSE(r.Change("", false));
        EXPECT_FALSE(r.Change("/c", true));
        EXPECT_EQ(r.state.Phase(), TScanPhase::StopRequested);
    }};
    r.Change("/a", true);
    // Neither /b nor /c appears: the nested calls run no listing of their own, and the new scan is
    // left to whoever handles the timer.
    EXPECT_EQ(r.log, (std::vector<std::string>{"clear", "scan /a", "entry"}));
    EXPECT_EQ(r.timerStarts, 1) << "one new scan follows";
    // The phase is Idle again even with a new scan due, so a later Change can start it directly.
    EXPECT_EQ(r.state.Phase(), TScanPhase::Idle);
    EXPECT_EQ(r.state.ImgCounter(), 0);
}

TEST(ScanState, ClosingDuringAScanStopsIt) {
    Recorder r;
    // The stop comes in the second entry, so running() turns false before the third and two
    // entries are logged.
    r.nested = {nullptr, [&] { r.state.RequestStop(); }};
    r.Change("/a", true);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "entry"), 2) << "no further entry after the stop";
    EXPECT_EQ(r.state.Phase(), TScanPhase::Idle);
    TScanState idle;
    // With no scan to stop, the request leaves no trace that could hold up a later one.
    idle.RequestStop();
    EXPECT_EQ(idle.Phase(), TScanPhase::Idle);
}

}  // namespace
}  // namespace tarvelo
