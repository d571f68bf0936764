// A Qt image format for HEIF (.heic, .heif) and AVIF (.avif) files, decoding with libheif, so
// that QImageReader, and with it every picture of the window, reads them like any other format.
#pragma once

namespace tarvelo {

// Makes the format known to Qt's image readers; once is enough, more does nothing.
void RegisterHeifImageFormat();

}  // namespace tarvelo
