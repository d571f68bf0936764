#include "IptcIim.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "graphics/JpegSegments.h"
#include "rtl/Exceptions.h"
#include "rtl/Stream.h"
#include "rtl/Text.h"

namespace tarvelo {

namespace {

// exiftool's names of the datasets of records 1 and 2, and whether each holds a number.
struct TDatasetName {
    const char* name;
    bool number;
};
const std::map<int, TDatasetName>& DatasetNames() {
    static const std::map<int, TDatasetName> kNames = {
        {1000, {"EnvelopeRecordVersion", true}},
        {1005, {"Destination", false}},
        {1020, {"FileFormat", true}},
        {1022, {"FileVersion", true}},
        {1030, {"ServiceIdentifier", false}},
        {1040, {"EnvelopeNumber", false}},
        {1050, {"ProductID", false}},
        {1060, {"EnvelopePriority", false}},
        {1070, {"DateSent", false}},
        {1080, {"TimeSent", false}},
        {1090, {"CodedCharacterSet", false}},
        {1100, {"UniqueObjectName", false}},
        {2000, {"ApplicationRecordVersion", true}},
        {2003, {"ObjectTypeReference", false}},
        {2004, {"ObjectAttributeReference", false}},
        {2005, {"ObjectName", false}},
        {2007, {"EditStatus", false}},
        {2008, {"EditorialUpdate", false}},
        {2010, {"Urgency", false}},
        {2012, {"SubjectReference", false}},
        {2015, {"Category", false}},
        {2020, {"SupplementalCategories", false}},
        {2022, {"FixtureIdentifier", false}},
        {2025, {"Keywords", false}},
        {2026, {"ContentLocationCode", false}},
        {2027, {"ContentLocationName", false}},
        {2030, {"ReleaseDate", false}},
        {2035, {"ReleaseTime", false}},
        {2037, {"ExpirationDate", false}},
        {2038, {"ExpirationTime", false}},
        {2040, {"SpecialInstructions", false}},
        {2042, {"ActionAdvised", false}},
        {2045, {"ReferenceService", false}},
        {2047, {"ReferenceDate", false}},
        {2050, {"ReferenceNumber", false}},
        {2055, {"DateCreated", false}},
        {2060, {"TimeCreated", false}},
        {2062, {"DigitalCreationDate", false}},
        {2063, {"DigitalCreationTime", false}},
        {2065, {"OriginatingProgram", false}},
        {2070, {"ProgramVersion", false}},
        {2075, {"ObjectCycle", false}},
        {2080, {"By-line", false}},
        {2085, {"By-lineTitle", false}},
        {2090, {"City", false}},
        {2092, {"Sub-location", false}},
        {2095, {"Province-State", false}},
        {2100, {"Country-PrimaryLocationCode", false}},
        {2101, {"Country-PrimaryLocationName", false}},
        {2103, {"OriginalTransmissionReference", false}},
        {2105, {"Headline", false}},
        {2110, {"Credit", false}},
        {2115, {"Source", false}},
        {2116, {"CopyrightNotice", false}},
        {2118, {"Contact", false}},
        {2120, {"Caption-Abstract", false}},
        {2121, {"LocalCaption", false}},
        {2122, {"Writer-Editor", false}},
        {2130, {"ImageType", false}},
        {2131, {"ImageOrientation", false}},
        {2135, {"LanguageIdentifier", false}},
        {2221, {"Prefs", false}},
        {2225, {"ClassifyState", false}},
        {2228, {"SimilarityIndex", false}},
        {2230, {"DocumentNotes", false}},
        {2231, {"DocumentHistory", false}},
        {2232, {"ExifCameraInfo", false}},
        {2255, {"CatalogSets", false}},
    };
    return kNames;
}

bool IsDate(int record, int dataset) {
    return (record == 1 && dataset == 70) ||
           (record == 2 &&
            (dataset == 30 || dataset == 37 || dataset == 47 || dataset == 55 || dataset == 62));
}
bool IsTime(int record, int dataset) {
    return (record == 1 && dataset == 80) ||
           (record == 2 && (dataset == 35 || dataset == 38 || dataset == 60 || dataset == 63));
}

// A date "YYYYMMDD" as "YYYY:MM:DD", a time "HHMMSS+hhmm" as "HH:MM:SS+hh:mm" (exiftool's
// reading); anything else as it stands.
std::string DateText(const std::string& v) {
    if (v.size() == 8 && std::all_of(v.begin(), v.end(), ::isdigit))
        return v.substr(0, 4) + ":" + v.substr(4, 2) + ":" + v.substr(6, 2);
    return v;
}
std::string TimeText(const std::string& v) {
    if (v.size() >= 6 && std::all_of(v.begin(), v.begin() + 6, ::isdigit)) {
        std::string out = v.substr(0, 2) + ":" + v.substr(2, 2) + ":" + v.substr(4, 2);
        if (v.size() == 11 && (v[6] == '+' || v[6] == '-')) out += v.substr(6, 3) + ":" + v.substr(9, 2);
        return out;
    }
    return v;
}

bool IsAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool ValidUtf8(const std::string& s) {
    return IsAscii(s) || IsMultiByteUtf8(s);
}

// Valid Shift-JIS: every lead byte (0x81-0x9F, 0xE0-0xFC) followed by a trail byte (0x40-0x7E,
// 0x80-0xFC); `high` counts the bytes that are not ASCII.
bool ValidShiftJis(const std::string& s, size_t& high) {
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) continue;
        ++high;
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            if (i + 1 >= s.size()) return false;
            const auto t = static_cast<unsigned char>(s[++i]);
            if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
            ++high;
        } else if (c == 0x80 || c == 0xA0 || c > 0xFC) {
            return false;
        }
    }
    return true;
}

struct TRaw {
    int record, dataset;
    std::string bytes;
};

std::string Charset(const std::vector<TRaw>& raws) {
    for (const TRaw& r : raws)
        if (r.record == 1 && r.dataset == 90 && r.bytes.find("\x1b%G") != std::string::npos) return "UTF-8";
    bool ascii = true, utf8 = true, sjis = true;
    size_t high = 0, total = 0;
    for (const TRaw& r : raws) {
        if (r.record != 2 || DatasetNames().count(r.record * 1000 + r.dataset) == 0) continue;
        if (DatasetNames().at(r.record * 1000 + r.dataset).number) continue;
        ascii = ascii && IsAscii(r.bytes);
        utf8 = utf8 && ValidUtf8(r.bytes);
        size_t h = 0;
        sjis = sjis && ValidShiftJis(r.bytes, h);
        high += h;
        total += r.bytes.size();
    }
    if (ascii) return "ASCII";
    if (utf8) return "UTF-8";
    if (sjis && total > 0 && high * 3 >= total) return "Shift_JIS";
    return "Windows-1252";
}

std::string Decoded(const std::string& bytes, const std::string& charset) {
    if (charset == "UTF-8" || charset == "ASCII") {
        // Bytes that are no UTF-8 in a block that says it is are shown as replacement characters.
        return ValidUtf8(bytes) ? bytes : ToUtf8(CodePageToUnicode(bytes, CP_WINDOWS_1252));
    }
    return ToUtf8(CodePageToUnicode(bytes, charset == "Shift_JIS" ? CP_SHIFT_JIS : CP_WINDOWS_1252));
}

// The datasets of IIM bytes, up to damage or kMostIptcDatasets; `end` is where the reading stopped.
std::vector<TRaw> Datasets(const std::vector<uint8_t>& b, size_t* end = nullptr) {
    std::vector<TRaw> raws;
    size_t at = 0;
    while (at + 5 <= b.size() && static_cast<int>(raws.size()) < kMostIptcDatasets) {
        if (b[at] != 0x1C) break;  // no tag marker: the data ends (or is damaged) here
        const int record = b[at + 1], dataset = b[at + 2];
        size_t length = size_t(b[at + 3]) << 8 | b[at + 4];
        size_t p = at + 5;
        if (length & 0x8000) {
            // An extended length: its next (length & 0x7fff) bytes give it, at most 4 of them.
            const size_t count = length & 0x7FFF;
            if (count == 0 || count > 4 || p + count > b.size()) break;
            length = 0;
            for (size_t i = 0; i < count; ++i) length = length << 8 | b[p + i];
            p += count;
        }
        if (length > b.size() - p) break;
        raws.push_back({record, dataset, std::string(reinterpret_cast<const char*>(b.data() + p), length)});
        at = p + length;
    }
    if (end) *end = at;
    return raws;
}

bool IsText(int record, int dataset) {
    const auto known = DatasetNames().find(record * 1000 + dataset);
    return known != DatasetNames().end() && !known->second.number && !(record == 1 && dataset == 90);
}

// The most bytes a dataset holds by the standard (exiftool keeps to them too); none: no limit.
size_t MostBytes(int dataset) {
    switch (dataset) {
        case 5:
        case 7:
        case 25:
        case 101:
            return 64;  // ObjectName, EditStatus, Keywords, Country
        case 80:
        case 85:
        case 90:
        case 92:
        case 95:
        case 110:
        case 115:
        case 122:
            return 32;
        case 105:
            return 256;  // Headline
        case 116:
            return 128;  // CopyrightNotice
        case 120:
            return 2000;  // Caption-Abstract
        default:
            return 0;
    }
}

// `text` cut to at most `most` bytes, at a character's boundary.
std::string CutUtf8(const std::string& text, size_t most) {
    if (most == 0 || text.size() <= most) return text;
    size_t n = most;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

void PutDataset(std::vector<uint8_t>& out, int record, int dataset, const std::string& bytes) {
    out.push_back(0x1C);
    out.push_back(static_cast<uint8_t>(record));
    out.push_back(static_cast<uint8_t>(dataset));
    if (bytes.size() < 0x8000) {
        out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
        out.push_back(static_cast<uint8_t>(bytes.size() & 0xFF));
    } else {
        // An extended length in four bytes.
        out.insert(out.end(), {0x80, 0x04});
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(bytes.size() >> shift));
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<uint8_t> IptcWithChanges(const std::vector<uint8_t>& iim,
                                     const std::vector<TIptcChange>& changes) {
    size_t end = 0;
    std::vector<TRaw> raws = Datasets(iim, &end);
    // What follows the datasets may only be padding: other bytes are damage, and a block read
    // only in part is not written back (what lies past the damage would be lost).
    if (std::any_of(iim.begin() + static_cast<std::ptrdiff_t>(end), iim.end(),
                    [](uint8_t c) { return c != 0; }))
        throw EWriteError("the IPTC block cannot be read whole: left as it is");
    // Every text in UTF-8, which record 1 then says; the texts of another character set are
    // converted first, so that no text changes its meaning with the record.
    const std::string charset = Charset(raws);
    for (TRaw& r : raws)
        if (charset != "UTF-8" && charset != "ASCII" && IsText(r.record, r.dataset))
            r.bytes = Decoded(r.bytes, charset);
    std::vector<TRaw> kept;
    for (TRaw& r : raws) {
        if (r.record == 1 && (r.dataset == 0 || r.dataset == 90)) continue;
        if (r.record == 2 && r.dataset == 0) continue;
        const bool changed =
            r.record == 2 && std::any_of(changes.begin(), changes.end(),
                                         [&](const TIptcChange& c) { return c.dataset == r.dataset; });
        if (!changed) kept.push_back(std::move(r));
    }
    for (const TIptcChange& c : changes)
        for (const std::string& value : c.values)
            if (!value.empty()) kept.push_back({2, c.dataset, CutUtf8(value, MostBytes(c.dataset))});
    // Records in order, and their datasets in the order of their numbers (a repeated one in the
    // order of its elements), as the standard asks.
    std::stable_sort(kept.begin(), kept.end(), [](const TRaw& a, const TRaw& b) {
        const int ra = a.record <= 2 ? a.record : 3, rb = b.record <= 2 ? b.record : 3;
        if (ra != rb) return ra < rb;
        return ra <= 2 && a.dataset < b.dataset;
    });
    std::vector<uint8_t> out;
    PutDataset(out, 1, 0, std::string("\x00\x04", 2));
    PutDataset(out, 1, 90, "\x1b%G");
    bool record2 = false;
    for (const TRaw& r : kept) {
        if (r.record >= 2 && !record2) {
            PutDataset(out, 2, 0, std::string("\x00\x04", 2));
            record2 = true;
        }
        PutDataset(out, r.record, r.dataset, r.bytes);
    }
    if (!record2) PutDataset(out, 2, 0, std::string("\x00\x04", 2));
    return out;
}

std::vector<uint8_t> ResourcesWithIptc(const uint8_t* b, size_t size, const std::vector<uint8_t>& iim,
                                       const std::vector<uint8_t>& digest) {
    auto resource = [](std::vector<uint8_t>& out, unsigned id, const std::vector<uint8_t>& data) {
        out.insert(out.end(), {'8', 'B', 'I', 'M', uint8_t(id >> 8), uint8_t(id & 0xFF), 0, 0});
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(data.size() >> shift));
        out.insert(out.end(), data.begin(), data.end());
        if (data.size() & 1) out.push_back(0);
    };
    std::vector<uint8_t> out;
    bool placed = false;
    size_t at = 0;
    for (int n = 0; n < 1024 && at < size; ++n) {
        if (at + 12 > size || std::memcmp(b + at, "8BIM", 4) != 0)
            throw EWriteError("the Photoshop block cannot be read whole: left as it is");
        const unsigned id = unsigned(b[at + 4]) << 8 | b[at + 5];
        const size_t nameLength = b[at + 6];
        size_t p = at + 6 + ((nameLength + 2) & ~size_t{1});
        if (p + 4 > size) throw EWriteError("the Photoshop block cannot be read whole: left as it is");
        const size_t length = size_t(b[p]) << 24 | size_t(b[p + 1]) << 16 | size_t(b[p + 2]) << 8 | b[p + 3];
        p += 4;
        if (length > size - p) throw EWriteError("the Photoshop block cannot be read whole: left as it is");
        const size_t next = std::min(size, p + length + (length & 1));
        if (id == 0x0404 || id == 0x0425) {
            // The IIM and its digest go where the IIM was; every other resource stays as it is.
            if (!placed) {
                resource(out, 0x0404, iim);
                resource(out, 0x0425, digest);
                placed = true;
            }
        } else {
            out.insert(out.end(), b + at, b + next);
            if ((next - at) & 1) out.push_back(0);
        }
        at = next;
    }
    if (at < size) throw EWriteError("the Photoshop block cannot be read whole: left as it is");
    if (!placed) {
        resource(out, 0x0404, iim);
        resource(out, 0x0425, digest);
    }
    return out;
}

bool IsIptcList(const std::string& name) {
    static const char* const kLists[] = {"Destination",
                                         "ProductID",
                                         "ObjectAttributeReference",
                                         "SubjectReference",
                                         "SupplementalCategories",
                                         "Keywords",
                                         "ContentLocationCode",
                                         "ContentLocationName",
                                         "ReferenceService",
                                         "ReferenceDate",
                                         "ReferenceNumber",
                                         "By-line",
                                         "By-lineTitle",
                                         "Contact",
                                         "Writer-Editor",
                                         "CatalogSets"};
    return std::find(std::begin(kLists), std::end(kLists), name) != std::end(kLists);
}

std::vector<std::string> TIptcBlock::All(const std::string& name) const {
    std::vector<std::string> out;
    for (const TIptcValue& v : values)
        if (v.name == name) out.push_back(v.value);
    return out;
}

std::vector<uint8_t> ResourceIptcBytes(const uint8_t* b, size_t size, std::vector<uint8_t>* digest) {
    std::vector<uint8_t> out;
    if (digest) digest->clear();
    size_t at = 0;
    for (int n = 0; n < 1024 && at + 12 <= size; ++n) {
        if (std::memcmp(b + at, "8BIM", 4) != 0) break;
        const unsigned id = unsigned(b[at + 4]) << 8 | b[at + 5];
        // The name: a Pascal string padded to an even length with its count byte.
        const size_t nameLength = b[at + 6];
        size_t p = at + 6 + ((nameLength + 2) & ~size_t{1});
        if (p + 4 > size) break;
        const size_t length = size_t(b[p]) << 24 | size_t(b[p + 1]) << 16 | size_t(b[p + 2]) << 8 | b[p + 3];
        p += 4;
        if (length > size - p) break;
        if (id == 0x0404) out.insert(out.end(), b + p, b + p + length);
        if (id == 0x0425 && digest && length == 16) digest->assign(b + p, b + p + length);
        at = p + length + (length & 1);
    }
    return out;
}

std::vector<uint8_t> JpegIptcBytes(TStream& stream, std::vector<uint8_t>* digest) {
    const int64_t size = stream.Size();
    const TJpegWalk walk = WalkJpegSegments(
        [&](int64_t offset, uint8_t* out, int64_t count) -> int64_t {
            if (offset < 0 || offset >= size) return 0;
            stream.SetPosition(offset);
            return stream.Read(out, std::min(count, size - offset));
        },
        0);
    // The resource block may be split over several APP13 segments: joined, then read.
    static const char kHead[] = "Photoshop 3.0";
    std::vector<uint8_t> block;
    for (const TJpegSegment& s : walk.segments) {
        if (s.code != 0xED || s.length < 16) continue;
        const int64_t body = s.length - 2;
        if (body > (int64_t{16} << 20) || int64_t(block.size()) + body > (int64_t{64} << 20)) break;
        std::vector<uint8_t> bytes(static_cast<size_t>(body));
        stream.SetPosition(s.Body());
        if (stream.Read(bytes.data(), body) != body) break;
        if (std::memcmp(bytes.data(), kHead, sizeof kHead) != 0) continue;
        block.insert(block.end(), bytes.begin() + sizeof kHead, bytes.end());
    }
    return ResourceIptcBytes(block.data(), block.size(), digest);
}

TIptcBlock ReadIptc(const std::vector<uint8_t>& b) {
    TIptcBlock out;
    const std::vector<TRaw> raws = Datasets(b);
    out.charset = Charset(raws);
    for (const TRaw& r : raws) {
        TIptcValue v;
        v.record = r.record;
        v.dataset = r.dataset;
        const auto known = DatasetNames().find(r.record * 1000 + r.dataset);
        if (known != DatasetNames().end() && (r.record == 1 || r.record == 2)) {
            v.name = known->second.name;
            if (known->second.number) {
                // A binary number, as many bytes as it has, big-endian.
                uint64_t n = 0;
                for (size_t i = 0; i < r.bytes.size() && i < 8; ++i)
                    n = n << 8 | static_cast<unsigned char>(r.bytes[i]);
                v.value = std::to_string(n);
            } else if (r.record == 1 && r.dataset == 90) {
                v.value = r.bytes;  // escape sequences, as they are
            } else {
                std::string text = Decoded(r.bytes, out.charset);
                if (IsDate(r.record, r.dataset)) text = DateText(text);
                if (IsTime(r.record, r.dataset)) text = TimeText(text);
                v.value = std::move(text);
            }
        } else {
            char name[32];
            std::snprintf(name, sizeof name, "Tag%d_%03d", r.record, r.dataset);
            v.name = name;
            v.value = Decoded(r.bytes, out.charset);
        }
        out.values.push_back(std::move(v));
    }
    return out;
}

}  // namespace tarvelo
