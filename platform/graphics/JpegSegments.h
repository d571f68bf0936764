// The segments of a JPEG file before its first scan, walked the way JPEG decoders walk them: one
// rule for every reader and writer of segments (the EXIF engine's APP1 and frame size, the XMP
// segment, the colour profile's APP2 chunks), so that they never disagree on a damaged file.
//
// The rule: the file begins with SOI (FF D8). A marker is 0xFF, any number of fill bytes (0xFF)
// and a code; bytes that are not a marker where one is due are stepped over (decoders warn of
// "extraneous bytes" and go on); 0x00 after 0xFF is no marker. SOI, the restart markers
// (D0-D7) and TEM (01) stand alone; SOS (DA) and EOI (D9) end the walk; every other marker has a
// 16-bit big-endian length that counts itself and its payload.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tarvelo {

struct TJpegSegment {
    uint8_t code = 0;      // the marker's second byte (0xE1 for APP1)
    int64_t at = 0;        // the first 0xFF of the marker (fill bytes included)
    int64_t markerAt = 0;  // the 0xFF just before the code
    int64_t length = 0;    // the length field's value (at least 2 when whole)
    int64_t Body() const { return markerAt + 4; }
    int64_t End() const { return markerAt + 2 + length; }
};

// Reads up to `count` bytes at `offset` into `out`; how many were read (fewer at the end).
using TJpegByteSource = std::function<int64_t(int64_t offset, uint8_t* out, int64_t count)>;

struct TJpegWalk {
    bool jpeg = false;                   // it begins with SOI
    std::vector<TJpegSegment> segments;  // in file order, each with a length
    // The walk reached the scan (or the end of the image); false when the file is no JPEG, ends
    // first, or a segment's length is below 2 (that segment is the last one listed).
    bool walked = false;
    // Bytes that are no marker were stepped over somewhere.
    bool strayBytes = false;
    int64_t scanAt = -1;  // the SOS (or EOI) marker's 0xFF, when walked
};

// Walks the segments of the JPEG that starts at `start`, at most `maxSegments` of them (a file
// with more is damaged).
TJpegWalk WalkJpegSegments(const TJpegByteSource& read, int64_t start = 0, int maxSegments = 4096);
// The same over bytes in memory.
TJpegWalk WalkJpegSegments(const std::vector<uint8_t>& bytes);

}  // namespace tarvelo
