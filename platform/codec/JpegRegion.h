// Decoding a part of a JPEG file, reduced by libjpeg-turbo's DCT scaling, without decoding or
// holding the rest: what lets the window show a picture of hundreds of megapixels, fitted and at
// any zoom, in bounded memory.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "ColourTransform.h"

namespace tarvelo {

struct TJpegHeader {
    QSize size;  // as stored (before any EXIF orientation)
    bool progressive = false;
    // What decoding it takes beyond the pixels asked for: a progressive file keeps every
    // coefficient of the picture in memory while it is decoded.
    qint64 workingBytes = 0;
    // What its pixels are: RGB (YCbCr), CMYK (or YCCK) or gray; what a colour profile must fit.
    TPixelLayout layout = TPixelLayout::Rgb;
};

// False when the file is no JPEG that can be read.
bool ReadJpegHeader(const QString& fileName, TJpegHeader& header);

// The part `region` (in the stored picture's pixels) of the file, reduced by 1/denominator
// (1, 2, 4 or 8), as an RGB32 picture of region's size / denominator (rounded out). Rows above
// the region are skipped, columns beside it are not decoded. A null picture when the file cannot
// be decoded, or when it would take more than `maxBytes` of memory. With `colour`, each row is
// converted through it as it is decoded (CMYK and gray rows straight from the file's values when
// the transform takes them, through RGB otherwise).
QImage DecodeJpegRegion(const QString& fileName, QRect region, int denominator, qint64 maxBytes,
                        const TColourTransform* colour = nullptr);

}  // namespace tarvelo
