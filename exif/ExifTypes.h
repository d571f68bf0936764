// Basic vocabulary of the EXIF engine: directory kinds, TIFF field type codes, byte orders.
#pragma once

#include <cstdint>

namespace tarvelo {

// The kind of directory an entry comes from. In the main collection eiTIFF is IFD0, in the
// thumbnail collection it is IFD1.
enum TExifIFD : uint8_t { eiTIFF, eiExif, eiGPS, eiInteroperability };

// TIFF field type codes.
enum TExifFieldType : uint8_t {
    ftNone = 0,
    ftByte = 1,
    ftAscii = 2,
    ftShort = 3,
    ftLong = 4,
    ftRational = 5,
    ftSByte = 6,
    ftUndefined = 7,
    ftSShort = 8,
    ftSLong = 9,
    ftSRational = 10,
    ftFloat = 11,
    ftDouble = 12,
};

// The TIFF byte-order mark as a 16-bit word, first byte low.
constexpr uint16_t kLittleEndian = 0x4949;  // "II"
constexpr uint16_t kBigEndian = 0x4D4D;     // "MM"

// Bytes per value of a field type; the code is masked with 0x7F, codes past the table give 0.
constexpr uint32_t FormatSize(uint8_t format) {
    constexpr uint8_t kSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    const uint8_t code = format & 0x7F;
    return code < 13 ? kSizes[code] : 0;
}

// A type code the engine can read values of (1..12).
constexpr bool IsKnownFormat(uint8_t format) {
    return format >= ftByte && format <= ftDouble;
}

}  // namespace tarvelo
