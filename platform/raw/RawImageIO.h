// A Qt image format for camera RAW files: the picture is the largest preview the camera embedded
// (as every quick RAW viewer shows it), read through LibRaw, so that QImageReader, and with it the
// thumbnails, the desktop's thumbnailer and the window, read RAW files like any other format.
// The format's name is "raw"; its Description gives the developed picture's upright size as
// "RawWidth" and "RawHeight" (QImageReader::text), which the preview may be smaller than.
#pragma once

namespace tarvelo {

// Makes the format known to Qt's image readers; once is enough, more does nothing.
void RegisterRawImageFormat();

}  // namespace tarvelo
