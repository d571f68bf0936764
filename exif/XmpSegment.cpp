#include "XmpSegment.h"

#include <cstring>

#include "graphics/JpegSegments.h"
#include "rtl/Exceptions.h"
#include "rtl/WindowsRating.h"

namespace tarvelo {

namespace {

constexpr char kXmpName[] = "http://ns.adobe.com/xap/1.0/";  // and its zero byte: 29 bytes
constexpr size_t kXmpNameBytes = sizeof kXmpName;

struct TSegment {
    uint8_t marker;
    size_t at;      // the 0xFF
    size_t length;  // from the 0xFF to the segment's end
    size_t body;    // its payload's first byte
};

// The segments before the scan, whole within the file; false when they cannot be walked to it,
// or when bytes that are no marker lie between them (a writer keeps to files whose segments follow
// one another).
bool Segments(const std::vector<uint8_t>& j, std::vector<TSegment>& out) {
    const TJpegWalk walk = WalkJpegSegments(j);
    for (const TJpegSegment& s : walk.segments)
        if (s.length >= 2 && s.End() <= static_cast<int64_t>(j.size()))
            out.push_back({s.code, static_cast<size_t>(s.at), static_cast<size_t>(s.End() - s.at),
                           static_cast<size_t>(s.Body())});
    return walk.walked && !walk.strayBytes;
}

bool IsXmp(const std::vector<uint8_t>& j, const TSegment& s) {
    // The size test comes first so that memcmp stays inside the segment.
    return s.marker == 0xE1 && s.at + s.length >= s.body + kXmpNameBytes &&
           std::memcmp(j.data() + s.body, kXmpName, kXmpNameBytes) == 0;
}

bool IsExif(const std::vector<uint8_t>& j, const TSegment& s) {
    return s.marker == 0xE1 && s.at + s.length >= s.body + 6 &&
           std::memcmp(j.data() + s.body, "Exif\0\0", 6) == 0;
}

// Windows' rating entries in IFD0 of the EXIF segment: the offsets of their inline values.
struct TStarFields {
    std::optional<size_t> rating, percent;
    bool big = false;
};

TStarFields FindStarFields(const std::vector<uint8_t>& j) {
    TStarFields f;
    std::vector<TSegment> segments;
    Segments(j, segments);
    for (const TSegment& s : segments) {
        if (!IsExif(j, s)) continue;
        const size_t tiff = s.body + 6, end = s.at + s.length;
        if (tiff + 8 > end) return f;
        f.big = j[tiff] == 'M';
        auto u16 = [&](size_t p) {
            return f.big ? uint32_t(j[p] << 8 | j[p + 1]) : uint32_t(j[p] | j[p + 1] << 8);
        };
        auto u32 = [&](size_t p) {
            return f.big
                       ? uint32_t(j[p]) << 24 | uint32_t(j[p + 1]) << 16 | uint32_t(j[p + 2]) << 8 | j[p + 3]
                       : uint32_t(j[p]) | uint32_t(j[p + 1]) << 8 | uint32_t(j[p + 2]) << 16 |
                             uint32_t(j[p + 3]) << 24;
        };
        const size_t ifd0 = tiff + u32(tiff + 4);
        if (ifd0 < tiff + 8 || ifd0 + 2 > end) return f;
        const uint32_t n = u16(ifd0);
        for (uint32_t i = 0; i < n && ifd0 + 2 + 12 * (i + 1) <= end; ++i) {
            const size_t e = ifd0 + 2 + 12 * i;
            const uint32_t tag = u16(e), type = u16(e + 2), count = u32(e + 4);
            if (type != 3 || count != 1) continue;
            if (tag == kWindowsRatingTag) f.rating = e + 8;
            if (tag == kWindowsRatingPercentTag) f.percent = e + 8;
        }
        return f;
    }
    return f;
}

}  // namespace

TJpegXmp FindJpegXmp(const std::vector<uint8_t>& jpeg) {
    TJpegXmp x;
    std::vector<TSegment> segments;
    x.walked = Segments(jpeg, segments);
    for (const TSegment& s : segments) {
        if (!IsXmp(jpeg, s)) continue;
        // Later XMP segments only raise the count; the offsets and packet remain the first one's.
        if (x.count++ == 0) {
            x.at = s.at;
            x.length = s.length;
            const size_t body = s.body + kXmpNameBytes;
            x.packet.assign(reinterpret_cast<const char*>(jpeg.data() + body), s.at + s.length - body);
        }
    }
    return x;
}

std::vector<uint8_t> WithXmpPacket(const std::vector<uint8_t>& jpeg,
                                   const std::optional<std::string>& packet) {
    if (packet && packet->size() > kMostSegmentPacket)
        throw EWriteError("the XMP packet does not fit one JPEG segment (" + std::to_string(packet->size()) +
                          " bytes)");
    std::vector<TSegment> segments;
    if (!Segments(jpeg, segments)) throw EWriteError("the JPEG's segments cannot be walked");
    const TJpegXmp found = FindJpegXmp(jpeg);
    if (found.count > 1) throw EWriteError("the JPEG has more than one XMP segment");
    std::vector<uint8_t> segment;
    if (packet) {
        // The field counts itself, the name and the packet: 100 bytes of packet give 2 + 29 + 100
        // = 131, written as 00 83. The size check above keeps the sum within 65535.
        const size_t length = 2 + kXmpNameBytes + packet->size();
        segment = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length & 0xFF)};
        segment.insert(segment.end(), kXmpName, kXmpName + kXmpNameBytes);
        segment.insert(segment.end(), packet->begin(), packet->end());
    }
    std::vector<uint8_t> out;
    out.reserve(jpeg.size() + segment.size());
    // Without a packet `segment` is empty, so the same splice removes the old one.
    if (found.count == 1) {
        out.insert(out.end(), jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(found.at));
        out.insert(out.end(), segment.begin(), segment.end());
        out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(found.at + found.length),
                   jpeg.end());
        return out;
    }
    // After the JFIF and EXIF segments at the start, as cameras and editors place it.
    size_t at = 2;
    // Stops at the first other segment; if there is none to pass, the packet goes right after the
    // two-byte start marker.
    for (const TSegment& s : segments) {
        if (s.marker != 0xE0 && !IsExif(jpeg, s)) break;
        at = s.at + s.length;
    }
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return out;
}

namespace {

constexpr char kPhotoshopName[] = "Photoshop 3.0";  // and its zero byte: 14 bytes
constexpr size_t kPhotoshopNameBytes = sizeof kPhotoshopName;

bool IsPhotoshop(const std::vector<uint8_t>& j, const TSegment& s) {
    return s.marker == 0xED && s.at + s.length >= s.body + kPhotoshopNameBytes &&
           std::memcmp(j.data() + s.body, kPhotoshopName, kPhotoshopNameBytes) == 0;
}

}  // namespace

TJpegPhotoshop FindJpegPhotoshop(const std::vector<uint8_t>& jpeg) {
    TJpegPhotoshop p;
    std::vector<TSegment> segments;
    p.walked = Segments(jpeg, segments);
    for (const TSegment& s : segments) {
        if (!IsPhotoshop(jpeg, s)) continue;
        ++p.count;
        p.block.insert(p.block.end(),
                       jpeg.begin() + static_cast<std::ptrdiff_t>(s.body + kPhotoshopNameBytes),
                       jpeg.begin() + static_cast<std::ptrdiff_t>(s.at + s.length));
    }
    return p;
}

std::vector<uint8_t> WithPhotoshopBlock(const std::vector<uint8_t>& jpeg,
                                        const std::optional<std::vector<uint8_t>>& block) {
    std::vector<TSegment> segments;
    if (!Segments(jpeg, segments)) throw EWriteError("the JPEG's segments cannot be walked");
    std::vector<uint8_t> made;
    if (block) {
        constexpr size_t kMostPart = 65535 - 2 - kPhotoshopNameBytes;
        for (size_t at = 0; at < block->size() || at == 0; at += kMostPart) {
            const size_t part = std::min(kMostPart, block->size() - at);
            const size_t length = 2 + kPhotoshopNameBytes + part;
            made.insert(made.end(), {0xFF, 0xED, uint8_t(length >> 8), uint8_t(length & 0xFF)});
            made.insert(made.end(), kPhotoshopName, kPhotoshopName + kPhotoshopNameBytes);
            made.insert(made.end(), block->begin() + static_cast<std::ptrdiff_t>(at),
                        block->begin() + static_cast<std::ptrdiff_t>(at + part));
            if (block->empty()) break;
        }
    }
    // Where the first of the old segments was, else after the JFIF, EXIF and XMP segments at the
    // start; the old ones left out, every other byte as it was.
    size_t place = 0;
    for (const TSegment& s : segments)
        if (IsPhotoshop(jpeg, s)) {
            place = s.at;
            break;
        }
    if (place == 0) {
        place = 2;
        for (const TSegment& s : segments) {
            if (s.marker != 0xE0 && !IsExif(jpeg, s) && !IsXmp(jpeg, s)) break;
            place = s.at + s.length;
        }
    }
    std::vector<uint8_t> out;
    out.reserve(jpeg.size() + made.size());
    size_t copied = 0;
    auto copyTo = [&](size_t end) {
        if (end <= copied) return;
        out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(copied),
                   jpeg.begin() + static_cast<std::ptrdiff_t>(end));
        copied = end;
    };
    bool put = made.empty();
    for (const TSegment& s : segments) {
        if (!put && s.at >= place) {
            copyTo(place);
            out.insert(out.end(), made.begin(), made.end());
            put = true;
        }
        if (IsPhotoshop(jpeg, s)) {
            copyTo(s.at);
            copied = s.at + s.length;
        }
    }
    if (!put) {
        copyTo(place);
        out.insert(out.end(), made.begin(), made.end());
    }
    copyTo(jpeg.size());
    return out;
}

std::optional<int> ExifStars(const std::vector<uint8_t>& jpeg) {
    const TStarFields f = FindStarFields(jpeg);
    auto value = [&](size_t p) {
        return f.big ? int(jpeg[p] << 8 | jpeg[p + 1]) : int(jpeg[p] | jpeg[p + 1] << 8);
    };
    // A Rating above 5 falls through to RatingPercent, and a percent above 100 gives no rating.
    if (f.rating) {
        const int stars = value(*f.rating);
        if (stars >= 0 && stars <= 5) return stars;
    }
    if (f.percent) {
        const int percent = value(*f.percent);
        if (percent <= 100) return StarsOfPercent(percent);
    }
    return std::nullopt;
}

bool SetExifStarsInPlace(std::vector<uint8_t>& jpeg, int stars) {
    const TStarFields f = FindStarFields(jpeg);
    const int windowsStars = stars < 0 ? 0 : stars > 5 ? 5 : stars;
    // Writes in the block's own byte order: 4 becomes 00 04 in a big-endian block and 04 00 in a
    // little-endian one.
    auto put = [&](size_t p, int v) {
        jpeg[p] = uint8_t(f.big ? v >> 8 : v & 0xFF);
        jpeg[p + 1] = uint8_t(f.big ? v & 0xFF : v >> 8);
    };
    if (f.rating) put(*f.rating, windowsStars);
    if (f.percent) put(*f.percent, PercentOfStars(windowsStars));
    return f.rating || f.percent;
}

}  // namespace tarvelo
