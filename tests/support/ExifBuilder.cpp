/*
 * Composes TIFF blocks and JPEG streams byte by byte from lists of directory entries. The Entry
 * factories record values without encoding them; Build then lays the directories out in two
 * passes, the first fixing offsets and the second writing bytes, and both must size every value
 * alike. Build also adds and fills pointer entries in the builder's own public lists, so complete
 * the lists before calling it. The segment helpers wrap the result in markers and lengths.
 */
#include "ExifBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace tarvelo {
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace tarvelo

namespace tarvelo::test {

Bytes FromString(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

namespace {
Entry Numbers(uint16_t tag, uint16_t type, std::initializer_list<uint64_t> values) {
    Entry e;
    e.tag = tag, e.type = type, e.count = static_cast<uint32_t>(values.size()), e.numbers = values;
    return e;
}
// The count is the number of pairs, while numbers holds twice as many items. Negative parts wrap
// to 32 bits, so -1 is kept as 0xFFFFFFFF and signed and unsigned rationals share one encoding
// path.
Entry Pairs(uint16_t tag, uint16_t type, std::initializer_list<std::pair<int64_t, int64_t>> values) {
    Entry e;
    e.tag = tag, e.type = type, e.count = static_cast<uint32_t>(values.size());
    for (auto [n, d] : values) {
        e.numbers.push_back(static_cast<uint32_t>(n));
        e.numbers.push_back(static_cast<uint32_t>(d));
    }
    return e;
}
// Bytes per value, indexed by the TIFF type code; codes of 13 and above give 0.
uint32_t TypeSize(uint16_t type) {
    static const uint32_t k[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < 13 ? k[type] : 0;
}
}  // namespace

Entry Entry::Byte(uint16_t tag, std::initializer_list<uint64_t> values) {
    return Numbers(tag, 1, values);
}
Entry Entry::Short(uint16_t tag, std::initializer_list<uint64_t> values) {
    return Numbers(tag, 3, values);
}
Entry Entry::Long(uint16_t tag, std::initializer_list<uint64_t> values) {
    return Numbers(tag, 4, values);
}
Entry Entry::SLong(uint16_t tag, std::initializer_list<uint64_t> values) {
    return Numbers(tag, 9, values);
}
Entry Entry::Rational(uint16_t tag, std::initializer_list<std::pair<int64_t, int64_t>> values) {
    return Pairs(tag, 5, values);
}
Entry Entry::SRational(uint16_t tag, std::initializer_list<std::pair<int64_t, int64_t>> values) {
    return Pairs(tag, 10, values);
}
// The count includes the appended zero: "abc" has count 4 and still fits the value field, while
// "abcd" has count 5 and is laid out after the directory.
Entry Entry::Ascii(uint16_t tag, const std::string& text) {
    Entry e;
    e.tag = tag, e.type = 2, e.raw = FromString(text), e.raw.push_back(0);
    e.count = static_cast<uint32_t>(e.raw.size());
    return e;
}
Entry Entry::Undefined(uint16_t tag, const Bytes& bytes) {
    Entry e;
    e.tag = tag, e.type = 7, e.raw = bytes, e.count = static_cast<uint32_t>(bytes.size());
    return e;
}
// The count is written as given and never compared with the value, so an entry can claim more data
// than the block holds.
Entry Entry::Field(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueField) {
    Entry e;
    e.tag = tag, e.type = type, e.count = count, e.fixedValueField = true, e.valueField = valueField;
    return e;
}

// 0x0102 becomes 01 02 in a big-endian block and 02 01 in a little-endian one.
void TiffBuilder::Put16(Bytes& out, uint16_t v) const {
    if (FBig)
        out.push_back(v >> 8), out.push_back(v & 0xFF);
    else
        out.push_back(v & 0xFF), out.push_back(v >> 8);
}

void TiffBuilder::Put32(Bytes& out, uint32_t v) const {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (FBig ? 24 - 8 * i : 8 * i)));
}

Bytes TiffBuilder::Build() {
    struct Dir {
        std::vector<Entry>* entries;
        uint32_t offset = 0;
    };
    auto ensurePointer = [](std::vector<Entry>& in, uint16_t tag, bool needed) {
        if (!needed) return;
        for (const Entry& e : in)
            if (e.tag == tag) return;
        // The zero is a placeholder that setPointer recognises once the offsets are known.
        in.push_back(Entry::Long(tag, {0}));
    };
    // Inner directories go first: interop entries alone make exif non-empty by adding its pointer,
    // and only then does the next line see that IFD0 needs a pointer to exif.
    ensurePointer(exif, 0xA005, !interop.empty());
    ensurePointer(ifd0, 0x8769, !exif.empty());
    ensurePointer(ifd0, 0x8825, !gps.empty());
    ensurePointer(thmExif, 0xA005, !thmInterop.empty());
    ensurePointer(ifd1, 0x8769, !thmExif.empty());

    // The positions in this list are used as fixed indexes into dirOffset below (1 exif, 2 gps, 3
    // interop, 4 ifd1, 5 thmExif, 6 thmInterop), so reordering it means changing those too.
    std::vector<std::vector<Entry>*> order = {&ifd0, &exif, &gps, &interop, &ifd1, &thmExif, &thmInterop};
    // Offsets: header (8), then each non-empty directory followed by its out-of-line data.
    auto encodeValue = [&](const Entry& e) {
        Bytes v;
        // Raw bytes win over numbers; an entry with neither encodes to nothing.
        if (!e.raw.empty() || e.numbers.empty()) return e.raw;
        const uint32_t size = TypeSize(e.type);
        for (uint64_t n : e.numbers) {
            // Each number of a rational is one half of a pair, so it takes four bytes although the
            // type's size is eight.
            if (e.type == 5 || e.type == 10)
                Put32(v, static_cast<uint32_t>(n));
            else if (size == 1)
                v.push_back(static_cast<uint8_t>(n));
            else if (size == 2)
                Put16(v, static_cast<uint16_t>(n));
            else if (size == 4)
                Put32(v, static_cast<uint32_t>(n));
            else
                Put32(v, static_cast<uint32_t>(n >> (FBig ? 32 : 0))),
                    Put32(v, static_cast<uint32_t>(n >> (FBig ? 0 : 32)));
        }
        return v;
    };
    std::vector<uint32_t> dirOffset(order.size(), 0);
    uint32_t at = 8;
    for (size_t d = 0; d < order.size(); ++d) {
        if (order[d]->empty()) continue;
        dirOffset[d] = at;
        // Two bytes of entry count, twelve per entry and four for the next-directory link. An IFD0
        // with one rational starts at 8, its directory ends at 26, and its eight data bytes move
        // the next directory to 34.
        at += 2 + 12 * static_cast<uint32_t>(order[d]->size()) + 4;
        for (const Entry& e : *order[d]) {
            const Bytes v = encodeValue(e);
            // Values of up to four bytes live inside the entry. Longer ones are padded to an even
            // length, 5 bytes taking 6, and the writing pass must pad the same way or every later
            // offset is off.
            if (!e.fixedValueField && v.size() > 4) at += static_cast<uint32_t>(v.size() + (v.size() & 1));
        }
    }
    FTrailerOffset = at;
    // Pointer values now that the offsets are known.
    auto setPointer = [&](std::vector<Entry>& in, uint16_t tag, uint32_t value) {
        // Only a single LONG of zero is filled in. A pointer given another value, or made with
        // Field and so without numbers, keeps what the test chose.
        for (Entry& e : in)
            if (e.tag == tag && e.type == 4 && e.numbers.size() == 1 && e.numbers[0] == 0)
                e.numbers[0] = value;
    };
    setPointer(ifd0, 0x8769, dirOffset[1]);
    setPointer(ifd0, 0x8825, dirOffset[2]);
    setPointer(exif, 0xA005, dirOffset[3]);
    setPointer(ifd1, 0x8769, dirOffset[5]);
    setPointer(thmExif, 0xA005, dirOffset[6]);

    Bytes out;
    // A custom mark changes only these two characters; the numbers that follow still use the order
    // given to the constructor.
    if (!mark.empty())
        out = FromString(mark.substr(0, 2));
    else
        out = FBig ? FromString("MM") : FromString("II");
    Put16(out, 42);
    Put32(out, ifd0.empty() ? 0 : dirOffset[0]);
    for (size_t d = 0; d < order.size(); ++d) {
        if (order[d]->empty()) continue;
        const std::vector<Entry>& entries = *order[d];
        Put16(out, static_cast<uint16_t>(entries.size()));
        // Out-of-line data starts right behind this directory's link field. It is gathered
        // separately because the entries pointing to it must all be written first.
        uint32_t data = dirOffset[d] + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
        Bytes outOfLine;
        for (const Entry& e : entries) {
            Put16(out, e.tag);
            Put16(out, e.type);
            Put32(out, e.count);
            const Bytes v = encodeValue(e);
            if (e.fixedValueField) {
                Put32(out, e.valueField);
            } else if (v.size() > 4) {
                Put32(out, data);
                outOfLine.insert(outOfLine.end(), v.begin(), v.end());
                if (v.size() & 1) outOfLine.push_back(0);
                data += static_cast<uint32_t>(v.size() + (v.size() & 1));
            } else {
                Bytes field = v;
                // Short values sit at the start of the field with zeros behind: SHORT 1 is 01 00
                // 00 00 in little-endian and 00 01 00 00 in big-endian.
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            }
        }
        // Only IFD0 links to IFD1.
        Put32(out, d == 0 && !ifd1.empty() ? dirOffset[4] : 0);
        out.insert(out.end(), outOfLine.begin(), outOfLine.end());
    }
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

Bytes Segment(uint16_t marker, const Bytes& payload) {
    // The length counts its own two bytes but not the marker, so a payload of 65533 bytes gives
    // the largest value, 65535.
    const size_t len = payload.size() + 2;
    if (len > 0xFFFF) throw std::length_error("a JPEG segment holds at most 65533 bytes");
    Bytes out = {static_cast<uint8_t>(marker >> 8), static_cast<uint8_t>(marker & 0xFF),
                 static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len & 0xFF)};
    return out + payload;
}

// Eight bits per sample and a single component, with the height stored before the width.
Bytes FrameHeader(uint16_t width, uint16_t height, uint16_t marker) {
    return Segment(marker,
                   {8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height & 0xFF),
                    static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width & 0xFF), 1, 1, 0x11, 0});
}

// The explicit length 6 keeps both zero bytes of the signature, which a plain C string would drop.
// The signature leaves 65527 bytes for the TIFF block; a larger one makes Segment throw.
Bytes JpegWithExif(const Bytes& tiff, uint16_t width, uint16_t height, const Bytes& before) {
    return Bytes{0xFF, 0xD8} + before + Segment(0xFFE1, FromString(std::string("Exif\0\0", 6)) + tiff) +
           FrameHeader(width, height) + Segment(0xFFDA, {1, 1, 0, 0, 0x3F, 0}) + Bytes{0xFF, 0xD9};
}

Bytes JpegWithoutExif(uint16_t width, uint16_t height) {
    return Bytes{0xFF, 0xD8} + Segment(0xFFE0, FromString(std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14))) +
           FrameHeader(width, height) + Segment(0xFFDA, {1, 1, 0, 0, 0x3F, 0}) + Bytes{0xFF, 0xD9};
}

}  // namespace tarvelo::test
