// Byte builders for test fixtures: TIFF blocks with their directories, APP1 segments and the
// JPEG streams around them, composed exactly as a case needs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {
// Concatenation of byte runs; in namespace tarvelo so that every test finds it.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b);
}  // namespace tarvelo

namespace tarvelo::test {

using Bytes = std::vector<uint8_t>;
Bytes FromString(const std::string& s);

// One directory entry. Numbers are encoded in the block's byte order when it is built; `raw`
// bytes are taken as they stand (ASCII, UNDEFINED, or any hand-made value).
struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint64_t> numbers;  // SHORT/LONG/BYTE...: one per value; RATIONAL: n, d, n, d ...
    Bytes raw;
    bool fixedValueField = false;  // the 4-byte value field is `valueField`, nothing is laid out
    uint32_t valueField = 0;

    static Entry Byte(uint16_t tag, std::initializer_list<uint64_t> values);
    static Entry Ascii(uint16_t tag, const std::string& text);  // a zero byte is appended
    static Entry Short(uint16_t tag, std::initializer_list<uint64_t> values);
    static Entry Long(uint16_t tag, std::initializer_list<uint64_t> values);
    static Entry SLong(uint16_t tag, std::initializer_list<uint64_t> values);
    static Entry Rational(uint16_t tag, std::initializer_list<std::pair<int64_t, int64_t>> values);
    static Entry SRational(uint16_t tag, std::initializer_list<std::pair<int64_t, int64_t>> values);
    static Entry Undefined(uint16_t tag, const Bytes& bytes);
    // Any type and count with the value field given as it stands (offset or inline bytes).
    static Entry Field(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueField);
};

// A TIFF block (header, IFD0 and its sub-directories, IFD1 and its sub-directories) laid out in
// the usual order. Pointer entries (0x8769, 0x8825, 0xA005) are added for non-empty
// sub-directories unless the directory already has one, which is then left as it is.
class TiffBuilder {
  public:
    explicit TiffBuilder(bool bigEndian = false) : FBig(bigEndian) {}

    std::vector<Entry> ifd0, exif, gps, interop, ifd1, thmExif, thmInterop;
    // Bytes appended after everything else (for example a thumbnail); offset from Build().
    Bytes trailer;
    // The byte-order mark, when another than "II"/"MM" is wanted.
    std::string mark;

    Bytes Build();
    // Offset of the trailer inside the block, known after Build().
    uint32_t TrailerOffset() const { return FTrailerOffset; }

    void Put16(Bytes& out, uint16_t v) const;
    void Put32(Bytes& out, uint32_t v) const;

  private:
    bool FBig;
    uint32_t FTrailerOffset = 0;
};

// A JPEG stream: SOI, the segments before, an APP1 "Exif\0\0" segment with the TIFF block, a
// baseline frame header of the given size, a scan header and EOI. No picture data.
Bytes JpegWithExif(const Bytes& tiff, uint16_t width = 640, uint16_t height = 480, const Bytes& before = {});
// A JPEG stream without any APP1 segment.
Bytes JpegWithoutExif(uint16_t width = 640, uint16_t height = 480);
// A segment: marker, big-endian length (payload + 2), payload.
Bytes Segment(uint16_t marker, const Bytes& payload);
// Frame header (SOF0 unless another marker is given).
Bytes FrameHeader(uint16_t width, uint16_t height, uint16_t marker = 0xFFC0);

}  // namespace tarvelo::test
