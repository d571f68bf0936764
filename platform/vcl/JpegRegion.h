// Decoding a part of a JPEG file, reduced by libjpeg-turbo's DCT scaling, without decoding or
// holding the rest: what lets the window show a picture of hundreds of megapixels, fitted and at
// any zoom, in bounded memory. Also the arithmetic of EXIF orientations on rectangles.
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QString>

namespace tarvelo {

struct TJpegHeader {
    QSize size;  // as stored (before any EXIF orientation)
    bool progressive = false;
    // What decoding it takes beyond the pixels asked for: a progressive file keeps every
    // coefficient of the picture in memory while it is decoded.
    qint64 workingBytes = 0;
};

// False when the file is no JPEG that can be read.
bool ReadJpegHeader(const QString& fileName, TJpegHeader& header);

// The part `region` (in the stored picture's pixels) of the file, reduced by 1/denominator
// (1, 2, 4 or 8), as an RGB32 picture of region's size / denominator (rounded out). Rows above
// the region are skipped, columns beside it are not decoded. A null picture when the file cannot
// be decoded, or when it would take more than `maxBytes` of memory.
QImage DecodeJpegRegion(const QString& fileName, QRect region, int denominator, qint64 maxBytes);

// The rectangle of the stored picture (of size `stored`) that is shown as `upright` once the
// orientation `transform` is applied, and the picture turned upright.
QRect StoredRect(const QRectF& upright, QSize stored, QImageIOHandler::Transformations transform);
QImage Upright(const QImage& image, QImageIOHandler::Transformations transform);
// The other way: where a rectangle of the stored picture is shown, upright.
QRectF UprightRect(const QRectF& stored, QSize storedSize, QImageIOHandler::Transformations transform);
// The size a stored size is shown at.
QSize UprightSize(QSize stored, QImageIOHandler::Transformations transform);

}  // namespace tarvelo
