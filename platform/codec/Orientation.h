// The arithmetic of EXIF orientations (as Qt's image readers report them) on sizes, rectangles
// and pictures: where a part of the stored picture is shown once it is turned upright, and back.
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QRect>

namespace tarvelo {

// The rectangle of the stored picture (of size `stored`) that is shown as `upright` once the
// orientation `transform` is applied, and the picture turned upright.
QRect StoredRect(const QRectF& upright, QSize stored, QImageIOHandler::Transformations transform);
QImage Upright(const QImage& image, QImageIOHandler::Transformations transform);
// The other way: where a rectangle of the stored picture is shown, upright.
QRectF UprightRect(const QRectF& stored, QSize storedSize, QImageIOHandler::Transformations transform);
// The size a stored size is shown at.
QSize UprightSize(QSize stored, QImageIOHandler::Transformations transform);

}  // namespace tarvelo
