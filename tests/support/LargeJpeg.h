// Large JPEG files made at test time without holding the picture: rows are generated and
// compressed one at a time, so a 200-megapixel file takes a few megabytes to make. The picture is
// blocks of 256 x 256 pixels, each of one colour that BlockColour gives, so that any part of it
// can be checked after decoding.
#pragma once

#include <cstdint>
#include <string>

namespace tarvelo::test {

struct Rgb {
    uint8_t r, g, b;
};

// The colour of the block holding pixel (x, y).
Rgb LargeJpegColour(int x, int y);

// Writes a baseline (or progressive) JPEG of w x h with 2x2 chroma subsampling; false on failure.
bool WriteLargeJpeg(const std::string& path, int w, int h, int quality = 85, bool progressive = false);

}  // namespace tarvelo::test
