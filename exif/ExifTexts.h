// Enumerations of the property values and the Japanese display texts of coded values.
#pragma once

#include <cstdint>

#include "rtl/DateTime.h"
#include "rtl/Text.h"

namespace tarvelo {

enum TExifOrientation : uint8_t {
    eoReserved,
    eoTopLeft,
    eoTopRight,
    eoBottomRight,
    eoBottomLeft,
    eoLeftTop,
    eoRightTop,
    eoRightBottom,
    eoLeftBottom
};
enum TExifPlanarConfiguration : uint8_t { pcReserved, pcChunkey, pcPlanar };
enum TExifSubSampling : uint8_t { ssReserved, ss422, ss420 };
enum TExifYCbCrPositioning : uint8_t { epReserved, epCentered, epCosited };
enum TExifUserCommentStyle : uint8_t { ucAscii, ucJIS, ucUnicode, ucUndefined, ucUnknown };
enum TExifFlashReturn : uint8_t { frNoDetector, frUndetect, frDetect, frReserved };

// Display texts of coded values; a value not listed gives the empty text.
const String& ColorSpaceTextOf(int32_t value);
const String& CompressionTextOf(int32_t value);
const String& PhotometricTextOf(int32_t value);
const String& ResolutionUnitTextOf(int32_t value);
const String& ExposureProgramTextOf(int32_t value);
const String& MeteringModeTextOf(int32_t value);
const String& LightSourceTextOf(int32_t value);
const String& SensingMethodTextOf(int32_t value);
// One component byte of ComponentsConfiguration: " ", "Y", "Cb", "Cr", "R", "G", "B".
const String& ComponentTextOf(uint8_t value);

// The EXIF date-time text ("yyyy:mm:dd hh:nn:ss") as a value. A text without ':' or with a field
// that is not a number raises EExifError ("日時は不明です"); an impossible date or time raises the
// run-time library's conversion errors.
TDateTime ExifTextToDateTime(const String& text);

}  // namespace tarvelo
