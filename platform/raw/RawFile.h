// Camera RAW files through LibRaw: the largest preview the camera embedded (JPEG bytes as stored,
// or a bitmap), and the RAW's own pixels developed at half or full size when a view needs more
// than the preview has. LibRaw reads untrusted files: every read here is bounded (its memory
// limit, a limit on the picture's size before anything is unpacked, on a preview's bytes), says
// nothing on the terminal, and is meant for worker threads (the reentrant library; one LibRaw
// object per call). No toolkit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Exposure.h"

namespace tarvelo {

// Whether the name's extension is one of the RAW formats cameras write.
bool IsRawFileName(const std::string& name);
// The RAW extensions, lower case with their dot (".cr2", ".nef", ...).
const std::vector<std::string>& RawExtensions();

struct TRawPreview {
    std::vector<uint8_t> bytes;  // a JPEG file's bytes, or 8-bit RGB rows without padding
    bool jpeg = false;
    int width = 0;  // the preview's size as LibRaw gives it (a JPEG's own header may differ)
    int height = 0;
    // The RAW's orientation as LibRaw reads it: 0 upright, 3 turned 180, 5 turned 90
    // anticlockwise, 6 turned 90 clockwise. Previews are stored as the sensor saw them.
    int flip = 0;
    // The developed picture's size (before turning).
    int rawWidth = 0;
    int rawHeight = 0;
};

// The largest preview that is whole; none when the file cannot be read, has none, or it is over
// the limits. LibRaw's first; where it is missing or cut short, ReadEmbeddedJpeg's.
std::optional<TRawPreview> ReadRawPreview(const std::string& fileName);

// The largest JPEG a TIFF-shaped RAW file (DNG, NEF, CR2, ARW, ORF, RW2, PEF ...) holds whole in
// its directories (each directory's JPEGInterchangeFormat and JPEG strips: IFD0's chain, the
// SubIFDs, the Exif directory), read from the file itself and bounded, so that a file cut short
// still gives what lies before the cut; none when there is none.
std::optional<TRawPreview> ReadEmbeddedJpeg(const std::string& fileName);

struct TRawPixels {
    std::vector<uint8_t> rgb;  // 8-bit sRGB rows without padding, upright
    int width = 0;
    int height = 0;
    // The whole developed picture's size, upright (twice the pixels' at half size).
    int fullWidth = 0;
    int fullHeight = 0;
    // LibRaw's orientation (0, 3, 5 or 6) the pixels were turned upright by.
    int flip = 0;
};

// The RAW developed (the camera's white balance, sRGB, 8 bits), at half size (fast: one pixel
// per Bayer cell) or whole; none when it cannot be.
std::optional<TRawPixels> DevelopRaw(const std::string& fileName, bool half);

// How the RAW's sensor values are exposed: each 2 x 2 cell of the mosaic is a pixel (its red and
// blue sites, the larger of its greens), a value at or over the camera's white level is 255, at
// or under its black level (per channel) 0, and the values between them are scaled, with a
// gamma of 2.2 as a histogram is read, to 1-254. Source "RAW". None for a file whose sensor data
// is not a mosaic of one value per site, or that cannot be unpacked.
// With `map`, where the cells are clipped: a byte a cell, kClippedOver when a channel is at the
// white level, kClippedUnder when every channel is at the black level, rows of the sensor as
// stored (turned upright by `flip`, LibRaw's orientation).
struct TRawClipMap {
    static constexpr uint8_t kClippedOver = 1, kClippedUnder = 2;
    int width = 0, height = 0;
    int flip = 0;
    std::vector<uint8_t> cells;
};
std::optional<TExposure> MeasureRaw(const std::string& fileName, TRawClipMap* map = nullptr);

// The bounds of one read.
constexpr unsigned kRawMemoryMB = 1024;                 // LibRaw's own allocation limit
constexpr int64_t kMostRawPixels = int64_t{400} << 20;  // sensors beyond 400 megapixels are refused
constexpr int64_t kMostPreviewBytes = int64_t{64} << 20;

}  // namespace tarvelo
