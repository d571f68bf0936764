#include "MakerNotes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "ByteOrder.h"
#include "EntryItem.h"
#include "ExifInfo.h"
#include "rtl/Stream.h"

namespace tarvelo {

std::string ExiftoolNumber(double v) {
    if (std::isnan(v)) return "undef";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

namespace {

// ---- reading the note's directories through the entry model ----

// The note's bytes, and what the block says of where they stand.
struct TNote {
    TMemoryStream bytes;
    int64_t offset = 0;  // from the TIFF header
    uint16_t tiffOrder = kLittleEndian;
    std::string make, model;
    TReadBudget budget{int64_t{8} << 20};
    int directories = 0;
};

// The note's first bytes (at most `n`), where each maker's layout puts its head.
std::string_view Head(TNote& note, size_t n) {
    return {reinterpret_cast<const char*>(note.bytes.Memory()),
            std::min(n, static_cast<size_t>(note.bytes.Size()))};
}

// A directory of the note: its entries, their values read from `base` (a position in the
// note's bytes, negative when the offsets count from the TIFF header before the note) on.
class TDirectory {
  public:
    TDirectory(TNote& note, int64_t at, int64_t base, uint16_t order) {
        FItems.SetCardinalPoint(base);
        FItems.SetByteOrder(order);
        FItems.SetReadBudget(&note.budget);
        if (++note.directories > kMostNoteDirectories) return;
        TMemoryStream& s = note.bytes;
        try {
            s.SetPosition(at);
            const uint16_t n = ReadUShort(s, order);
            if (n == 0 || n > kMostNoteEntries || at + 2 + 12 * int64_t{n} > s.Size()) return;
            for (int i = 0; i < n; ++i) {
                TEntryItem& e = FItems.Add();
                try {
                    s.SetPosition(at + 2 + 12 * int64_t{i});
                    // The tag, the type and the value field as they stand: a pointer to a
                    // nested directory (type IFD) has no values of its own.
                    const uint16_t tag = ReadUShort(s, order);
                    const uint16_t type = ReadUShort(s, order);
                    s.Seek(4, TSeekOrigin::soCurrent);
                    FFields.push_back({tag, type, ReadULong(s, order)});
                    s.SetPosition(at + 2 + 12 * int64_t{i});
                    e.LoadFromStream(s);
                } catch (const std::exception&) {
                    // A value that is not in the note: the entry alone is left out.
                    FItems.Delete(FItems.Count() - 1);
                }
            }
        } catch (const std::exception&) {
        }
    }
    const TEntryItem* Find(uint16_t tag) const {
        for (int32_t i = 0; i < FItems.Count(); ++i)
            if (FItems[i].Tag() == tag && FItems[i].DataCount() > 0) return &FItems[i];
        return nullptr;
    }
    int Count() const { return FItems.Count(); }
    // The value field of a pointer entry (type LONG or IFD) to a nested directory; 0 when none.
    uint32_t Pointer(uint16_t tag) const {
        for (const TField& f : FFields)
            if (f.tag == tag && (f.type == ftLong || f.type == kIfdType)) return f.value;
        return 0;
    }
    static constexpr uint16_t kIfdType = 13;

  private:
    struct TField {
        uint16_t tag, type;
        uint32_t value;
    };
    TEntryItems FItems;
    std::vector<TField> FFields;
};

bool IsNumber(const TEntryItem& e) {
    return e.Format() != ftAscii && e.Format() != ftUndefined && IsKnownFormat(e.Format());
}

// A text as the maker wrote it, up to its first zero byte (blanks kept, as exiftool keeps them).
std::string TextOf(const TEntryItem& e) {
    std::string bytes = EntryBytes(e);
    // Some makers pad a text's front with zero bytes (Panasonic's serial number).
    bytes.erase(0, std::min(bytes.size(), bytes.find_first_not_of('\0')));
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    // Bytes that are no text are not handed on as if they were.
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return bytes;
}

std::string Joined(const std::vector<double>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) out += (i ? " " : "") + ExiftoolNumber(values[i]);
    return out;
}

std::vector<double> NumbersOf(const TEntryItem& e) {
    std::vector<double> values;
    if (IsNumber(e)) {
        for (int32_t i = 0; i < e.DataCount(); ++i) values.push_back(EntryNumber(e, i));
    } else {
        for (const char c : EntryBytes(e)) values.push_back(static_cast<uint8_t>(c));
    }
    return values;
}

// The values of an entry read as an array of 16-bit numbers of the note's byte order (a record
// that makers write as SHORT, or as UNDEFINED bytes).
std::vector<int32_t> ShortsOf(const TEntryItem& e, bool isSigned) {
    std::vector<int32_t> values;
    if (e.Format() == ftShort || e.Format() == ftSShort) {
        for (int32_t i = 0; i < e.DataCount(); ++i) {
            const auto raw = static_cast<uint16_t>(std::get<uint64_t>(e.Data(i)));
            values.push_back(isSigned ? static_cast<int16_t>(raw) : raw);
        }
    } else if (e.Format() == ftUndefined || e.Format() == ftByte) {
        const std::string bytes = EntryBytes(e);
        const bool little = e.ByteOrder() == kLittleEndian;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
            const auto raw = static_cast<uint16_t>(little ? a | b << 8 : a << 8 | b);
            values.push_back(isSigned ? static_cast<int16_t>(raw) : raw);
        }
    }
    return values;
}

class TDecoder {
  public:
    TDecoder(TMakerNote& out, std::string group) : FOut(out), FGroup(std::move(group)) {}
    void Add(const std::string& name, const std::string& value) {
        FOut.tags.push_back({FGroup, name, value});
    }
    void Add(const std::string& name, double value) { Add(name, ExiftoolNumber(value)); }
    void AddNumbers(const std::string& name, const std::vector<double>& values) {
        if (!values.empty()) Add(name, Joined(values));
    }
    // The entries of a directory named by a table: a number (or numbers) or a text each.
    struct TRow {
        uint16_t tag;
        const char* name;
        bool text;
    };
    void Rows(const TDirectory& d, std::initializer_list<TRow> rows) {
        for (const TRow& row : rows)
            if (const TEntryItem* e = d.Find(row.tag)) {
                if (row.text)
                    Add(row.name, TextOf(*e));
                else
                    AddNumbers(row.name, NumbersOf(*e));
            }
    }
    TMakerNote& Out() { return FOut; }

  private:
    TMakerNote& FOut;
    std::string FGroup;
};

// A focus position that carries no size gets a small square about it; a position outside the
// picture (a picture made smaller since, its note left as the camera wrote it) gives none.
bool AddPoint(TFocusAreas& focus, const char* source, double cx, double cy, double size, double aspect,
              const std::string& role) {
    if (!(cx >= 0 && cx <= 1 && cy >= 0 && cy <= 1) || !(aspect > 0)) return false;
    const double w = std::min(size, 1.0), h = std::min(size * aspect, 1.0);
    focus.source = source;
    focus.areas.push_back(
        {std::clamp(cx - w / 2, 0.0, 1.0 - w), std::clamp(cy - h / 2, 0.0, 1.0 - h), w, h, role});
    return true;
}

// ---- Canon ----

// exiftool's reading of Canon's exposure values (thirds of a stop written as 0x0c and 0x14).
double CanonEv(int32_t value) {
    const double sign = value < 0 ? -1 : 1;
    value = std::abs(value);
    double frac = value & 0x1f;
    value -= static_cast<int32_t>(frac);
    if (frac == 0x0c)
        frac = 32.0 / 3;
    else if (frac == 0x14)
        frac = 64.0 / 3;
    return sign * (value + frac) / 32;
}

bool IsEos(const std::string& model) {
    return model.find("EOS") != std::string::npos;
}

void ReadCanonAf(TDecoder& d, const TEntryItem& e, bool second, const std::string& model) {
    // AFInfo2 begins with its own size and the area mode; the older AFInfo with the count.
    const std::vector<int32_t> v = ShortsOf(e, true);
    // Both hold eight words before their arrays (the older one's last two: its one area's size).
    constexpr size_t head = 8;
    const size_t first = second ? 2 : 0;
    if (v.size() < head) return;
    const auto count = static_cast<size_t>(static_cast<uint16_t>(v[first]));
    if (count == 0 || count > 4096) return;
    const size_t words = (count + 15) / 16;
    const size_t arrays = second ? 4 : 2;
    if (v.size() < head + arrays * count + words) return;
    const auto u = [&](size_t i) { return static_cast<uint16_t>(v[i]); };
    const auto join = [&](size_t from, size_t n) {
        std::vector<double> values;
        for (size_t i = 0; i < n; ++i) values.push_back(v[from + i]);
        return values;
    };
    if (second) d.Add("AFAreaMode", u(1));
    d.Add("NumAFPoints", u(first));
    d.Add("ValidAFPoints", u(first + 1));
    d.Add("CanonImageWidth", u(first + 2));
    d.Add("CanonImageHeight", u(first + 3));
    const double afw = u(first + 4), afh = u(first + 5);
    d.Add("AFImageWidth", afw);
    d.Add("AFImageHeight", afh);
    size_t at = first + 6;
    std::vector<int32_t> widths, heights;
    if (second) {
        d.AddNumbers("AFAreaWidths", join(at, count));
        d.AddNumbers("AFAreaHeights", join(at + count, count));
        widths.assign(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + count));
        heights.assign(v.begin() + static_cast<long>(at + count),
                       v.begin() + static_cast<long>(at + 2 * count));
        at += 2 * count;
    } else {
        d.Add("AFAreaWidth", v[at]);
        d.Add("AFAreaHeight", v[at + 1]);
        widths.assign(count, v[at]);
        heights.assign(count, v[at + 1]);
        at += 2;
        if (v.size() < at + 2 * count + words) return;
    }
    const size_t xs = at, ys = at + count;
    d.AddNumbers("AFAreaXPositions", join(xs, count));
    d.AddNumbers("AFAreaYPositions", join(ys, count));
    at += 2 * count;
    std::vector<double> inFocusWords = join(at, words);
    d.AddNumbers("AFPointsInFocus", inFocusWords);
    const size_t inFocusAt = at;
    at += words;
    std::vector<bool> selected(count, false);
    if (second && IsEos(model) && v.size() >= at + words) {
        d.AddNumbers("AFPointsSelected", join(at, words));
        for (size_t i = 0; i < count; ++i) selected[i] = (u(at + i / 16) >> (i % 16)) & 1;
        at += words;
    }
    if (!second || !IsEos(model)) {
        if (v.size() > at) d.Add("PrimaryAFPoint", u(at));
    }

    // The areas: positions from the AF image's centre, Y upwards on EOS models and downwards on
    // the others.
    if (afw <= 0 || afh <= 0) return;
    const bool up = IsEos(model);
    TFocusAreas& focus = d.Out().focus;
    std::vector<TFocusArea> areas;
    for (size_t i = 0; i < count; ++i) {
        const bool inFocus = (u(inFocusAt + i / 16) >> (i % 16)) & 1;
        if (!inFocus && !selected[i]) continue;
        const double w = std::abs(widths[i]), h = std::abs(heights[i]);
        if (w <= 0 || h <= 0) continue;
        const double cx = afw / 2 + v[xs + i];
        const double cy = up ? afh / 2 - v[ys + i] : afh / 2 + v[ys + i];
        areas.push_back({(cx - w / 2) / afw, (cy - h / 2) / afh, w / afw, h / afh,
                         selected[i] ? "selected" : "in-focus"});
    }
    if (!areas.empty()) {
        focus.source = second ? "Canon AFInfo2" : "Canon AFInfo";
        focus.frameAspect = afw / afh;
        focus.areas = std::move(areas);
    }
}

// `focal`: the picture's focal length by its EXIF block (0: not given).
void ReadCanon(TNote& note, TMakerNote& out, double focal) {
    // One directory at the note's start, its offsets from the TIFF header; a CR3's note is a TIFF
    // block of its own, its directory and offsets from its own header.
    const std::string_view head = Head(note, 8);
    const bool own = head.size() == 8 && (head.substr(0, 4) == std::string_view("II*\0", 4) ||
                                          head.substr(0, 4) == std::string_view("MM\0*", 4));
    uint16_t order = note.tiffOrder;
    int64_t at = 0, base = -note.offset;
    if (own) {
        order = head[0] == 'I' ? kLittleEndian : kBigEndian;
        note.bytes.SetPosition(4);
        try {
            at = ReadULong(note.bytes, order);
        } catch (const std::exception&) {
            return;
        }
        base = 0;
    }
    const TDirectory main(note, at, base, order);
    if (main.Count() == 0) return;
    out.maker = "Canon";
    TDecoder d(out, "Canon");
    int32_t focusMode = -1;
    if (const TEntryItem* e = main.Find(0x0001)) {
        const std::vector<int32_t> s = ShortsOf(*e, true);
        const auto at = [&](size_t i) -> std::optional<int32_t> {
            return i < s.size() ? std::optional<int32_t>(s[i]) : std::nullopt;
        };
        const double units = at(25) && *at(25) > 0 ? *at(25) : 1;
        if (const auto v = at(7)) {
            d.Add("FocusMode", *v);
            focusMode = *v;
        }
        if (const auto v = at(18)) d.Add("FocusRange", *v);
        if (const auto v = at(19); v && *v != 0) d.Add("AFPoint", static_cast<uint16_t>(*v));
        if (const auto v = at(22); v && *v != 0) d.Add("LensType", static_cast<uint16_t>(*v));
        if (const auto v = at(23); v && *v != 0) d.Add("MaxFocalLength", static_cast<uint16_t>(*v) / units);
        if (const auto v = at(24); v && *v != 0) d.Add("MinFocalLength", static_cast<uint16_t>(*v) / units);
        if (const auto v = at(25); v && *v != 0) d.Add("FocalUnits", *v);
        if (const auto v = at(26); v && *v > 0)
            d.Add("MaxAperture", std::exp(CanonEv(*v) * std::log(2.0) / 2));
        if (const auto v = at(27); v && *v > 0)
            d.Add("MinAperture", std::exp(CanonEv(*v) * std::log(2.0) / 2));
        if (const auto v = at(32); v && *v != -1) d.Add("FocusContinuous", *v);
        // CameraISO: the speed itself with 0x4000 set, else a code of the early models.
        if (const auto v = at(16)) {
            static constexpr int kCodes[] = {50, 100, 200, 400, 800};
            if (*v & 0x4000)
                out.iso = *v & 0x3fff;
            else if (*v >= 16 && *v <= 20)
                out.iso = kCodes[*v - 16];
        }
        // A lens the note does not name, by its focal lengths in whole millimetres (exiftool's
        // "Unknown 7-21mm"), where the picture's focal length lies within them: a note whose
        // offsets went wrong gives lengths that do not.
        if (const auto lo = at(24), hi = at(23); lo && hi && *lo > 0 && *hi >= *lo) {
            const double a = static_cast<uint16_t>(*lo) / units, b = static_cast<uint16_t>(*hi) / units;
            if (focal <= 0 || (focal >= a * 0.95 && focal <= b * 1.05))
                out.lens = std::trunc(a) == std::trunc(b)
                               ? ExiftoolNumber(std::trunc(a)) + "mm"
                               : ExiftoolNumber(std::trunc(a)) + "-" + ExiftoolNumber(std::trunc(b)) + "mm";
        }
    }
    // ShotInfo: where CameraISO says "auto", the speed is BaseISO (its word 2) times AutoISO (1).
    if (const TEntryItem* e = main.Find(0x0004); e && out.iso == 0) {
        const std::vector<int32_t> s = ShortsOf(*e, true);
        if (s.size() > 2 && s[2] != 0) {
            const double autoIso = std::exp(s[1] / 32.0 * std::log(2.0)) * 100;
            const double baseIso = std::exp(s[2] / 32.0 * std::log(2.0)) * 100 / 32;
            out.iso = std::round(baseIso * autoIso / 100);
        }
    }
    d.Rows(main, {{0x0006, "CanonImageType", true},
                  {0x0007, "CanonFirmwareVersion", true},
                  {0x0009, "OwnerName", true},
                  {0x000c, "SerialNumber", false},
                  {0x0010, "CanonModelID", false},
                  {0x0095, "LensModel", true},
                  {0x0096, "InternalSerialNumber", true}});
    if (const TEntryItem* e = main.Find(0x0095); e && !TextOf(*e).empty()) out.lens = TextOf(*e);
    if (const TEntryItem* e = main.Find(0x0026))
        ReadCanonAf(d, *e, true, note.model);
    else if (const TEntryItem* e = main.Find(0x0012))
        ReadCanonAf(d, *e, false, note.model);
    if (out.focus.areas.empty() && focusMode == 3) out.focus.reason = "manual focus";
}

// ---- Nikon ----

void ReadNikonLensData(TDecoder& d, const TEntryItem& e) {
    const std::string b = EntryBytes(e);
    if (b.size() < 4) return;
    const std::string version = b.substr(0, 4);
    // Versions 0201 and later are enciphered with the serial number and the shutter count.
    size_t id = 0;
    if (version == "0100")
        id = 0x06;
    else if (version == "0101")
        id = 0x0c;
    else
        return;
    if (b.size() < id + 6) return;
    const auto at = [&](size_t i) { return static_cast<double>(static_cast<uint8_t>(b[i])); };
    d.Add("LensDataVersion", version);
    d.Add("LensIDNumber", at(id));
    d.Add("LensFStops", at(id + 1) / 12);
    d.Add("MinFocalLength", 5 * std::pow(2.0, at(id + 2) / 24));
    d.Add("MaxFocalLength", 5 * std::pow(2.0, at(id + 3) / 24));
    d.Add("MaxApertureAtMinFocal", std::pow(2.0, at(id + 4) / 24));
    d.Add("MaxApertureAtMaxFocal", std::pow(2.0, at(id + 5) / 24));
}

// AFInfo2 (0x00b7), by its version: the 0100 and 0101 form gives the area of the live view's
// contrast-detect AF at bytes 16-27; 0300 (the first Z bodies) at 42-53 and 0400 on (Z 8, Z 9 and
// later) at 62-73, where byte 7 says the coordinates are there. Each as the AF image's width and
// height, then the area's centre and size, 16-bit numbers in the note's order. The phase-detect
// points of the viewfinder are a bit mask of a grid of the model's own, not placed here.
void ReadNikonAfInfo2(TDecoder& d, const TEntryItem& e, uint16_t order) {
    const std::string b = EntryBytes(e);
    if (b.size() < 8) return;
    const auto at = [&](size_t i) { return static_cast<uint8_t>(b[i]); };
    const auto word = [&](size_t i) {
        return order == kBigEndian ? at(i) << 8 | at(i + 1) : at(i + 1) << 8 | at(i);
    };
    const std::string version = b.substr(0, 4);
    d.Add("AFInfo2Version", version);
    size_t place = 0;
    bool coordinates = false;
    if (version == "0100" || version == "0101") {
        d.Add("ContrastDetectAF", at(4));
        d.Add("AFAreaMode", at(5));
        d.Add("PhaseDetectAF", at(6));
        d.Add("PrimaryAFPoint", at(7));
        place = 0x10;
        coordinates = at(4) != 0;
    } else if (version.rfind("03", 0) == 0 || version.rfind("04", 0) == 0) {
        d.Add("AFDetectionMethod", at(4));
        d.Add("AFAreaMode", at(5));
        d.Add("FocusPointSchema", at(6));
        d.Add("AFCoordinatesAvailable", at(7));
        place = version.rfind("03", 0) == 0 ? 0x2a : 0x3e;
        coordinates = at(7) != 0;
    } else {
        return;
    }
    if (!coordinates || b.size() < place + 12) return;
    const double w = word(place), h = word(place + 2);
    const double x = word(place + 4), y = word(place + 6);
    const double aw = word(place + 8), ah = word(place + 10);
    d.Add("AFImageWidth", w);
    d.Add("AFImageHeight", h);
    d.Add("AFAreaXPosition", x);
    d.Add("AFAreaYPosition", y);
    d.Add("AFAreaWidth", aw);
    d.Add("AFAreaHeight", ah);
    if (w <= 0 || h <= 0 || x > w || y > h) return;
    TFocusAreas& focus = d.Out().focus;
    focus.frameAspect = w / h;
    if (aw > 0 && ah > 0 && aw <= w && ah <= h) {
        focus.source = "Nikon AFInfo2";
        focus.areas.push_back({std::clamp((x - aw / 2) / w, 0.0, 1.0 - aw / w),
                               std::clamp((y - ah / 2) / h, 0.0, 1.0 - ah / h), aw / w, ah / h, "selected"});
    } else {
        AddPoint(focus, "Nikon AFInfo2", x / w, y / h, 0.04, w / h, "selected");
    }
}

void ReadNikon(TNote& note, TMakerNote& out) {
    const std::string_view head = Head(note, 18);
    std::unique_ptr<TDirectory> main;
    uint16_t innerOrder = note.tiffOrder;
    bool old = false;
    if (head.size() >= 18 && head.substr(0, 6) == std::string_view("Nikon\0", 6) && head[6] == 2) {
        // Its own TIFF header after ten bytes; the offsets count from it.
        const uint16_t order = head.substr(10, 2) == "II" ? kLittleEndian : kBigEndian;
        note.bytes.SetPosition(14);
        uint32_t ifd = 8;
        try {
            ifd = ReadULong(note.bytes, order);
        } catch (const std::exception&) {
            return;
        }
        main = std::make_unique<TDirectory>(note, 10 + int64_t{ifd}, 10, order);
        innerOrder = order;
    } else if (head.size() >= 8 && head.substr(0, 6) == std::string_view("Nikon\0", 6)) {
        // The early Coolpix note: eight bytes, then the directory, its offsets from the TIFF header.
        main = std::make_unique<TDirectory>(note, 8, -note.offset, note.tiffOrder);
        old = true;
    } else {
        main = std::make_unique<TDirectory>(note, 0, -note.offset, note.tiffOrder);
    }
    if (main->Count() == 0) return;
    out.maker = "Nikon";
    TDecoder d(out, "Nikon");
    if (old) {
        d.Rows(*main, {{0x0008, "Focus", false}, {0x000b, "Converter", false}});
        return;
    }
    d.Rows(*main, {{0x0007, "FocusMode", true},
                   {0x001d, "SerialNumber", true},
                   {0x0083, "LensType", false},
                   {0x0084, "Lens", false},
                   {0x00a7, "ShutterCount", false}});
    // ISO: its second value (the first is 0 on most models).
    if (const TEntryItem* e = main->Find(0x0002)) {
        const std::vector<double> iso = NumbersOf(*e);
        if (iso.size() >= 2 && iso[1] > 0) out.iso = iso[1];
    }
    if (const TEntryItem* e = main->Find(0x0084)) {
        const std::vector<double> lens = NumbersOf(*e);
        if (lens.size() == 4 && lens[0] > 0) {
            // As exiftool prints the Lens tag: "17-35mm f/2.8", "18-105mm f/3.5-5.6", "50mm f/1.4".
            std::string range = ExiftoolNumber(lens[0]);
            if (lens[1] != lens[0]) range += "-" + ExiftoolNumber(lens[1]);
            std::string apertures = ExiftoolNumber(lens[2]);
            if (lens[3] != lens[2]) apertures += "-" + ExiftoolNumber(lens[3]);
            out.lens = range + "mm f/" + apertures;
        }
    }
    if (const TEntryItem* e = main->Find(0x0088)) {
        const std::string b = EntryBytes(*e);
        if (b.size() >= 4) {
            const auto at = [&](size_t i) { return static_cast<uint8_t>(b[i]); };
            d.Add("AFAreaMode", at(0));
            d.Add("AFPoint", at(1));
            // Big-endian whatever the note's order.
            d.Add("AFPointsInFocus", at(2) << 8 | at(3));
        }
    }
    if (const TEntryItem* e = main->Find(0x0098)) ReadNikonLensData(d, *e);
    if (const TEntryItem* e = main->Find(0x00b7)) ReadNikonAfInfo2(d, *e, innerOrder);
    if (const TEntryItem* e = main->Find(0x0007); e && TextOf(*e).rfind("MANUAL", 0) == 0)
        out.focus.reason = "manual focus";
}

// ---- Sony and Minolta ----

void ReadSony(TNote& note, TMakerNote& out, bool minolta) {
    const std::string_view head = Head(note, 12);
    const int64_t start = head.rfind("SONY", 0) == 0 ? 12 : 0;
    const TDirectory main(note, start, -note.offset, note.tiffOrder);
    if (main.Count() == 0) return;
    out.maker = minolta ? "Minolta" : "Sony";
    TDecoder d(out, out.maker);
    if (minolta) {
        d.Rows(main, {{0x010c, "LensType", false}});
        return;
    }
    d.Rows(main, {{0xb027, "LensType", false}, {0xb042, "FocusMode", false}});
    if (const TEntryItem* e = main.Find(0x2027)) {
        const std::vector<double> v = NumbersOf(*e);
        d.AddNumbers("FocusLocation", v);
        // The picture's width and height, then the point.
        if (v.size() == 4 && v[0] > 0 && v[1] > 0 && (v[2] > 0 || v[3] > 0))
            if (AddPoint(out.focus, "Sony FocusLocation", v[2] / v[0], v[3] / v[1], 0.04, v[0] / v[1],
                         "selected"))
                out.focus.frameAspect = v[0] / v[1];
    }
}

// ---- Fujifilm ----

void ReadFujifilm(TNote& note, TMakerNote& out, int32_t width, int32_t height) {
    if (note.bytes.Size() < 12) return;
    // "FUJIFILM", then the directory's place from the note's start; always little-endian, the
    // offsets from the note's start.
    note.bytes.SetPosition(8);
    uint32_t ifd = 0;
    try {
        ifd = ReadULong(note.bytes, kLittleEndian);
    } catch (const std::exception&) {
        return;
    }
    const TDirectory main(note, ifd, 0, kLittleEndian);
    if (main.Count() == 0) return;
    out.maker = "FujiFilm";
    TDecoder d(out, "FujiFilm");
    d.Rows(main, {{0x0010, "InternalSerialNumber", true},
                  {0x1021, "FocusMode", false},
                  {0x1022, "AFMode", false},
                  {0x1023, "FocusPixel", false},
                  {0x1301, "FocusWarning", false},
                  {0x1404, "MinFocalLength", false},
                  {0x1405, "MaxFocalLength", false},
                  {0x1406, "MaxApertureAtMinFocal", false},
                  {0x1407, "MaxApertureAtMaxFocal", false}});
    const TEntryItem* mode = main.Find(0x1021);
    if (const TEntryItem* e = main.Find(0x1023); e && width > 0 && height > 0) {
        const std::vector<double> v = NumbersOf(*e);
        if (v.size() == 2 && (v[0] > 0 || v[1] > 0))
            AddPoint(out.focus, "FujiFilm FocusPixel", v[0] / width, v[1] / height, 0.04,
                     double(width) / height, "selected");
    }
    if (out.focus.areas.empty() && mode && NumbersOf(*mode) == std::vector<double>{1})
        out.focus.reason = "manual focus";
}

// ---- Olympus and OM System ----

void ReadOlympus(TNote& note, TMakerNote& out) {
    const std::string_view head = Head(note, 16);
    int64_t start = 0, base = -note.offset;
    uint16_t order = note.tiffOrder;
    if (head.size() >= 16 && head.rfind("OM SYSTEM", 0) == 0) {
        start = 16, base = 0, order = head.substr(12, 2) == "MM" ? kBigEndian : kLittleEndian;
    } else if (head.size() >= 12 && head.rfind(std::string_view("OLYMPUS\0", 8), 0) == 0) {
        start = 12, base = 0, order = head.substr(8, 2) == "MM" ? kBigEndian : kLittleEndian;
    } else if (head.size() >= 8 && (head.rfind("OLYMP", 0) == 0 || head.rfind("EPSON", 0) == 0)) {
        start = 8;
    } else {
        return;
    }
    const TDirectory main(note, start, base, order);
    if (main.Count() == 0) return;
    out.maker = "Olympus";
    TDecoder d(out, "Olympus");
    // The nested directories: a pointer from the same base (an IFD or a LONG entry), or an
    // UNDEFINED block that holds the directory itself.
    const auto sub = [&](uint16_t tag) -> std::unique_ptr<TDirectory> {
        if (const uint32_t pointer = main.Pointer(tag))
            return std::make_unique<TDirectory>(note, base + pointer, base, order);
        const TEntryItem* e = main.Find(tag);
        if (e && e->Format() == ftUndefined && e->Offset() > 0)
            return std::make_unique<TDirectory>(note, base + e->Offset(), base, order);
        return nullptr;
    };
    if (const auto equipment = sub(0x2010)) {
        d.Rows(*equipment, {{0x0101, "SerialNumber", true},
                            {0x0102, "InternalSerialNumber", true},
                            {0x0202, "LensSerialNumber", true},
                            {0x0203, "LensModel", true},
                            {0x0204, "LensFirmwareVersion", false},
                            {0x0302, "ExtenderSerialNumber", true},
                            {0x1002, "FlashSerialNumber", true}});
        if (const TEntryItem* e = equipment->Find(0x0201)) {
            const std::vector<double> b = NumbersOf(*e);
            if (b.size() >= 4) {
                char text[32];
                std::snprintf(text, sizeof text, "%x %.2x %.2x", static_cast<unsigned>(b[0]),
                              static_cast<unsigned>(b[2]), static_cast<unsigned>(b[3]));
                d.Add("LensType", text);
            }
        }
        for (const auto& [tag, name] :
             {std::pair{0x0205, "MaxApertureAtMinFocal"}, std::pair{0x0206, "MaxApertureAtMaxFocal"},
              std::pair{0x020a, "MaxAperture"}})
            if (const TEntryItem* e = equipment->Find(static_cast<uint16_t>(tag)); e && IsNumber(*e))
                d.Add(name, std::pow(std::sqrt(2.0), EntryNumber(*e, 0) / 256));
        d.Rows(*equipment, {{0x0207, "MinFocalLength", false}, {0x0208, "MaxFocalLength", false}});
        if (const TEntryItem* e = equipment->Find(0x0203)) out.lens = TextOf(*e);
    } else {
        // The early notes keep the camera's serial number in the main directory.
        d.Rows(main, {{0x0209, "CameraID", true}});
    }
    if (const auto settings = sub(0x2020)) {
        d.Rows(*settings, {{0x0301, "FocusMode", false},
                           {0x0302, "FocusProcess", false},
                           {0x0303, "AFSearch", false},
                           {0x0304, "AFAreas", false}});
        if (const TEntryItem* e = settings->Find(0x0305)) {
            std::vector<double> v = NumbersOf(*e);
            // Five values, the first of which exiftool passes over: left, top, right, bottom.
            if (v.size() == 5) v.erase(v.begin());
            d.AddNumbers("AFPointSelected", v);
            if (v.size() == 4 && std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); }) &&
                (v[0] > 0 || v[1] > 0)) {
                if (v[2] - v[0] > 0.001 && v[3] - v[1] > 0.001 && v[2] <= 1 && v[3] <= 1) {
                    out.focus.source = "Olympus AFPointSelected";
                    out.focus.areas.push_back({v[0], v[1], v[2] - v[0], v[3] - v[1], "selected"});
                } else {
                    AddPoint(out.focus, "Olympus AFPointSelected", v[0], v[1], 0.04, 4.0 / 3, "selected");
                }
            }
        }
        if (const TEntryItem* e = settings->Find(0x0301); e && out.focus.areas.empty()) {
            const std::vector<double> v = NumbersOf(*e);
            if (!v.empty() && v[0] == 4) out.focus.reason = "manual focus";
        }
    }
    if (const auto info = sub(0x2050)) {
        d.Rows(*info, {{0x0000, "FocusInfoVersion", true},
                       {0x0301, "FocusStepCount", false},
                       {0x0303, "FocusStepInfinity", false},
                       {0x0304, "FocusStepNear", false},
                       {0x0308, "AFPoint", false}});
        // The distance in millimetres, the rational's numerator (exiftool's reading).
        if (const TEntryItem* e = info->Find(0x0305);
            e && (e->Format() == ftRational || e->Format() == ftLong))
            d.Add("FocusDistance", static_cast<uint32_t>(std::get<uint64_t>(e->Data(0))) / 1000.0);
    }
}

// ---- Panasonic ----

void ReadPanasonic(TNote& note, TMakerNote& out) {
    const TDirectory main(note, 12, -note.offset, note.tiffOrder);
    if (main.Count() == 0) return;
    out.maker = "Panasonic";
    TDecoder d(out, "Panasonic");
    d.Rows(main, {{0x0007, "FocusMode", false},
                  {0x000f, "AFAreaMode", false},
                  {0x0025, "InternalSerialNumber", true},
                  {0x0031, "AFAssistLamp", false},
                  {0x0035, "ConversionLens", false},
                  {0x004d, "AFPointPosition", false},
                  {0x0051, "LensType", true},
                  {0x0052, "LensSerialNumber", true}});
    if (const TEntryItem* e = main.Find(0x0051)) out.lens = TextOf(*e);
    if (const TEntryItem* e = main.Find(0x004d)) {
        const std::vector<double> v = NumbersOf(*e);
        // The point as fractions of the picture; 16 is "none".
        if (v.size() == 2)
            AddPoint(out.focus, "Panasonic AFPointPosition", v[0], v[1], 0.05, 4.0 / 3, "selected");
    }
    if (const TEntryItem* e = main.Find(0x0007); e && out.focus.areas.empty()) {
        const std::vector<double> v = NumbersOf(*e);
        if (!v.empty() && v[0] == 2) out.focus.reason = "manual focus";
    }
}

// ---- Pentax ----

void ReadPentax(TNote& note, TMakerNote& out) {
    const std::string_view head = Head(note, 10);
    int64_t start = 0, base = -note.offset;
    uint16_t order = note.tiffOrder;
    if (head.size() >= 6 && head.rfind(std::string_view("AOC\0", 4), 0) == 0) {
        start = 6, base = -note.offset;
        if (head.substr(4, 2) == "MM") order = kBigEndian;
        if (head.substr(4, 2) == "II") order = kLittleEndian;
    } else if (head.size() >= 10 && head.rfind(std::string_view("PENTAX \0", 8), 0) == 0) {
        start = 10, base = 0, order = head.substr(8, 2) == "II" ? kLittleEndian : kBigEndian;
    }
    const TDirectory main(note, start, base, order);
    if (main.Count() == 0) return;
    out.maker = "Pentax";
    TDecoder d(out, "Pentax");
    d.Rows(main, {{0x000d, "FocusMode", false},
                  {0x000e, "AFPointSelected", false},
                  {0x003f, "LensType", false},
                  {0x0229, "SerialNumber", true}});
}

// ---- Apple ----

void ReadApple(TNote& note, TMakerNote& out) {
    // "Apple iOS", a version, "MM", then the directory; the offsets from the note's start.
    const TDirectory main(note, 14, 0, kBigEndian);
    if (main.Count() == 0) return;
    out.maker = "Apple";
    TDecoder d(out, "Apple");
    d.Rows(main, {{0x0001, "MakerNoteVersion", false},
                  {0x000a, "HDRImageType", false},
                  {0x000b, "BurstUUID", true},
                  {0x000c, "FocusDistanceRange", false},
                  {0x000f, "OISMode", false},
                  {0x0011, "ContentIdentifier", true},
                  {0x0012, "AFStable", false},
                  {0x002e, "CameraType", false},
                  {0x002f, "FocusPosition", false},
                  {0x0038, "AFMeasuredDepth", false},
                  {0x003d, "AFConfidence", false}});
}

// The standard EXIF's subject: a point, a circle or a rectangle in the picture's pixels.
void ReadSubjectArea(const TExifInfo& info, TFocusAreas& focus, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const TEntryItem* area = info.Entrys().Find(0x9214, eiExif);
    const TEntryItem* location = info.Entrys().Find(0xa214, eiExif);
    const TEntryItem* e =
        area && IsNumber(*area) ? area : (location && IsNumber(*location) ? location : nullptr);
    if (!e) return;
    const std::vector<double> v = NumbersOf(*e);
    const double aspect = double(width) / height;
    const char* source = e == area ? "EXIF SubjectArea" : "EXIF SubjectLocation";
    if (v.size() == 2 || e == location) {
        if (v.size() >= 2) AddPoint(focus, source, v[0] / width, v[1] / height, 0.04, aspect, "subject");
        return;
    }
    TFocusArea a;
    if (v.size() == 3) {
        a = {(v[0] - v[2] / 2) / width, (v[1] - v[2] / 2) / height, v[2] / width, v[2] / height, "subject"};
    } else if (v.size() == 4) {
        a = {(v[0] - v[2] / 2) / width, (v[1] - v[3] / 2) / height, v[2] / width, v[3] / height, "subject"};
    } else {
        return;
    }
    if (!(a.w >= 0 && a.h >= 0 && a.x < 1 && a.y < 1 && a.x + a.w > 0 && a.y + a.h > 0)) return;
    focus.source = source;
    focus.areas.push_back(a);
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TMakerNote ReadMakerNote(const TExifInfo& info) {
    TMakerNote out;
    TNote note;
    const TEntryItem* entry = info.Entrys().Find(0x927c, eiExif);
    const auto text = [&](uint16_t tag) {
        const TEntryItem* e = info.Entrys().Find(tag, eiTIFF);
        return e ? TextOf(*e) : std::string();
    };
    note.make = Upper(text(0x010f));
    note.model = text(0x0110);
    const auto dimension = [&](uint16_t tag, int32_t fallback) {
        const TEntryItem* e = info.Entrys().Find(tag, eiExif);
        return e && IsNumber(*e) && EntryNumber(*e, 0) > 0 ? static_cast<int32_t>(EntryNumber(*e, 0))
                                                           : fallback;
    };
    double focal = 0;
    if (const TEntryItem* e = info.Entrys().Find(0x920a, eiExif); e && IsNumber(*e) && e->DataCount() > 0)
        focal = EntryNumber(*e, 0);
    const int32_t width = dimension(0xa002, info.JpegWidth());
    const int32_t height = dimension(0xa003, info.JpegHeight());
    if (entry && entry->DataCount() > 0) {
        try {
            const std::string bytes = EntryBytes(*entry);
            note.bytes.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            note.offset = entry->Offset();
            note.tiffOrder = info.Entrys().ByteOrder();
            const std::string head = bytes.substr(0, 16);
            const std::string& make = note.make;
            if (StartsWith(make, "CANON"))
                ReadCanon(note, out, focal);
            else if (StartsWith(make, "NIKON"))
                ReadNikon(note, out);
            else if (StartsWith(make, "SONY"))
                ReadSony(note, out, false);
            else if (StartsWith(make, "KONICA MINOLTA") || StartsWith(make, "MINOLTA"))
                ReadSony(note, out, true);
            else if (StartsWith(head, "FUJIFILM") || StartsWith(make, "FUJI"))
                ReadFujifilm(note, out, width, height);
            else if (StartsWith(make, "OLYMPUS") || StartsWith(make, "OM DIGITAL") ||
                     StartsWith(head, "OM SYSTEM"))
                ReadOlympus(note, out);
            else if (StartsWith(head, "Panasonic"))
                ReadPanasonic(note, out);
            else if (StartsWith(make, "PENTAX") || StartsWith(make, "ASAHI") ||
                     StartsWith(make, "RICOH IMAGING"))
                ReadPentax(note, out);
            else if (StartsWith(head, "Apple iOS"))
                ReadApple(note, out);
        } catch (const std::exception&) {
            // A note that cannot be read gives what was read before the fault.
        }
    }
    // A JPEG whose pixels were turned a quarter after shooting (losslessly, its Orientation set to
    // 1): the record's places are in the camera's frame, crosswise to the picture as stored now.
    // Nothing is placed rather than placed wrong; the EXIF subject area went the same way.
    const double stored = info.JpegHeight() > 0 ? double(info.JpegWidth()) / info.JpegHeight() : 0;
    if (out.focus.frameAspect > 0 && stored > 0 &&
        ((out.focus.frameAspect > 1.1 && stored < 0.9) || (out.focus.frameAspect < 0.9 && stored > 1.1))) {
        out.focus = {};
        out.focus.reason = "turned after shooting";
        return out;
    }
    if (out.focus.areas.empty()) {
        const std::string reason = out.focus.reason;
        out.focus = {};
        ReadSubjectArea(info, out.focus, width, height);
        if (out.focus.areas.empty()) out.focus.reason = reason.empty() ? "no focus record" : reason;
    }
    return out;
}

}  // namespace tarvelo
