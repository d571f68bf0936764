/*
 * Registers the EXIF check as the colour code's rule for pictures with unstated colours.
 */
#include "viewer/thumbnails/ExifColourRule.h"

#include <QFile>
#include <QString>

#include "codec/ColourProfile.h"
#include "summary/PictureFile.h"

namespace tarvelo {

void InstallExifColourRule() {
    // The name goes through encodeName so that its bytes match those file calls use.
    SetUnstatedColourRule(
        [](const QString& fileName) { return IsAdobeRgbByExif(QFile::encodeName(fileName).toStdString()); });
}

}  // namespace tarvelo
