// Lossless JPEG transforms through libjpeg-turbo (what jpegtran does): the picture's DCT blocks
// rearranged, never decoded and encoded again. No toolkit.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvelo {

// The eight ways a picture can be turned or mirrored, as the EXIF Orientation values name what
// must be done to the stored picture to show it upright (1 to 8).
enum class TJpegTransform : uint8_t {
    None = 1,
    FlipHorizontal = 2,
    Rotate180 = 3,
    FlipVertical = 4,
    Transpose = 5,
    Rotate90 = 6,  // clockwise
    Transverse = 7,
    Rotate270 = 8,  // clockwise (90 counter-clockwise)
};

// Whether the transform exchanges width and height.
bool SwapsAxes(TJpegTransform t);

// `first` then `then`, as one transform.
TJpegTransform Compose(TJpegTransform first, TJpegTransform then);

enum class TTransformResult { Done, Imperfect, Failed };

// Transforms JPEG bytes without loss, every marker segment (EXIF, ICC profile, comments) copied
// as it is. Imperfect when the transform would move an edge that is not a whole number of blocks
// (nothing is trimmed, nothing is written); Failed when the bytes are no JPEG libjpeg-turbo can
// transform.
TTransformResult TransformJpeg(const std::vector<uint8_t>& jpeg, TJpegTransform t, std::vector<uint8_t>& out);

}  // namespace tarvelo
