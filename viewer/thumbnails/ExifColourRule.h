// The colours of pictures that name no profile, by their EXIF block: the decoders are told which
// of them are Adobe RGB (IsAdobeRgbByExif). Installed once, by the window and by the thumbnailer.
#pragma once

namespace tarvelo {

void InstallExifColourRule();

}  // namespace tarvelo
