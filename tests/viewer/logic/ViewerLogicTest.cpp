// The viewer's rules without widgets.
#include <gtest/gtest.h>

#include <vector>

#include "viewer/logic/ViewerLogic.h"

namespace tarvelo {
namespace {

TEST(ViewerLogic, ThumbnailPlaces) {
    EXPECT_EQ(ThumbnailPlace(0, 0), (TSize{10, 10}));
    EXPECT_EQ(ThumbnailPlace(1, 0), (TSize{130, 10}));
    EXPECT_EQ(ThumbnailPlace(2, 0), (TSize{10, 130}));
    EXPECT_EQ(ThumbnailPlace(5, 0), (TSize{130, 250}));
    EXPECT_EQ(ThumbnailPlace(2, 100), (TSize{10, 30})) << "the scroll position is taken into account";
}

TEST(ViewerLogic, ThumbnailListHeights) {
    // Every row begun counts, plus the margin; an empty list keeps the margin alone.
    const std::pair<int, int> cases[] = {{0, 10}, {1, 130}, {2, 130}, {3, 250}, {4, 250}, {5, 370}};
    for (const auto& [count, height] : cases) EXPECT_EQ(ThumbnailListHeight(count), height) << count;
}

TEST(ViewerLogic, ThumbnailBitmapSizes) {
    struct Case {
        int w, h;
        TSize held;
    } cases[] = {{300, 100, {100, 33}}, {100, 300, {33, 100}},   {150, 150, {100, 100}},
                 {101, 100, {100, 99}}, {80, 60, {80, 60}},      {100, 100, {100, 100}},
                 {100, 101, {99, 100}}, {4000, 3000, {100, 75}}, {1, 1000, {0, 100}},
                 {60, 80, {60, 80}}};
    for (const Case& c : cases) EXPECT_EQ(ThumbnailBitmapSize(c.w, c.h), c.held) << c.w << "x" << c.h;
}

TEST(ViewerLogic, ZoomArithmetic) {
    EXPECT_EQ(ZoomedSize(640, 480, 150), (TSize{960, 720}));
    EXPECT_EQ(ZoomedSize(333, 250, 5), (TSize{16, 12}));
    EXPECT_EQ(ZoomedSize(640, 480, 800), (TSize{5120, 3840}));
    EXPECT_EQ(ZoomedSize(0, 0, 100), (TSize{0, 0}));
}

TEST(ViewerLogic, PictureNamesAndTheFolderFilter) {
    for (const char* yes :
         {"a.jpg",  "PHOTO.JPG", "b.JpEg", "/x/c.gif",      "d.png",  "e.bmp",  "f.ico",     "dir.x/g.png",
          "h.webp", "i.tif",     "j.TIFF", "IMG_0001.HEIC", "k.heif", "l.avif", "IMG_1.CR2", "a.cr3",
          "b.NEF",  "c.arw",     "d.dng",  "e.ORF",         "f.rw2",  "g.RAF",  "h.pef"})
        EXPECT_TRUE(IsPictureFileName(yes)) << yes;
    for (const char* no : {"photo.jpe", "photo.tiff2", "photo", "dir.jpg/name", ".jpgx", "a.jpg.txt",
                           "a.heics", "a.cr2.xmp", "a.nefx"})
        EXPECT_FALSE(IsPictureFileName(no)) << no;
    EXPECT_TRUE(CanAddFolder(true, "/home/u/Pictures", "Pictures"));
    EXPECT_FALSE(CanAddFolder(false, "/home/u/file", "file"));
    EXPECT_FALSE(CanAddFolder(true, "   ", "x"));
    EXPECT_FALSE(CanAddFolder(true, "::{21EC2020}", "コントロール パネル"));
    EXPECT_FALSE(CanAddFolder(true, "::{645FF040}", "ごみ箱"));
    for (const char* archive : {"/a/b.zip", "/a/B.CAB", "/a/c.lzh"})
        EXPECT_FALSE(CanAddFolder(true, archive, "x"));
}

TEST(Zoom, PageStepsStayWithinTheBar) {
    struct Case {
        int percent, pages, expected;
    };
    for (const Case c : {Case{100, 1, 125}, Case{100, -1, 75}, Case{100, -2, 50}, Case{790, 1, 800},
                         Case{800, 2, 800}, Case{20, -1, 5}, Case{5, -1, 5}, Case{5, 1, 30}})
        EXPECT_EQ(SteppedZoom(c.percent, c.pages), c.expected) << c.percent << " " << c.pages;
}

TEST(Zoom, WheelNotchesAreAQuarterEachAndAlwaysMove) {
    struct Case {
        int percent, notches, expected;
    };
    for (const Case c :
         {Case{100, 1, 125}, Case{100, -1, 80}, Case{100, 2, 156}, Case{125, -2, 80}, Case{100, 0, 100},
          Case{700, 1, 800}, Case{800, 1, 800}, Case{6, -1, 5}, Case{5, -1, 5}, Case{5, 1, 6},
          // From a fitted size below the bar's least (Auto on a large picture).
          Case{3, 1, 5}, Case{1, 1, 5}})
        EXPECT_EQ(WheelZoom(c.percent, c.notches), c.expected) << c.percent << " " << c.notches;
}

TEST(Zoom, ThePointUnderThePointerStaysThere) {
    struct Case {
        int at, start, length;  // the pointer, and the picture's span before the zoom
        int newStart, newLength;
        int scroll;  // what brings the same point back under the pointer
    };
    for (const Case c : {
             Case{300, 0, 1000, 0, 1250, 75},      // 30 % along, zoomed 1.25 times
             Case{300, -200, 1000, 0, 800, 100},   // scrolled by 200 before, zoomed out to 0.8
             Case{50, 0, 100, 0, 200, 50},         // the middle of a small picture, doubled
             Case{-40, 0, 1000, 0, 2000, 40},      // left of the picture: its left edge stays
             Case{5000, 0, 1000, 0, 2000, -3000},  // right of it: its right edge (the bar clamps)
         }) {
        const double fraction = FractionAlong(c.at, c.start, c.length);
        EXPECT_EQ(ScrollKeeping(fraction, c.newStart, c.newLength, c.at), c.scroll) << c.at << " " << c.start;
    }
    EXPECT_EQ(FractionAlong(10, 0, 0), 0.0) << "an empty span";
}

TEST(Browsing, TwoAheadInTheDirectionOfTravelThenOneBehind) {
    struct Case {
        int shown, count, direction;
        std::vector<int> prepared;
    };
    for (const Case& c : {Case{3, 10, 1, {4, 5, 2}}, Case{3, 10, -1, {2, 1, 4}}, Case{0, 10, 1, {1, 2}},
                          Case{9, 10, 1, {8}}, Case{9, 10, -1, {8, 7}}, Case{8, 10, 1, {9, 7}},
                          Case{0, 1, 1, {}}, Case{1, 2, -1, {0}}, Case{-1, 10, 1, {}}, Case{10, 10, 1, {}}})
        EXPECT_EQ(PrepareAround(c.shown, c.count, c.direction), c.prepared) << c.shown << " of " << c.count;
}

TEST(SortOrder, ByEachKeyStableInNameOrderAndWhollyReversedDescending) {
    // In name order: a, b, c, d.
    const std::vector<TSortFacts> facts = {
        {.dateTaken = 300, .modified = 10, .size = 50},
        {.dateTaken = 100, .modified = 30, .size = 50},
        {.dateTaken = 200, .modified = 20, .size = 10},
        {.dateTaken = 100, .modified = 40, .size = 99},
    };
    struct Case {
        TSortKey key;
        bool descending;
        std::vector<int> order;
    };
    for (const Case& c :
         {Case{TSortKey::Name, false, {0, 1, 2, 3}}, Case{TSortKey::Name, true, {3, 2, 1, 0}},
          Case{TSortKey::DateTaken, false, {1, 3, 2, 0}},  // b and d taken together: b first
          Case{TSortKey::DateTaken, true, {0, 2, 3, 1}}, Case{TSortKey::Modified, false, {0, 2, 1, 3}},
          Case{TSortKey::Size, false, {2, 0, 1, 3}}, Case{TSortKey::Size, true, {3, 1, 0, 2}}})
        EXPECT_EQ(SortedOrder(facts, c.key, c.descending), c.order)
            << static_cast<int>(c.key) << (c.descending ? " descending" : "");
    EXPECT_TRUE(SortedOrder({}, TSortKey::Size, true).empty());
}

TEST(KeptPlace, UsedOnlyWhenItHasASizeAndOverlapsAScreen) {
    const std::vector<TRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        TRect kept;
        bool used;
    };
    for (const Case c : {
             Case{{40, 30, 700, 450}, true},
             Case{{2000, 100, 800, 600}, true},      // on the second screen
             Case{{-600, 100, 700, 450}, true},      // partly off the left edge
             Case{{20000, 20000, 700, 450}, false},  // a screen since taken away
             Case{{3200, 0, 100, 100}, false},       // touching the right edge only
             Case{{0, 1080, 100, 100}, false},       // below the first, beside nothing
             Case{{40, 30, 0, 450}, false},          // no width: never kept
             Case{{40, 30, 700, -1}, false},
         })
        EXPECT_EQ(UseKeptPlace(c.kept, two), c.used) << c.kept.x << "," << c.kept.y << " " << c.kept.width;
    EXPECT_FALSE(UseKeptPlace({40, 30, 700, 450}, {})) << "no screen at all";
}

// A scan whose folder listing is a sequence of steps; between steps the window's handlers may run.
// The folder is the one the window chose; the scan hands it back unchanged to the listing, which
// reports its end.
struct Recorder {
    TScanState state;
    std::vector<std::string> log;
    std::vector<std::function<void()>> nested;  // run at each entry of the next scan, in order
    int timerStarts = 0;
    bool Change(const std::string& folder, bool isDirectory) {
        return state.Change(isDirectory, Actions(folder));
    }
    TScanState::Actions Actions(const std::string& folder) {
        return {[this] { log.push_back("clear"); },
                [this, folder](const std::function<bool()>& running) {
                    log.push_back("scan " + folder);
                    for (size_t i = 0; i < 5 && running(); ++i) {
                        log.push_back("entry");
                        if (i < nested.size() && nested[i]) nested[i]();
                    }
                    state.Ended();
                },
                [this] { ++timerStarts; }};
    }
};

TEST(ScanState, Transitions) {
    Recorder r;
    // Idle + directory: a scan to its end.
    EXPECT_TRUE(r.Change("/pics", true));
    EXPECT_EQ(r.log,
              (std::vector<std::string>{"clear", "scan /pics", "entry", "entry", "entry", "entry", "entry"}));
    EXPECT_EQ(r.state.Phase(), TScanPhase::Idle);
    EXPECT_EQ(r.timerStarts, 0);
    // Idle + a virtual folder: the list is cleared.
    r.log.clear();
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
        EXPECT_FALSE(r.Change("/b", true));
        EXPECT_EQ(r.state.Phase(), TScanPhase::StopRequested);
        EXPECT_FALSE(r.Change("", false));
        EXPECT_FALSE(r.Change("/c", true));
        EXPECT_EQ(r.state.Phase(), TScanPhase::StopRequested);
    }};
    r.Change("/a", true);
    EXPECT_EQ(r.log, (std::vector<std::string>{"clear", "scan /a", "entry"}));
    EXPECT_EQ(r.timerStarts, 1) << "one new scan follows";
    EXPECT_EQ(r.state.Phase(), TScanPhase::Idle);
}

TEST(ScanState, ClosingDuringAScanStopsIt) {
    Recorder r;
    r.nested = {nullptr, [&] { r.state.RequestStop(); }};
    r.Change("/a", true);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "entry"), 2) << "no further entry after the stop";
    EXPECT_EQ(r.state.Phase(), TScanPhase::Idle);
    TScanState idle;
    idle.RequestStop();
    EXPECT_EQ(idle.Phase(), TScanPhase::Idle);
}

TEST(ViewerLogic, MovesThroughTheList) {
    struct Case {
        int at, step, count;
        int stepped, looped, leaving;
    } cases[] = {
        {-1, 1, 5, 0, 0, -1},   // nothing of the list shown: the first, back to the last
        {-1, -1, 5, 4, 0, -1},  //
        {0, 1, 5, 1, 1, 1},     // the next; leaving the first shows the next
        {2, -1, 5, 1, 3, 3},    //
        {4, 1, 5, 4, 0, 3},   // the last stays the last; the slideshow goes round; leaving it: the one before
        {1, 7, 5, 4, 2, 2},   // steps stay within the list
        {3, -9, 5, 0, 4, 4},  //
        {0, 1, 1, 0, 0, -1},  // the only picture: nothing instead of it
        {-1, 1, 0, -1, -1, -1},  // an empty list
        {5, 1, 5, 0, 0, -1},     // a place past the list is none of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at << " " << c.step << " of " << c.count);
        EXPECT_EQ(SteppedIndex(c.at, c.step, c.count), c.stepped);
        EXPECT_EQ(LoopedNext(c.at, c.count), c.looped);
        EXPECT_EQ(IndexAfterLeaving(c.at, c.count), c.leaving);
    }
}

TEST(ViewerLogic, RawJpegPairsAndTheirCompanions) {
    const std::vector<std::string> folder = {"IMG_1.CR2", "IMG_1.JPG",     "IMG_1.CR2.xmp", "IMG_1.xmp",
                                             "IMG_2.NEF", "IMG_2.nef.XMP", "IMG_3.jpg",     "IMG_3.jpg.xmp",
                                             "img_4.dng", "IMG_4.HEIC",    "IMG_5.cr2",     "IMG_5.png",
                                             "IMG_6.JPG", "IMG_6.tif"};
    // Listed once: the RAW files with a JPEG or HEIF twin (case aside) are left out; a PNG or TIFF
    // twin makes no pair.
    const std::vector<bool> twinned = TwinnedRaws(folder);
    std::vector<std::string> hidden;
    for (size_t i = 0; i < folder.size(); ++i)
        if (twinned[i]) hidden.push_back(folder[i]);
    EXPECT_EQ(hidden, (std::vector<std::string>{"IMG_1.CR2", "img_4.dng"}));

    using Names = std::vector<std::string>;
    const struct {
        const char* name;
        bool pairs;
        Names companions;
    } cases[] = {
        {"IMG_1.JPG", true, {"IMG_1.CR2", "IMG_1.CR2.xmp", "IMG_1.xmp"}},  // the pair and both sidecars
        {"IMG_1.JPG", false, {}},                                          // apart: the JPEG alone
        {"IMG_1.CR2", false, {"IMG_1.CR2.xmp", "IMG_1.xmp"}},              // a RAW alone keeps its sidecars
        {"IMG_2.NEF", true, {"IMG_2.nef.XMP"}},
        {"IMG_3.jpg", true, {"IMG_3.jpg.xmp"}},
        {"IMG_4.HEIC", true, {"img_4.dng"}},
        {"IMG_5.png", true, {}},
        {"IMG_6.JPG", true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotographCompanions(c.name, folder, c.pairs), c.companions) << c.name << " " << c.pairs;

    const struct {
        const char* companion;
        const char* from;
        const char* to;
        const char* renamed;
    } renames[] = {
        {"IMG_1.CR2", "IMG_1.JPG", "beach.JPG", "beach.CR2"},
        {"IMG_1.CR2.xmp", "IMG_1.JPG", "beach.jpg", "beach.CR2.xmp"},
        {"IMG_1.xmp", "IMG_1.JPG", "beach", "beach.xmp"},
        {"img_1.cr2", "IMG_1.JPG", "b.JPG", "b.cr2"},
        {"other.CR2", "IMG_1.JPG", "b.JPG", "other.CR2"},  // not the photograph's: unchanged
    };
    for (const auto& r : renames)
        EXPECT_EQ(CompanionRenamed(r.companion, r.from, r.to), r.renamed) << r.companion;
}

TEST(ViewerLogic, TheListsFilterByAKeywordAndFindsEveryWordOfASearch) {
    const std::vector<std::string> keywords = {"Kyoto", "Places|Japan|Nara", "祭"};
    const std::vector<std::string> texts = {"Gion Matsuri", "山鉾巡行の朝、四条通", "IMG_0042.JPG"};
    const struct {
        const char* keyword;
        const char* search;
        bool passes;
    } cases[] = {
        {"", "", true},
        {"kyoto", "", true},   // a keyword in either case
        {"Nara", "", true},    // a hierarchical keyword by its leaf
        {"Japan", "", false},  // not by a branch
        {"Osaka", "", false},
        {"", "matsuri", true},
        {"", "山鉾 四条", true},           // every word, in any text
        {"", "山鉾\u3000img_0042", true},  // an ideographic space parts words too
        {"", "山鉾 大阪", false},
        {"", "祭", true},  // a keyword is searched too
        {"祭", "gion", true},
        {"祭", "osaka", false},
    };
    for (const auto& c : cases) {
        TListFilter filter;
        filter.keyword = c.keyword;
        filter.search = c.search;
        EXPECT_EQ(filter.PassesCaptions(keywords, texts), c.passes) << c.keyword << " / " << c.search;
        EXPECT_EQ(filter.Active(), *c.keyword || *c.search);
    }
}

TEST(ViewerLogic, TheListsFilterByRatingLabelAndRejects) {
    const struct {
        TListFilter filter;
        int rating;
        const char* label;
        bool passes;
    } cases[] = {
        {{}, -1, "", true},              // no filter: everything
        {{0, "", true}, -1, "", false},  // rejects hidden
        {{0, "", true}, 0, "", true},    // unrated stays
        {{3, "", false}, 3, "", true},   // at least three
        {{3, "", false}, 5, "Red", true},
        {{3, "", false}, 2, "", false},
        {{3, "", false}, 0, "", false},   // unrated is not rated at least one
        {{1, "", false}, -1, "", false},  // a reject is never rated at least one
        {{0, "Red", false}, 4, "Red", true},
        {{0, "Red", false}, 4, "Blue", false},
        {{0, "Red", false}, 4, "", false},
        {{2, "Green", true}, 2, "Green", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.filter.Passes(c.rating, c.label), c.passes)
            << c.filter.minimumRating << " " << c.filter.label << " " << c.filter.hideRejects << " / "
            << c.rating << " " << c.label;
    EXPECT_FALSE(TListFilter{}.Active());
    EXPECT_TRUE((TListFilter{0, "", true}).Active());
    // The order by rating: rejects first, then none, then the stars (descending: the best first).
    std::vector<TSortFacts> facts(4);
    facts[0].rating = 3, facts[1].rating = -1, facts[2].rating = 0, facts[3].rating = 5;
    EXPECT_EQ(SortedOrder(facts, TSortKey::Rating, false), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(SortedOrder(facts, TSortKey::Rating, true), (std::vector<int>{3, 0, 2, 1}));
    EXPECT_EQ(StarsText(3), "\u2605\u2605\u2605");
    EXPECT_EQ(StarsText(-1), "\u2715");
    EXPECT_EQ(StarsText(0), "");
}

TEST(ViewerLogic, TheFirstWindowTakesTwoThirdsOfTheScreen) {
    EXPECT_EQ(FirstWindowSize({0, 0, 1600, 1000}), (TSize{1066, 666}));
    EXPECT_EQ(FirstWindowSize({1920, 0, 3840, 2160}), (TSize{2560, 1440}));
}

}  // namespace
}  // namespace tarvelo
