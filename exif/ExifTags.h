// The table of the engine's tag properties: one row per property, naming its tag, directory,
// collection, the pattern by which an entry (or its absence) becomes a value, the rule for a
// missing entry, and the index check of indexed properties. The named accessors of TExifInfo are
// one-line calls into the pattern their row names.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ExifTypes.h"

namespace tarvelo {

enum class TPattern : uint8_t {
    Text,             // GetTagString: the ASCII text
    ThmText,          // element 0 taken as ASCII bytes, the type not tested (thumbnail texts)
    RefChar,          // the first character of the text (GPS references)
    Byte,             // GetTagByte at the index
    Short,            // GetTagShort at the index
    Long,             // GetTagLong at the index
    EitherWidth,      // SHORT or LONG as stored; any other type reports -5
    Rational,         // element 0 into the shared rational
    IndexedRational,  // element Index into the shared rational
    Block,            // the byte block of an UNDEFINED entry
    Count,            // the number of values of the entry
};

enum class TMissing : uint8_t { Quiet, Report };

enum class TIndexCheck : uint8_t {
    None,        // an index beyond the entry reads 0
    IndexFirst,  // 0..maxIndex, tested before the tag is looked up
    TagFirst,    // 0..maxIndex, tested after the tag is found
    EntryRange,  // 0..DataCount-1, tested after the tag is found
};

enum class TCollection : uint8_t { Main, Thumbnail };

struct TTagRow {
    std::string_view name;
    uint16_t tag;
    TExifIFD ifd;
    TCollection collection;
    TPattern pattern;
    TMissing missing;
    int32_t fallback = 0;  // the value of a missing entry, and after a suppressed index report
    TIndexCheck check = TIndexCheck::None;
    int32_t maxIndex = 0;
    bool writable = false;  // a setter exists (used by tools that set properties by name)
};

namespace tags {

using enum TPattern;
using enum TMissing;
using enum TIndexCheck;
constexpr TCollection M = TCollection::Main;
constexpr TCollection T = TCollection::Thumbnail;

// ---- IFD0 ----
inline constexpr TTagRow ImageWidth{"ImageWidth", 0x0100, eiTIFF, M, EitherWidth, Quiet};
inline constexpr TTagRow ImageLength{"ImageLength", 0x0101, eiTIFF, M, EitherWidth, Quiet};
inline constexpr TTagRow BitsPerSample{"BitsPerSample", 0x0102, eiTIFF, M, Short, Report, 0, EntryRange};
inline constexpr TTagRow Compression{"Compression", 0x0103, eiTIFF, M, Short, Report};
inline constexpr TTagRow Photometric{"Photometric", 0x0106, eiTIFF, M, Short, Report};
inline constexpr TTagRow ImageDescription{"ImageDescription", 0x010E, eiTIFF, M, Text, Report, 0, None, 0, true};
inline constexpr TTagRow Make{"Make", 0x010F, eiTIFF, M, Text, Quiet, 0, None, 0, true};
inline constexpr TTagRow Model{"Model", 0x0110, eiTIFF, M, Text, Quiet, 0, None, 0, true};
inline constexpr TTagRow StripOffsets{"StripOffsets", 0x0111, eiTIFF, M, EitherWidth, Report};
inline constexpr TTagRow Orientation{"Orientation", 0x0112, eiTIFF, M, Short, Quiet, 1};
inline constexpr TTagRow SamplesPerPixel{"SamplesPerPixel", 0x0115, eiTIFF, M, Short, Quiet, 3};
inline constexpr TTagRow RowsPerStrip{"RowsPerStrip", 0x0116, eiTIFF, M, EitherWidth, Report};
inline constexpr TTagRow StripByteCounts{"StripByteCounts", 0x0117, eiTIFF, M, EitherWidth, Report};
inline constexpr TTagRow StripOffsetsCount{"StripOffsetsCount", 0x0111, eiTIFF, M, Count, Quiet};
inline constexpr TTagRow StripByteCountsCount{"StripByteCountsCount", 0x0117, eiTIFF, M, Count, Quiet};
inline constexpr TTagRow XResolution{"XResolution", 0x011A, eiTIFF, M, Rational, Quiet};
inline constexpr TTagRow YResolution{"YResolution", 0x011B, eiTIFF, M, Rational, Quiet};
inline constexpr TTagRow PlanarConfiguration{"PlanarConfiguration", 0x011C, eiTIFF, M, Short, Quiet, 1};
inline constexpr TTagRow ResolutionUnit{"ResolutionUnit", 0x0128, eiTIFF, M, Short, Quiet, 2};
inline constexpr TTagRow TransferFunction{"TransferFunction", 0x012D, eiTIFF, M, Short, Report, 0, IndexFirst, 767};
inline constexpr TTagRow Software{"Software", 0x0131, eiTIFF, M, Text, Quiet, 0, None, 0, true};
inline constexpr TTagRow DateTimeText{"DateTimeText", 0x0132, eiTIFF, M, Text, Quiet, 0, None, 0, true};
inline constexpr TTagRow Artist{"Artist", 0x013B, eiTIFF, M, Text, Quiet, 0, None, 0, true};
inline constexpr TTagRow WhitePoint{"WhitePoint", 0x013E, eiTIFF, M, IndexedRational, Report, 0, TagFirst, 1};
inline constexpr TTagRow PrimaryChromaticities{"PrimaryChromaticities", 0x013F, eiTIFF, M, IndexedRational, Report, 0, TagFirst, 5};
inline constexpr TTagRow YCbCrCoefficients{"YCbCrCoefficients", 0x0211, eiTIFF, M, IndexedRational, Report, 0, TagFirst, 2};
inline constexpr TTagRow YCbCrSubSampling{"YCbCrSubSampling", 0x0212, eiTIFF, M, Short, Report};
inline constexpr TTagRow YCbCrPositioning{"YCbCrPositioning", 0x0213, eiTIFF, M, Short, Quiet, 1};
inline constexpr TTagRow ReferenceBlackWhite{"ReferenceBlackWhite", 0x0214, eiTIFF, M, IndexedRational, Report, 0, TagFirst, 5};
inline constexpr TTagRow Copyright{"Copyright", 0x8298, eiTIFF, M, Text, Quiet, 0, None, 0, true};
inline constexpr TTagRow ExifIFDPointer{"ExifIFDPointer", 0x8769, eiTIFF, M, Long, Quiet};
inline constexpr TTagRow GPSInfoIFDPointer{"GPSInfoIFDPointer", 0x8825, eiTIFF, M, Long, Quiet};

// ---- Exif directory ----
inline constexpr TTagRow ExposureTime{"ExposureTime", 0x829A, eiExif, M, Rational, Report};
inline constexpr TTagRow FNumber{"FNumber", 0x829D, eiExif, M, Rational, Report};
inline constexpr TTagRow ExposureProgram{"ExposureProgram", 0x8822, eiExif, M, Short, Report};
inline constexpr TTagRow SpectralSensivity{"SpectralSensivity", 0x8824, eiExif, M, Text, Report};
inline constexpr TTagRow ISOSpeedRatings{"ISOSpeedRatings", 0x8827, eiExif, M, Short, Report};
inline constexpr TTagRow ISOSpeedRatingCount{"ISOSpeedRatingCount", 0x8827, eiExif, M, Count, Quiet};
inline constexpr TTagRow ExifVersion{"ExifVersion", 0x9000, eiExif, M, Block, Report};
inline constexpr TTagRow DateTimeOriginalText{"DateTimeOriginalText", 0x9003, eiExif, M, Text, Quiet, 0, None, 0, true};
inline constexpr TTagRow DateTimeDigitizedText{"DateTimeDigitizedText", 0x9004, eiExif, M, Text, Quiet, 0, None, 0, true};
inline constexpr TTagRow ComponentsConfiguration{"ComponentsConfiguration", 0x9101, eiExif, M, Block, Report, 0, IndexFirst, 3};
inline constexpr TTagRow CompressedBitsPerPixel{"CompressedBitsPerPixel", 0x9102, eiExif, M, Rational, Report};
inline constexpr TTagRow ShutterSpeedValue{"ShutterSpeedValue", 0x9201, eiExif, M, Rational, Report};
inline constexpr TTagRow ApertureValue{"ApertureValue", 0x9202, eiExif, M, Rational, Report};
inline constexpr TTagRow BrightnessValue{"BrightnessValue", 0x9203, eiExif, M, Rational, Report};
inline constexpr TTagRow ExposureBiasValue{"ExposureBiasValue", 0x9204, eiExif, M, Rational, Report};
inline constexpr TTagRow MaxApatureValue{"MaxApatureValue", 0x9205, eiExif, M, Rational, Report};
inline constexpr TTagRow SubjectDistance{"SubjectDistance", 0x9206, eiExif, M, Rational, Report};
inline constexpr TTagRow MeteringMode{"MeteringMode", 0x9207, eiExif, M, Short, Report};
inline constexpr TTagRow LightSource{"LightSource", 0x9208, eiExif, M, Short, Quiet};
inline constexpr TTagRow FlashValue{"FlashValue", 0x9209, eiExif, M, Short, Report};
inline constexpr TTagRow FocalLength{"FocalLength", 0x920A, eiExif, M, Rational, Report};
inline constexpr TTagRow MakerNote{"MakerNote", kTagMakerNote, eiExif, M, Block, Quiet};
inline constexpr TTagRow UserComment{"UserComment", kTagUserComment, eiExif, M, Block, Quiet, 0, None, 0, true};
inline constexpr TTagRow SubsecTime{"SubsecTime", 0x9290, eiExif, M, Text, Report, 0, None, 0, true};
inline constexpr TTagRow SubsecTimeOriginal{"SubsecTimeOriginal", 0x9291, eiExif, M, Text, Report, 0, None, 0, true};
inline constexpr TTagRow SubsecTimeDigitized{"SubsecTimeDigitized", 0x9292, eiExif, M, Text, Report, 0, None, 0, true};
inline constexpr TTagRow FlashPixVersion{"FlashPixVersion", 0xA000, eiExif, M, Block, Report};
inline constexpr TTagRow ColorSpace{"ColorSpace", 0xA001, eiExif, M, Short, Report};
inline constexpr TTagRow PixelXDimension{"PixelXDimension", 0xA002, eiExif, M, EitherWidth, Report};
inline constexpr TTagRow PixelYDimension{"PixelYDimension", 0xA003, eiExif, M, EitherWidth, Report};
inline constexpr TTagRow RelatedSoundFile{"RelatedSoundFile", 0xA004, eiExif, M, Text, Report};
inline constexpr TTagRow InteroperabilityIFDPointer{"InteroperabilityIFDPointer", 0xA005, eiExif, M, Long, Quiet};
inline constexpr TTagRow FlashEnergy{"FlashEnergy", 0xA20B, eiExif, M, Rational, Report};
inline constexpr TTagRow FocalPlaneXResolution{"FocalPlaneXResolution", 0xA20E, eiExif, M, Rational, Report};
inline constexpr TTagRow FocalPlaneYResolution{"FocalPlaneYResolution", 0xA20F, eiExif, M, Rational, Report};
inline constexpr TTagRow FocalPlaneResolutionUnit{"FocalPlaneResolutionUnit", 0xA210, eiExif, M, Short, Quiet, 2};
inline constexpr TTagRow SubjectLocation{"SubjectLocation", 0xA214, eiExif, M, Short, Report};
inline constexpr TTagRow ExposureIndex{"ExposureIndex", 0xA215, eiExif, M, Rational, Report};
inline constexpr TTagRow SensingMethod{"SensingMethod", 0xA217, eiExif, M, Short, Report};
inline constexpr TTagRow FileSource{"FileSource", 0xA300, eiExif, M, Block, Quiet, 3, None, 0, true};
inline constexpr TTagRow SceneType{"SceneType", 0xA301, eiExif, M, Block, Quiet, 1, None, 0, true};

// ---- GPS directory ----
inline constexpr TTagRow GPSVersionID{"GPSVersionID", 0x0000, eiGPS, M, Byte, Quiet, 0, IndexFirst, 3};
inline constexpr TTagRow GPSLatitudeRef{"GPSLatitudeRef", 0x0001, eiGPS, M, RefChar, Report};
inline constexpr TTagRow GPSLatitude{"GPSLatitude", 0x0002, eiGPS, M, IndexedRational, Report, 0, TagFirst, 2};
inline constexpr TTagRow GPSLongitudeRef{"GPSLongitudeRef", 0x0003, eiGPS, M, RefChar, Report};
inline constexpr TTagRow GPSLongitude{"GPSLongitude", 0x0004, eiGPS, M, IndexedRational, Report, 0, TagFirst, 2};
inline constexpr TTagRow GPSAltitudeRef{"GPSAltitudeRef", 0x0005, eiGPS, M, Byte, Quiet};
inline constexpr TTagRow GPSAltitude{"GPSAltitude", 0x0006, eiGPS, M, Rational, Report};
inline constexpr TTagRow GPSTimeStamp{"GPSTimeStamp", 0x0007, eiGPS, M, IndexedRational, Report, 0, IndexFirst, 2};
inline constexpr TTagRow GPSSatellites{"GPSSatellites", 0x0008, eiGPS, M, Text, Report};
inline constexpr TTagRow GPSStatus{"GPSStatus", 0x0009, eiGPS, M, RefChar, Report};
inline constexpr TTagRow GPSMeasureMode{"GPSMeasureMode", 0x000A, eiGPS, M, RefChar, Report};
inline constexpr TTagRow GPSDOP{"GPSDOP", 0x000B, eiGPS, M, Rational, Report};
inline constexpr TTagRow GPSSpeedRef{"GPSSpeedRef", 0x000C, eiGPS, M, RefChar, Report};
inline constexpr TTagRow GPSSpeed{"GPSSpeed", 0x000D, eiGPS, M, Rational, Report};
inline constexpr TTagRow GPSTrackRef{"GPSTrackRef", 0x000E, eiGPS, M, RefChar, Report};
inline constexpr TTagRow GPSTrack{"GPSTrack", 0x000F, eiGPS, M, Rational, Report};
inline constexpr TTagRow GPSImgDirectionRef{"GPSImgDirectionRef", 0x0010, eiGPS, M, RefChar, Report};
inline constexpr TTagRow GPSImgDirection{"GPSImgDirection", 0x0011, eiGPS, M, Rational, Report};
inline constexpr TTagRow GPSMapDatum{"GPSMapDatum", 0x0012, eiGPS, M, Text, Report};
inline constexpr TTagRow GPSDestLatitudeRef{"GPSDestLatitudeRef", 0x0013, eiGPS, M, RefChar, Report};
inline constexpr TTagRow GPSDestLatitude{"GPSDestLatitude", 0x0014, eiGPS, M, IndexedRational, Report, 0, IndexFirst, 2};
inline constexpr TTagRow GPSDestLongitudeRef{"GPSDestLongitudeRef", 0x0015, eiGPS, M, RefChar, Report};
inline constexpr TTagRow GPSDestLongitude{"GPSDestLongitude", 0x0016, eiGPS, M, IndexedRational, Report, 0, IndexFirst, 2};
inline constexpr TTagRow GPSDestBearingRef{"GPSDestBearingRef", 0x0017, eiGPS, M, RefChar, Report};
inline constexpr TTagRow GPSDestBearing{"GPSDestBearing", 0x0018, eiGPS, M, Rational, Report};
inline constexpr TTagRow GPSDestDistanceRef{"GPSDestDistanceRef", 0x0019, eiGPS, M, RefChar, Report};
inline constexpr TTagRow GPSDestDistance{"GPSDestDistance", 0x001A, eiGPS, M, Rational, Report};

// ---- Interoperability directory ----
inline constexpr TTagRow InteroperabilityIndex{"InteroperabilityIndex", 0x0001, eiInteroperability, M, Text, Report};
inline constexpr TTagRow InteroperabilityVersion{"InteroperabilityVersion", 0x0002, eiInteroperability, M, Block, Report};
inline constexpr TTagRow RelatedImageFileFormat{"RelatedImageFileFormat", 0x1000, eiInteroperability, M, Text, Report};
inline constexpr TTagRow RelatedImageWidth{"RelatedImageWidth", 0x1001, eiInteroperability, M, EitherWidth, Report};
inline constexpr TTagRow RelatedImageLength{"RelatedImageLength", 0x1002, eiInteroperability, M, EitherWidth, Report};

// ---- thumbnail (IFD1 and its sub-directories) ----
inline constexpr TTagRow ThmImageWidth{"ThmImageWidth", 0x0100, eiTIFF, T, EitherWidth, Report};
inline constexpr TTagRow ThmImageLength{"ThmImageLength", 0x0101, eiTIFF, T, EitherWidth, Report};
inline constexpr TTagRow ThmBitsPerSample{"ThmBitsPerSample", 0x0102, eiTIFF, T, Short, Quiet, 8, IndexFirst, 2};
inline constexpr TTagRow ThmCompression{"ThmCompression", 0x0103, eiTIFF, T, Short, Report};
inline constexpr TTagRow ThmPhotometric{"ThmPhotometric", 0x0106, eiTIFF, T, Short, Report};
inline constexpr TTagRow ThmImageDescription{"ThmImageDescription", 0x010E, eiTIFF, T, ThmText, Report, 0, None, 0, true};
inline constexpr TTagRow ThmMake{"ThmMake", 0x010F, eiTIFF, T, ThmText, Report, 0, None, 0, true};
inline constexpr TTagRow ThmModel{"ThmModel", 0x0110, eiTIFF, T, ThmText, Report, 0, None, 0, true};
inline constexpr TTagRow ThmStripOffsets{"ThmStripOffsets", 0x0111, eiTIFF, T, EitherWidth, Report, 0, EntryRange};
inline constexpr TTagRow ThmOrientation{"ThmOrientation", 0x0112, eiTIFF, T, Short, Quiet, 1};
inline constexpr TTagRow ThmSamplesPerPixel{"ThmSamplesPerPixel", 0x0115, eiTIFF, T, Short, Quiet, 3};
inline constexpr TTagRow ThmRowsPerStrip{"ThmRowsPerStrip", 0x0116, eiTIFF, T, EitherWidth, Report};
inline constexpr TTagRow ThmStripByteCounts{"ThmStripByteCounts", 0x0117, eiTIFF, T, EitherWidth, Report, 0, EntryRange};
inline constexpr TTagRow ThmStripOffsetsCount{"ThmStripOffsetsCount", 0x0111, eiTIFF, T, Count, Quiet};
inline constexpr TTagRow ThmStripByteCountsCount{"ThmStripByteCountsCount", 0x0117, eiTIFF, T, Count, Quiet};
inline constexpr TTagRow ThmXResolution{"ThmXResolution", 0x011A, eiTIFF, T, Rational, Quiet};
inline constexpr TTagRow ThmYResolution{"ThmYResolution", 0x011B, eiTIFF, T, Rational, Quiet};
inline constexpr TTagRow ThmPlanarConfiguration{"ThmPlanarConfiguration", 0x011C, eiTIFF, T, Short, Quiet, 1};
inline constexpr TTagRow ThmResolutionUnit{"ThmResolutionUnit", 0x0128, eiTIFF, T, Short, Quiet, 2};
inline constexpr TTagRow ThmTransferFunction{"ThmTransferFunction", 0x012D, eiTIFF, T, Short, Report, 0, IndexFirst, 767};
inline constexpr TTagRow ThmSoftware{"ThmSoftware", 0x0131, eiTIFF, T, ThmText, Report, 0, None, 0, true};
inline constexpr TTagRow ThmDateTimeText{"ThmDateTimeText", 0x0132, eiTIFF, T, ThmText, Quiet, 0, None, 0, true};
inline constexpr TTagRow ThmArtist{"ThmArtist", 0x013B, eiTIFF, T, ThmText, Report, 0, None, 0, true};
inline constexpr TTagRow ThmWhitePoint{"ThmWhitePoint", 0x013E, eiTIFF, T, IndexedRational, Report, 0, IndexFirst, 1};
inline constexpr TTagRow ThmPrimaryChromaticities{"ThmPrimaryChromaticities", 0x013F, eiTIFF, T, IndexedRational, Report, 0, IndexFirst, 5};
inline constexpr TTagRow ThmJPEGInterchangeFormat{"ThmJPEGInterchangeFormat", 0x0201, eiTIFF, T, Long, Report};
inline constexpr TTagRow ThmJPEGInterchangeFormatLength{"ThmJPEGInterchangeFormatLength", 0x0202, eiTIFF, T, Long, Report};
inline constexpr TTagRow ThmYCbCrCoefficients{"ThmYCbCrCoefficients", 0x0211, eiTIFF, T, IndexedRational, Report, 0, IndexFirst, 2};
inline constexpr TTagRow ThmYCbCrSubSampling{"ThmYCbCrSubSampling", 0x0212, eiTIFF, T, Short, Report};
inline constexpr TTagRow ThmYCbCrPositioning{"ThmYCbCrPositioning", 0x0213, eiTIFF, T, Short, Report};
inline constexpr TTagRow ThmCopyright{"ThmCopyright", 0x8298, eiTIFF, T, ThmText, Report, 0, None, 0, true};
inline constexpr TTagRow ThmExifIFDPointer{"ThmExifIFDPointer", 0x8769, eiTIFF, T, Long, Quiet};
inline constexpr TTagRow ThmInteroperabilityIFDPointer{"ThmInteroperabilityIFDPointer", 0xA005, eiExif, T, Long, Quiet};
inline constexpr TTagRow ThmInteroperabilityIndex{"ThmInteroperabilityIndex", 0x0001, eiInteroperability, T, ThmText, Report};

}  // namespace tags

// Every row, for look-ups by name.
std::span<const TTagRow* const> AllTagRows();
const TTagRow* FindTagRow(std::string_view name);

}  // namespace tarvelo
