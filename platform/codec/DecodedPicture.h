// A picture decoded off the window's thread, as the picture control shows it: its pixels upright
// and in the display's colours, and what the control needs to draw more of it than it holds (a
// JPEG's parts at a zoom, a RAW file's developed pixels). The loader makes it; the control paints
// it.
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

#include "codec/ColourTransform.h"

namespace tarvelo {

// What a RAW file on show by its preview needs for a view: its preview decoded whole (it was
// decoded for a smaller fit), or the RAW developed at half size, or whole.
enum class TRawNeed { Preview, Half, Whole };

struct TDecodedPicture {
    QImage image;  // upright; a JPEG possibly reduced
    // How the stored picture was turned upright (its EXIF orientation, a RAW file's), for what
    // is placed on the picture as stored (the camera's focus areas).
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;
    // A JPEG held reduced: the file, its orientation and sizes, for the parts a zoom shows beyond
    // the held copy (empty when the image is the whole picture).
    QString source;
    QImageIOHandler::Transformations transform = QImageIOHandler::TransformationNone;
    QSize storedSize;
    QSize fullSize;
    // The picture already reduced smoothly to the device pixels it is shown fitted in, when a fit
    // was asked and the picture is larger.
    QImage fitted;
    // The conversion from the picture's colours to the display's that `image` went through, for
    // the parts a zoom decodes from the file and an animation's frames (null: none was needed),
    // and the display it was for.
    TColourTransformPtr colour;
    int displayGeneration = 0;
    // A RAW file shown by its embedded preview, or developed at half size: the file, whose
    // developed pixels a view that needs more than `image` has asks for (RawPixelsWanted); empty
    // otherwise. `fullSize` is then the developed picture's; `rawPreview` the whole preview's
    // size, upright (empty once developed).
    QString rawSource;
    QSize rawPreview;
    // An animation (a GIF of more than one frame): the file, which the control plays; `image`
    // is then its first frame.
    QString animation;

    bool IsNull() const { return image.isNull(); }
    bool Animated() const { return !animation.isEmpty(); }
    qint64 Bytes() const { return image.sizeInBytes() + fitted.sizeInBytes(); }
};

}  // namespace tarvelo
