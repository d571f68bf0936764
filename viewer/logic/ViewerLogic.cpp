#include "viewer/logic/ViewerLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "raw/RawFile.h"

namespace tarvelo {

TSize ThumbnailPlace(int n, int scrollY) {
    // Thumbnail 3 is in column 1 of row 1, so it lies at (130, 130); scrolled down by 50 it lies
    // at (130, 80).
    return TSize{(n % kThumbnailColumns) * kThumbnailCell + kThumbnailMargin,
                 (n / kThumbnailColumns) * kThumbnailCell + kThumbnailMargin - scrollY};
}

int ThumbnailListHeight(int count) {
    // Rounded up so that a half-filled row counts: 5 thumbnails take 3 rows, 370 pixels high. An
    // empty list still has the margin's 10.
    const int rows = (count + kThumbnailColumns - 1) / kThumbnailColumns;
    return rows * kThumbnailCell + kThumbnailMargin;
}

TSize ThumbnailBitmapSize(int width, int height) {
    if (width <= 0 || height <= 0) return TSize{width, height};
    // 400 x 300 becomes 100 x 75. The product is taken in 64 bits so that a huge side cannot
    // overflow it.
    if (static_cast<double>(width) / height > 1 && width > kThumbnailBox)
        return TSize{kThumbnailBox, static_cast<int>(int64_t{kThumbnailBox} * height / width)};
    // Reached by upright and square pictures too large for the box: 300 x 400 becomes 75 x 100. A
    // wide picture that gets here is at most 100 wide, so its height is below 100 and it stays
    // whole.
    if (height > kThumbnailBox)
        return TSize{static_cast<int>(int64_t{kThumbnailBox} * width / height), kThumbnailBox};
    return TSize{width, height};
}

TSize ZoomedSize(int width, int height, int percent) {
    // The product as a 32-bit signed integer, then divided with the fraction dropped.
    return TSize{static_cast<int>(static_cast<int32_t>(width * percent) / 100),
                 static_cast<int>(static_cast<int32_t>(height * percent) / 100)};
}

namespace {
std::string Lower(std::string s) {
    // Only A to Z change, so the bytes of UTF-8 characters and the string's length stay as they
    // were; CompanionRenamed cuts by that length.
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}
std::string ExtensionOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a directory's name, so "a.zip/b" has no extension.
    // The result includes its dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Lower(name.substr(dot));
}
}  // namespace

bool IsPictureFileName(const std::string& name) {
    const std::string ext = ExtensionOf(name);
    static constexpr const char* kExtensions[] = {".jpg",  ".jpeg", ".gif",  ".png",  ".bmp",  ".ico",
                                                  ".webp", ".tif",  ".tiff", ".heic", ".heif", ".avif"};
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* e) { return ext == e; }) ||
           IsRawFileName(name);
}

std::string StarsText(int rating) {
    // A reject is any negative rating, and a rating above 5 still gives five stars.
    if (rating < 0) return "\u2715";
    std::string stars;
    for (int i = 0; i < rating && i < 5; ++i) stars += "\u2605";
    return stars;
}

namespace {

// The name before its last dot, lower case (the whole name when it has none).
std::string LowerBase(const std::string& name) {
    // A dot in first place counts as none: ".jpg" is its own base name, not an empty one that
    // would pair with other such files.
    const size_t dot = name.find_last_of('.');
    return Lower(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

bool LeadsPair(const std::string& name) {
    const std::string ext = ExtensionOf(name);
    return ext == ".jpg" || ext == ".jpeg" || ext == ".heic" || ext == ".heif";
}

}  // namespace

std::vector<bool> TwinnedRaws(const std::vector<std::string>& names) {
    // All leaders are gathered before any RAW file is looked up, so the order of the names does
    // not matter: IMG_1.CR2, img_1.jpg, IMG_2.CR2 give true, false, false.
    std::unordered_set<std::string> leaders;
    for (const std::string& name : names)
        if (LeadsPair(name)) leaders.insert(LowerBase(name));
    std::vector<bool> twinned(names.size(), false);
    for (size_t i = 0; i < names.size(); ++i)
        twinned[i] = IsRawFileName(names[i]) && leaders.contains(LowerBase(names[i]));
    return twinned;
}

std::vector<std::string> PhotographCompanions(const std::string& name, const std::vector<std::string>& names,
                                              bool pairs) {
    const std::string base = LowerBase(name);
    // The members: the file, and its RAW twins.
    std::vector<std::string> members{name};
    bool raw = IsRawFileName(name);
    // Only a JPEG or HEIF file brings twins along; asked about the RAW file itself, the result
    // holds sidecars alone.
    if (pairs && LeadsPair(name))
        for (const std::string& other : names)
            if (other != name && IsRawFileName(other) && LowerBase(other) == base) {
                members.push_back(other);
                raw = true;
            }
    std::vector<std::string> companions;
    for (const std::string& other : names) {
        if (other == name) continue;
        const std::string lower = Lower(other);
        // The search starts after the first member, which is `name` itself. For IMG_1.JPG with
        // pairs, IMG_1.CR2 is kept here, IMG_1.JPG.xmp by the next line, and IMG_1.xmp by the one
        // after because a RAW file is among the members.
        bool keep = std::find(members.begin() + 1, members.end(), other) != members.end();
        for (const std::string& member : members) keep = keep || lower == Lower(member) + ".xmp";
        keep = keep || (raw && lower == base + ".xmp");
        if (keep) companions.push_back(other);
    }
    return companions;
}

std::string CompanionRenamed(const std::string& companion, const std::string& from, const std::string& to) {
    const size_t fromDot = from.find_last_of('.');
    const size_t toDot = to.find_last_of('.');
    const size_t oldBase = fromDot == std::string::npos || fromDot == 0 ? from.size() : fromDot;
    const std::string newBase = toDot == std::string::npos || toDot == 0 ? to : to.substr(0, toDot);
    // A companion that does not begin with the old base name, case aside, comes back unchanged.
    if (companion.size() < oldBase || Lower(companion.substr(0, oldBase)) != Lower(from.substr(0, oldBase)))
        return companion;
    return newBase + companion.substr(oldBase);
}

bool CanAddFolder(bool isFolder, const std::string& parsingName, const std::string& displayName) {
    bool can = true;
    if (!isFolder) can = false;
    // A name made only of blanks counts as empty.
    const size_t first = parsingName.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) can = false;
    if (displayName == "コントロール パネル") can = false;
    if (displayName == "ごみ箱") can = false;
    const std::string ext = ExtensionOf(parsingName);
    if (ext == ".zip" || ext == ".cab" || ext == ".lzh") can = false;
    return can;
}

int SteppedZoom(int percent, int pages) {
    return std::clamp(percent + pages * kZoomPageStep, kZoomMin, kZoomMax);
}

int WheelZoom(int percent, int notches) {
    if (notches == 0) return percent;
    // A negative count divides, as the power is then below 1: from 100, one notch forward gives
    // 125 and one back gives 80.
    int next = std::clamp(static_cast<int>(std::lround(percent * std::pow(kWheelZoomFactor, notches))),
                          kZoomMin, kZoomMax);
    if (next == percent) next = std::clamp(percent + (notches > 0 ? 1 : -1), kZoomMin, kZoomMax);
    return next;
}

double FractionAlong(int at, int start, int length) {
    // An empty span has no inside, so its start is answered and the division by zero avoided.
    if (length <= 0) return 0.0;
    return std::clamp((at - start) / static_cast<double>(length), 0.0, 1.0);
}

int ScrollKeeping(double fraction, int start, int length, int at) {
    // A point at 150 on a span from 50 of length 400 has fraction 0.25. If the span then starts at
    // 0 with length 800, the point is at 200, and scrolling by 50 brings it back to 150.
    return static_cast<int>(std::lround(start + fraction * length - at));
}

std::vector<int> PrepareAround(int shown, int count, int direction) {
    std::vector<int> around;
    if (shown < 0 || shown >= count) return around;
    const int ahead = direction < 0 ? -1 : 1;
    // Places outside the list are dropped, not replaced: at 3 of 5 going forward the result is 4,
    // 2. A direction of 0 counts as forward.
    for (const int i : {shown + ahead, shown + 2 * ahead, shown - ahead})
        if (i >= 0 && i < count && std::find(around.begin(), around.end(), i) == around.end())
            around.push_back(i);
    return around;
}

int SteppedIndex(int at, int step, int count) {
    if (count <= 0) return -1;
    if (at < 0 || at >= count) return step < 0 ? count - 1 : 0;
    return std::clamp(at + step, 0, count - 1);
}

int LoopedNext(int at, int count) {
    if (count <= 0) return -1;
    return at < 0 || at + 1 >= count ? 0 : at + 1;
}

int IndexAfterLeaving(int at, int count) {
    if (at < 0 || at >= count) return -1;
    // The index is counted before the removal: leaving 2 of 5 gives 3, which becomes 2 once the
    // picture is gone. The last picture gives the one before it, and an only picture gives -1.
    return at + 1 < count ? at + 1 : at - 1;
}

int CompareBy(const TSortFacts& a, const TSortFacts& b, TSortKey key) {
    const auto compare = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (key) {
        case TSortKey::Name:
            return 0;
        case TSortKey::DateTaken:
            return compare(a.dateTaken, b.dateTaken);
        case TSortKey::Modified:
            return compare(a.modified, b.modified);
        case TSortKey::Size:
            return compare(a.size, b.size);
        case TSortKey::Rating:
            return compare(a.rating, b.rating);
    }
    return 0;
}

bool TListFilter::Passes(int rating, const std::string& pictureLabel) const {
    if (hideRejects && rating < 0) return false;
    if (minimumRating > 0 && rating < minimumRating) return false;
    return label.empty() || label == pictureLabel;
}

bool TListFilter::PassesClipping(double over, double under) const {
    if (maxClipped <= 0 || over < 0 || under < 0) return true;
    return over + under <= maxClipped;
}

namespace {

std::string FoldedAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The words of a search: split at spaces, the ideographic one (U+3000) too.
std::vector<std::string> SearchWords(const std::string& search) {
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i <= search.size(); ++i) {
        const bool ideographic = search.compare(i, 3, "\xe3\x80\x80") == 0;
        if (i == search.size() || search[i] == ' ' || search[i] == '\t' || ideographic) {
            if (!word.empty()) words.push_back(FoldedAscii(word));
            word.clear();
            if (ideographic) i += 2;
        } else {
            word += search[i];
        }
    }
    return words;
}

}  // namespace

bool TListFilter::PassesCaptions(const std::vector<std::string>& keywords,
                                 const std::vector<std::string>& texts) const {
    if (!keyword.empty()) {
        const std::string wanted = FoldedAscii(keyword);
        const bool has = std::any_of(keywords.begin(), keywords.end(), [&](const std::string& k) {
            const std::string folded = FoldedAscii(k);
            const size_t bar = folded.rfind('|');
            return folded == wanted || (bar != std::string::npos && folded.substr(bar + 1) == wanted);
        });
        if (!has) return false;
    }
    for (const std::string& word : SearchWords(search)) {
        const bool found =
            std::any_of(
                texts.begin(), texts.end(),
                [&](const std::string& t) { return FoldedAscii(t).find(word) != std::string::npos; }) ||
            std::any_of(keywords.begin(), keywords.end(),
                        [&](const std::string& k) { return FoldedAscii(k).find(word) != std::string::npos; });
        if (!found) return false;
    }
    return true;
}

std::vector<int> SortedOrder(std::span<const TSortFacts> facts, TSortKey key, bool descending) {
    std::vector<int> order(facts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Stability keeps pictures with equal keys in the order given, and for Name, where every pair
    // is equal, it keeps the whole order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareBy(facts[static_cast<size_t>(a)], facts[static_cast<size_t>(b)], key) < 0;
    });
    // Ties are reversed as well: sizes 5, 5, 3 give 2, 0, 1 ascending and 1, 0, 2 descending.
    if (descending) std::reverse(order.begin(), order.end());
    return order;
}

TSize FirstWindowSize(const TRect& available) {
    return TSize{available.width * 2 / 3, available.height * 2 / 3};
}

bool UseKeptPlace(const TRect& kept, std::span<const TRect> screens) {
    if (kept.width <= 0 || kept.height <= 0) return false;
    return std::any_of(screens.begin(), screens.end(), [&](const TRect& s) {
        // The comparisons are strict, so rectangles that only touch at an edge do not overlap,
        // while a single shared pixel is enough.
        return s.width > 0 && s.height > 0 && kept.x < s.x + s.width && s.x < kept.x + kept.width &&
               kept.y < s.y + s.height && s.y < kept.y + kept.height;
    });
}

bool TScanState::Change(bool isDirectory, const Actions& actions) {
    if (!isDirectory) {
        if (FPhase == TScanPhase::Idle)
            actions.clearThumbnails();
        else
            RequestStop();
        return false;
    }
    if (FPhase != TScanPhase::Idle) {
        // The new folder is not listed here; Ended starts the timer once the running listing has
        // stopped.
        RequestStop();
        return false;
    }
    // The phase and the timer are set before the listing begins, because the listing may call
    // Ended at once, and Ended does nothing while idle.
    FPhase = TScanPhase::Running;
    FStartTimer = actions.startTimer;
    actions.clearThumbnails();
    // The check handed over holds `this`, so this object must outlive the listing.
    actions.listFolder([this] { return Running(); });
    return true;
}

void TScanState::Ended() {
    if (FPhase == TScanPhase::Idle) return;
    const bool again = FPhase == TScanPhase::StopRequested;
    // Idle comes before the timer is started, so a Change made from it finds no scan running. The
    // stop request is read first, since this line erases it.
    FPhase = TScanPhase::Idle;
    if (again && FStartTimer) FStartTimer();
}

}  // namespace tarvelo
