#include "JpegSegments.h"

#include <algorithm>
#include <cstring>

namespace tarvelo {

namespace {

// The source read through a small buffer: markers are found byte by byte.
class TBufferedBytes {
  public:
    explicit TBufferedBytes(const TJpegByteSource& read) : FRead(read) {}
    // The byte at `offset`, or -1 past the end.
    int At(int64_t offset) {
        if (offset < FFrom || offset >= FFrom + FCount) {
            FFrom = offset;
            FCount = std::max<int64_t>(0, FRead(offset, FBuffer, sizeof FBuffer));
            if (FCount == 0) return -1;
        }
        return FBuffer[offset - FFrom];
    }

  private:
    const TJpegByteSource& FRead;
    uint8_t FBuffer[4096];
    int64_t FFrom = 0;
    int64_t FCount = 0;
};

bool Standalone(int code) {
    return code == 0x01 || (code >= 0xD0 && code <= 0xD8);
}

}  // namespace

TJpegWalk WalkJpegSegments(const TJpegByteSource& read, int64_t start, int maxSegments) {
    TJpegWalk walk;
    TBufferedBytes bytes(read);
    if (bytes.At(start) != 0xFF || bytes.At(start + 1) != 0xD8) return walk;
    walk.jpeg = true;
    int64_t at = start + 2;
    for (int markers = 0; markers < maxSegments * 4;) {
        // The next marker: stray bytes stepped over, then 0xFF and its fill bytes.
        int b = bytes.At(at);
        while (b >= 0 && b != 0xFF) {
            walk.strayBytes = true;
            b = bytes.At(++at);
        }
        if (b < 0) return walk;
        const int64_t runAt = at;
        int64_t m = at + 1;
        while ((b = bytes.At(m)) == 0xFF) ++m;
        if (b < 0) return walk;
        if (b == 0x00) {  // a stuffed byte, no marker
            walk.strayBytes = true;
            at = m + 1;
            continue;
        }
        ++markers;
        if (b == 0xDA || b == 0xD9) {
            walk.walked = true;
            walk.scanAt = m - 1;
            return walk;
        }
        if (Standalone(b)) {
            at = m + 1;
            continue;
        }
        const int hi = bytes.At(m + 1), lo = bytes.At(m + 2);
        if (hi < 0 || lo < 0) return walk;
        TJpegSegment segment;
        segment.code = static_cast<uint8_t>(b);
        segment.at = runAt;
        segment.markerAt = m - 1;
        segment.length = (hi << 8) | lo;
        walk.segments.push_back(segment);
        if (segment.length < 2 || static_cast<int>(walk.segments.size()) > maxSegments) return walk;
        at = segment.End();
    }
    return walk;
}

TJpegWalk WalkJpegSegments(const std::vector<uint8_t>& bytes) {
    return WalkJpegSegments([&](int64_t offset, uint8_t* out, int64_t count) -> int64_t {
        if (offset < 0 || offset >= static_cast<int64_t>(bytes.size())) return 0;
        const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes.size()) - offset);
        std::memcpy(out, bytes.data() + offset, static_cast<size_t>(n));
        return n;
    });
}

}  // namespace tarvelo
