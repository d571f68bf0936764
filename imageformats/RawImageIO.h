// A Qt image format for camera RAW files: the picture is the largest preview the camera embedded
// (as every quick RAW viewer shows it), read through LibRaw, so that QImageReader, and with it the
// thumbnails, the desktop's thumbnailer and the window, read RAW files like any other format.
// The format's name is "raw"; its Description gives the developed picture's upright size as
// "RawWidth" and "RawHeight" (QImageReader::text), which the preview may be smaller than.
//
// The format's one key is "raw", not the RAW extensions: Qt 6.4 parses a built-in plugin's
// metadata and gathers every plugin's keys each time an image reader picks its handler, and two
// dozen keys made each picture read (a cached thumbnail's too) cost a quarter of a millisecond.
// Readers of files name the format with ReaderFormatFor; a RAW container under another
// extension is still found by Qt's look at the contents.
#pragma once

#include <QByteArray>
#include <QImageIOHandler>
#include <QString>

namespace tarvelo {

// Makes the format known to Qt's image readers; once is enough, more does nothing.
void RegisterRawImageFormat();

// The format a QImageReader of `fileName` names: "raw" for a file with a RAW extension whose
// first bytes are a RAW container's or no other picture's, else none (Qt chooses).
QByteArray ReaderFormatFor(const QString& fileName);

// LibRaw's orientation (its `flip`: 0, 3, 5, 6) as Qt's transformation.
QImageIOHandler::Transformations FlipTransform(int flip);

}  // namespace tarvelo
