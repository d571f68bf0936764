/*
 * Maps rectangles, sizes and pictures between the stored and the upright frame. UprightRect uses
 * the matrix from ToUpright and StoredRect its inverse, and Upright applies the same steps in the
 * same order to the pixels, so all must change together.
 */
#include "Orientation.h"

#include <QTransform>

namespace tarvelo {

namespace {

// Stored pixel coordinates to upright ones: mirrored and flipped first, then turned a quarter
// clockwise, as Qt applies an orientation.
QTransform ToUpright(QSize stored, QImageIOHandler::Transformations t) {
    QTransform m;
    if (t & QImageIOHandler::TransformationMirror) m *= QTransform(-1, 0, 0, 1, stored.width(), 0);
    if (t & QImageIOHandler::TransformationFlip) m *= QTransform(1, 0, 0, -1, 0, stored.height());
    // Point (x, y) goes to (height - y, x), so the stored top left corner lands at the top right.
    if (t & QImageIOHandler::TransformationRotate90) m *= QTransform(0, 1, -1, 0, stored.height(), 0);
    return m;
}

}  // namespace

QSize UprightSize(QSize stored, QImageIOHandler::Transformations transform) {
    return (transform & QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

QRect StoredRect(const QRectF& upright, QSize stored, QImageIOHandler::Transformations transform) {
    const QRectF r = ToUpright(stored, transform).inverted().mapRect(upright);
    // Rounded out so that partly covered pixels are included, then cut to the picture; a rectangle
    // outside it comes out empty.
    return r.toAlignedRect().intersected(QRect(QPoint(0, 0), stored));
}

QRectF UprightRect(const QRectF& stored, QSize storedSize, QImageIOHandler::Transformations transform) {
    return ToUpright(storedSize, transform).mapRect(stored);
}

QImage Upright(const QImage& image, QImageIOHandler::Transformations transform) {
    if (transform == QImageIOHandler::TransformationNone) return image;
    QImage out = image.mirrored(transform & QImageIOHandler::TransformationMirror,
                                transform & QImageIOHandler::TransformationFlip);
    if (transform & QImageIOHandler::TransformationRotate90) out = out.transformed(QTransform().rotate(90));
    return out;
}

}  // namespace tarvelo
