#include "TagListing.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "exif/ByteOrder.h"
#include "exif/ExifError.h"
#include "exif/ExifInfo.h"
#include "exif/IptcIim.h"
#include "exif/MakerNotes.h"
#include "rtl/Stream.h"
#include "rtl/Text.h"
#include "rtl/WindowsRating.h"
#include "summary/Marks.h"
#include "summary/PictureFile.h"

namespace tarvelo {

namespace {

// exiftool's names of the standard tags of IFD0, the Exif directory, IFD1 and the
// Interoperability directory (their numbers do not overlap), and of the GPS directory's.
const std::unordered_map<unsigned, const char*>& MainNames() {
    static const std::unordered_map<unsigned, const char*> names = {
        {0x000b, "ProcessingSoftware"},
        {0x00fe, "SubfileType"},
        {0x00ff, "OldSubfileType"},
        {0x0100, "ImageWidth"},
        {0x0101, "ImageHeight"},
        {0x0102, "BitsPerSample"},
        {0x0103, "Compression"},
        {0x0106, "PhotometricInterpretation"},
        {0x0107, "Thresholding"},
        {0x010a, "FillOrder"},
        {0x010d, "DocumentName"},
        {0x010e, "ImageDescription"},
        {0x010f, "Make"},
        {0x0110, "Model"},
        {0x0111, "StripOffsets"},
        {0x0112, "Orientation"},
        {0x0115, "SamplesPerPixel"},
        {0x0116, "RowsPerStrip"},
        {0x0117, "StripByteCounts"},
        {0x0118, "MinSampleValue"},
        {0x0119, "MaxSampleValue"},
        {0x011a, "XResolution"},
        {0x011b, "YResolution"},
        {0x011c, "PlanarConfiguration"},
        {0x011d, "PageName"},
        {0x011e, "XPosition"},
        {0x011f, "YPosition"},
        {0x0122, "GrayResponseUnit"},
        {0x0128, "ResolutionUnit"},
        {0x0129, "PageNumber"},
        {0x012d, "TransferFunction"},
        {0x0131, "Software"},
        {0x0132, "ModifyDate"},
        {0x013b, "Artist"},
        {0x013c, "HostComputer"},
        {0x013d, "Predictor"},
        {0x013e, "WhitePoint"},
        {0x013f, "PrimaryChromaticities"},
        {0x0141, "HalftoneHints"},
        {0x0142, "TileWidth"},
        {0x0143, "TileLength"},
        {0x014a, "SubIFD"},
        {0x0201, "ThumbnailOffset"},
        {0x0202, "ThumbnailLength"},
        {0x0211, "YCbCrCoefficients"},
        {0x0212, "YCbCrSubSampling"},
        {0x0213, "YCbCrPositioning"},
        {0x0214, "ReferenceBlackWhite"},
        {0x02bc, "ApplicationNotes"},
        {0x1000, "RelatedImageFileFormat"},
        {0x1001, "RelatedImageWidth"},
        {0x1002, "RelatedImageHeight"},
        {kWindowsRatingTag, "Rating"},
        {kWindowsRatingPercentTag, "RatingPercent"},
        {0x8298, "Copyright"},
        {0x829a, "ExposureTime"},
        {0x829d, "FNumber"},
        {0x83bb, "IPTC-NAA"},
        {0x8769, "ExifOffset"},
        {0x8773, "ICC_Profile"},
        {0x8822, "ExposureProgram"},
        {0x8824, "SpectralSensitivity"},
        {0x8825, "GPSInfo"},
        {0x8827, "ISO"},
        {0x8828, "Opto-ElectricConvFactor"},
        {0x8830, "SensitivityType"},
        {0x8831, "StandardOutputSensitivity"},
        {0x8832, "RecommendedExposureIndex"},
        {0x8833, "ISOSpeed"},
        {0x8834, "ISOSpeedLatitudeyyy"},
        {0x8835, "ISOSpeedLatitudezzz"},
        {0x9000, "ExifVersion"},
        {0x9003, "DateTimeOriginal"},
        {0x9004, "CreateDate"},
        {0x9010, "OffsetTime"},
        {0x9011, "OffsetTimeOriginal"},
        {0x9012, "OffsetTimeDigitized"},
        {0x9101, "ComponentsConfiguration"},
        {0x9102, "CompressedBitsPerPixel"},
        {0x9201, "ShutterSpeedValue"},
        {0x9202, "ApertureValue"},
        {0x9203, "BrightnessValue"},
        {0x9204, "ExposureCompensation"},
        {0x9205, "MaxApertureValue"},
        {0x9206, "SubjectDistance"},
        {0x9207, "MeteringMode"},
        {0x9208, "LightSource"},
        {0x9209, "Flash"},
        {0x920a, "FocalLength"},
        {0x9211, "ImageNumber"},
        {0x9214, "SubjectArea"},
        {0x9286, "UserComment"},
        {0x9290, "SubSecTime"},
        {0x9291, "SubSecTimeOriginal"},
        {0x9292, "SubSecTimeDigitized"},
        {0x9400, "AmbientTemperature"},
        {0x9401, "Humidity"},
        {0x9402, "Pressure"},
        {0x9403, "WaterDepth"},
        {0x9404, "Acceleration"},
        {0x9405, "CameraElevationAngle"},
        {0x9c9b, "XPTitle"},
        {0x9c9c, "XPComment"},
        {0x9c9d, "XPAuthor"},
        {0x9c9e, "XPKeywords"},
        {0x9c9f, "XPSubject"},
        {0xa000, "FlashpixVersion"},
        {0xa001, "ColorSpace"},
        {0xa002, "ExifImageWidth"},
        {0xa003, "ExifImageHeight"},
        {0xa004, "RelatedSoundFile"},
        {0xa005, "InteropOffset"},
        {0xa20b, "FlashEnergy"},
        {0xa20c, "SpatialFrequencyResponse"},
        {0xa20e, "FocalPlaneXResolution"},
        {0xa20f, "FocalPlaneYResolution"},
        {0xa210, "FocalPlaneResolutionUnit"},
        {0xa214, "SubjectLocation"},
        {0xa215, "ExposureIndex"},
        {0xa217, "SensingMethod"},
        {0xa300, "FileSource"},
        {0xa301, "SceneType"},
        {0xa302, "CFAPattern"},
        {0xa401, "CustomRendered"},
        {0xa402, "ExposureMode"},
        {0xa403, "WhiteBalance"},
        {0xa404, "DigitalZoomRatio"},
        {0xa405, "FocalLengthIn35mmFormat"},
        {0xa406, "SceneCaptureType"},
        {0xa407, "GainControl"},
        {0xa408, "Contrast"},
        {0xa409, "Saturation"},
        {0xa40a, "Sharpness"},
        {0xa40b, "DeviceSettingDescription"},
        {0xa40c, "SubjectDistanceRange"},
        {0xa420, "ImageUniqueID"},
        {0xa430, "OwnerName"},
        {0xa431, "SerialNumber"},
        {0xa432, "LensInfo"},
        {0xa433, "LensMake"},
        {0xa434, "LensModel"},
        {0xa435, "LensSerialNumber"},
        {0xa460, "CompositeImage"},
        {0xa461, "CompositeImageCount"},
        {0xa462, "CompositeImageExposureTimes"},
        {0xa500, "Gamma"},
        {0xc4a5, "PrintIM"},
        {0xea1c, "Padding"},
        {0xea1d, "OffsetSchema"},
    };
    return names;
}

// The GPS directory needs a table of its own because its numbers are reused elsewhere: 0x0b is
// GPSDOP here but ProcessingSoftware in MainNames.
const std::unordered_map<unsigned, const char*>& GpsNames() {
    static const std::unordered_map<unsigned, const char*> names = {
        {0x00, "GPSVersionID"},       {0x01, "GPSLatitudeRef"},
        {0x02, "GPSLatitude"},        {0x03, "GPSLongitudeRef"},
        {0x04, "GPSLongitude"},       {0x05, "GPSAltitudeRef"},
        {0x06, "GPSAltitude"},        {0x07, "GPSTimeStamp"},
        {0x08, "GPSSatellites"},      {0x09, "GPSStatus"},
        {0x0a, "GPSMeasureMode"},     {0x0b, "GPSDOP"},
        {0x0c, "GPSSpeedRef"},        {0x0d, "GPSSpeed"},
        {0x0e, "GPSTrackRef"},        {0x0f, "GPSTrack"},
        {0x10, "GPSImgDirectionRef"}, {0x11, "GPSImgDirection"},
        {0x12, "GPSMapDatum"},        {0x13, "GPSDestLatitudeRef"},
        {0x14, "GPSDestLatitude"},    {0x15, "GPSDestLongitudeRef"},
        {0x16, "GPSDestLongitude"},   {0x17, "GPSDestBearingRef"},
        {0x18, "GPSDestBearing"},     {0x19, "GPSDestDistanceRef"},
        {0x1a, "GPSDestDistance"},    {0x1b, "GPSProcessingMethod"},
        {0x1c, "GPSAreaInformation"}, {0x1d, "GPSDateStamp"},
        {0x1e, "GPSDifferential"},    {0x1f, "GPSHPositioningError"},
    };
    return names;
}

// The thumbnail flag changes the answer for eiTIFF alone; an Exif or GPS entry found among the
// thumbnail's entries still goes under "ExifIFD" or "GPS". The results are string literals, so a
// row can be built from them at any time.
const char* GroupOf(TExifIFD ifd, bool thumbnail) {
    switch (ifd) {
        case eiTIFF:
            return thumbnail ? "IFD1" : "IFD0";
        case eiExif:
            return "ExifIFD";
        case eiGPS:
            return "GPS";
        case eiInteroperability:
            return "InteropIFD";
    }
    // Reached for a directory outside the four above; ListTags passes only those four.
    return "IFD0";
}

// The gate for ValueAt and the readings built on it: texts, undefined blocks and entries without a
// format are kept away from them.
bool IsNumeric(uint8_t format) {
    return format != ftAscii && format != ftUndefined && format != ftNone;
}

// A text written in the block, up to its first zero byte, as the engine reads texts: UTF-8 as it
// is, else the code page (Latin bytes that are no Japanese text as Windows-1252).
std::string Text(const std::string& bytes) {
    // Without a zero byte find gives npos, and substr then takes the whole text.
    return ToUtf8(ExifAsciiText(std::string_view(bytes).substr(0, bytes.find('\0'))));
}

// The Windows texts: UTF-16LE as Windows writes them (no byte-order mark), up to the first zero
// character.
std::string Utf16Text(const std::string& bytes) {
    String text;
    // Testing i + 1 drops an odd last byte and lets an empty input through without a read. The
    // bytes 41 00 42 00 00 00 give "AB".
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The casts to uint8_t matter where char is signed: a low byte of 0xE9 would otherwise be
        // sign-extended and fill the high byte with ones.
        const auto c =
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        if (c == 0) break;
        text += c;
    }
    return ToUtf8(text);
}

// A text with its 8-byte character code first (UserComment, GPSProcessingMethod), read by the
// engine's readers for that code, trailing zero characters and spaces taken off.
std::string CodedText(const std::string& bytes, uint16_t order) {
    // Too short to hold the character code, so the bytes are taken as plain text, and substr(8)
    // below is never asked for a position past the end.
    if (bytes.size() < 8) return Text(bytes);
    const std::string code = bytes.substr(0, 8);
    TMemoryStream body(std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
    String text;
    // rfind with position 0 is a test for a beginning, so the padding after the word within the 8
    // bytes does not matter. A code that begins with neither UNICODE nor JIS, blank ones included,
    // is read as in Text.
    if (code.rfind("UNICODE", 0) == 0) {
        body.SetSize(body.Size() & ~int64_t{1});  // whole characters only
        text = ReadUnicodeText(body, order);
        // With no zero character find gives npos and min keeps the present size, so resize can
        // shorten the text but never lengthen it.
        text.resize(std::min(text.size(), text.find(u'\0')));
    } else if (code.rfind("JIS", 0) == 0) {
        text = ReadJisText(body);
    } else {
        const std::string_view rest = std::string_view(bytes).substr(8);
        text = ExifAsciiText(rest.substr(0, rest.find('\0')));
    }
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\0')) text.pop_back();
    return ToUtf8(text);
}

std::string Joined(const TEntryItem& e, double (*convert)(double) = nullptr, double add = 0) {
    std::string out;
    for (int32_t i = 0; i < e.DataCount(); ++i) {
        if (i) out += ' ';
        const double v = EntryNumber(e, i);
        out += ExiftoolNumber((convert ? convert(v) : v) + add);
    }
    return out;
}

// Each byte as an unsigned decimal: 01 02 FF gives "1 2 255". Without the cast to uint8_t, FF
// could come out as -1.
std::string BytesJoined(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += std::to_string(static_cast<uint8_t>(bytes[i]));
    }
    return out;
}

std::string Binary(size_t size) {
    return "(Binary data " + std::to_string(size) + " bytes, use -b option to extract)";
}

// Degrees, minutes and seconds as decimal degrees.
std::string Degrees(const TEntryItem& e) {
    double degrees = 0, scale = 1;
    for (int32_t i = 0; i < e.DataCount() && i < 3; ++i, scale *= 60) degrees += EntryNumber(e, i) / scale;
    return ExiftoolNumber(degrees);
}

// Hours, minutes and seconds as "HH:MM:SS" (seconds with their fraction, trailing zeros off).
std::string TimeStamp(const TEntryItem& e) {
    double total = 0;
    for (int32_t i = 0; i < e.DataCount() && i < 3; ++i) total = total * 60 + EntryNumber(e, i);
    for (int32_t i = e.DataCount(); i < 3; ++i) total *= 60;
    if (!std::isfinite(total)) return Joined(e);
    const long hours = static_cast<long>(total / 3600);
    total -= hours * 3600.0;
    const long minutes = static_cast<long>(total / 60);
    total -= minutes * 60.0;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%09.6f", total);
    std::string s = seconds;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    char out[64];
    std::snprintf(out, sizeof out, "%02ld:%02ld:%s", hours, minutes, s.c_str());
    return out;
}

// exiftool's decoding of the CFA pattern: its width and height (in the block's byte order, or the
// other where that one does not fit the size), then the colours.
std::string CfaPattern(const std::string& bytes, uint16_t order) {
    // No room for the width and height, so the bytes are listed as they are.
    if (bytes.size() < 4) return BytesJoined(bytes);
    // Tries the block's own byte order first, then the opposite one.
    for (const bool little : {order == kLittleEndian, order != kLittleEndian}) {
        const auto at = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(bytes[i])); };
        const unsigned w = little ? at(0) | at(1) << 8 : at(0) << 8 | at(1);
        const unsigned h = little ? at(2) | at(3) << 8 : at(2) << 8 | at(3);
        // The size decides: a 4-byte header and one byte per cell. For 02 00 02 00 00 01 01 02 the
        // little-endian reading is 2 by 2, which fits 8 bytes and gives "2 2 0 1 1 2"; the
        // big-endian one is 512 by 512 and does not. Two 16-bit sizes cannot overflow a 32-bit
        // product.
        if (w * h + 4 == bytes.size())
            return std::to_string(w) + " " + std::to_string(h) + " " + BytesJoined(bytes.substr(4));
    }
    return BytesJoined(bytes);
}

std::string ValueOf(const TEntryItem& e, const char* group, int64_t base) {
    const unsigned tag = e.Tag();
    const uint16_t order = e.ByteOrder();
    const bool gps = std::strcmp(group, "GPS") == 0;
    if (e.DataCount() == 0) return "";
    if (gps) {
        switch (tag) {
            case 0x02:
            case 0x04:
            case 0x14:
            case 0x16:
                if (IsNumeric(e.Format())) return Degrees(e);
                break;
            case 0x07:
                if (IsNumeric(e.Format())) return TimeStamp(e);
                break;
            case 0x1b:
            case 0x1c:
                return CodedText(EntryBytes(e), order);
            default:
                break;
        }
    } else {
        switch (tag) {
            case 0x9201:  // ShutterSpeedValue: seconds
                if (IsNumeric(e.Format()))
                    return Joined(e, [](double v) { return std::abs(v) < 100 ? std::pow(2.0, -v) : 0.0; });
                break;
            case 0x9202:  // ApertureValue, MaxApertureValue: F-numbers
            case 0x9205:
                if (IsNumeric(e.Format())) return Joined(e, [](double v) { return std::pow(2.0, v / 2); });
                break;
            case 0x9286:
                return CodedText(EntryBytes(e), order);
            case 0x9c9b:
            case 0x9c9c:
            case 0x9c9d:
            case 0x9c9e:
            case 0x9c9f:
                return Utf16Text(EntryBytes(e));
            case 0xa302:
                if (e.Format() == ftUndefined) return CfaPattern(EntryBytes(e), order);
                break;
            case 0x0111:  // StripOffsets, ThumbnailOffset: from the file's start, as exiftool gives them
            case 0x0201:
                if (e.Format() == ftLong || e.Format() == ftShort)
                    return Joined(e, nullptr, static_cast<double>(base));
            default:
                break;
        }
    }
    switch (e.Format()) {
        case ftAscii: {
            std::string text = ToUtf8(e.GetStringData());
            // exiftool takes the trailing blanks off these four.
            if (!gps && (tag == 0x010f || tag == 0x0110 || tag == 0x0131 || tag == 0x8298))
                while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
                    text.pop_back();
            return text;
        }
        case ftUndefined: {
            const std::string bytes = EntryBytes(e);
            // Versions are their text; one or a few bytes are numbers; more are binary data.
            const bool version = (!gps && (tag == 0x9000 || tag == 0xa000)) ||
                                 (std::strcmp(group, "InteropIFD") == 0 && tag == 0x0002);
            if (version) return Text(bytes);
            if (bytes.size() <= 4) return BytesJoined(bytes);
            return Binary(bytes.size());
        }
        default:
            return Joined(e);
    }
}

}  // namespace

// The group is compared by its characters, so any string with the right text will do. A group
// other than "GPS" uses the main table.
std::string TagName(const char* group, unsigned tag) {
    const auto& names = std::strcmp(group, "GPS") == 0 ? GpsNames() : MainNames();
    // These two numbers are named here and not in MainNames, which also serves IFD0, ExifIFD and
    // IFD1, where the names would be wrong.
    if (std::strcmp(group, "InteropIFD") == 0 && tag == 0x0001) return "InteropIndex";
    if (std::strcmp(group, "InteropIFD") == 0 && tag == 0x0002) return "InteropVersion";
    if (const auto it = names.find(tag); it != names.end()) return it->second;
    char buf[16];
    // At least four lowercase hex digits, padded with zeros: 0x0003 in IFD0 becomes "Tag0x0003".
    std::snprintf(buf, sizeof buf, "Tag0x%04x", tag);
    return buf;
}

namespace {

// A packet's properties as tags: an array's items one tag each, as IPTC's lists are.
void AppendXmpTags(const std::optional<TXmpPacket>& packet, TTagRecord& record) {
    if (!packet) return;
    for (TXmpPacket::TProperty& p : packet->Properties())
        for (std::string& item : p.items) record.tags.push_back({p.group, p.name, std::move(item)});
}

// Whether a file that is no picture is an XMP file of its own (a sidecar): its first bytes, past
// a byte-order mark and blanks, open an XML declaration, a packet wrapper or the XMP element.
bool LooksLikeXmpFile(TStream& stream) {
    char head[64] = {};
    stream.SetPosition(0);
    const size_t got = static_cast<size_t>(stream.Read(head, sizeof head));
    std::string_view text(head, got);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    return text.starts_with("<?xml") || text.starts_with("<?xpacket") || text.starts_with("<x:xmpmeta") ||
           text.starts_with("<rdf:RDF");
}

}  // namespace

TTagRecord ReadFileTags(const std::string& fileName) {
    TTagRecord record;
    TFileStream stream(fileName, TFileStream::Mode::fmOpenRead);
    if (PictureKindByContent(stream) == TPictureKind::None) {
        if (LooksLikeXmpFile(stream)) {
            AppendXmpTags(ParseFile(fileName), record);
            if (record.tags.empty()) record.error = "not a picture file, nor an XMP packet that can be read";
            return record;
        }
        record.error = "not a picture file";
        return record;
    }
    TExifInfo info;
    bool partial = false;
    info.SetOnError([&partial](TExifInfo&, int32_t code, bool& allow) {
        if (code == EXIF_ERR_INVALID_STREAM) partial = true;
        allow = false;
    });
    if (ReadPictureExif(stream, info)) record.tags = ListTags(info);
    for (TIptcValue& v : ReadIptc(PictureIptcBytes(stream, &info)).values)
        record.tags.push_back({"IPTC", std::move(v.name), std::move(v.value)});
    AppendXmpTags(ReadPacket(fileName), record);
    if (partial)
        record.warnings.push_back("the EXIF block is damaged or cut short: only what could be read is shown");
    return record;
}

namespace {

// A Panasonic or Leica RAW file's own IFD0 (an RW2 or RWL read without its embedded JPEG): its
// tags below 0x0100 are the camera's, by exiftool's PanasonicRaw names.
bool IsPanasonicRawDirectory(const TExifInfo& info) {
    const TEntryItem* version = info.Entrys().Find(0x0001, eiTIFF);
    return version && version->Format() == ftUndefined && info.Entrys().Find(0x0017, eiTIFF);
}

const char* PanasonicRawName(unsigned tag) {
    static const std::unordered_map<unsigned, const char*> kNames = {{0x0001, "PanasonicRawVersion"},
                                                                     {0x0002, "SensorWidth"},
                                                                     {0x0003, "SensorHeight"},
                                                                     {0x0004, "SensorTopBorder"},
                                                                     {0x0005, "SensorLeftBorder"},
                                                                     {0x0006, "SensorBottomBorder"},
                                                                     {0x0007, "SensorRightBorder"},
                                                                     {0x0017, "ISO"},
                                                                     {0x001c, "BlackLevelRed"},
                                                                     {0x001d, "BlackLevelGreen"},
                                                                     {0x001e, "BlackLevelBlue"},
                                                                     {0x0024, "WBRedLevel"},
                                                                     {0x0025, "WBGreenLevel"},
                                                                     {0x0026, "WBBlueLevel"},
                                                                     {0x002f, "CropTop"},
                                                                     {0x0030, "CropLeft"},
                                                                     {0x0031, "CropBottom"},
                                                                     {0x0032, "CropRight"}};
    const auto it = kNames.find(tag);
    return it == kNames.end() ? nullptr : it->second;
}

}  // namespace

std::vector<TTagValue> ListTags(const TExifInfo& info) {
    std::vector<TTagValue> tags;
    const bool panasonicRaw = IsPanasonicRawDirectory(info);
    for (const bool thumbnail : {false, true}) {
        const TEntryItems& items = thumbnail ? info.ThmEntrys() : info.Entrys();
        for (const TExifIFD ifd : {eiTIFF, eiExif, eiGPS, eiInteroperability}) {
            for (int32_t i = 0; i < items.Count(); ++i) {
                const TEntryItem& e = items[i];
                if (e.IFDNumber() != ifd) continue;
                // The maker's note is a world of its own, left out.
                if (ifd == eiExif && e.Tag() == 0x927c) continue;
                const char* group = GroupOf(ifd, thumbnail);
                const char* own =
                    panasonicRaw && !thumbnail && ifd == eiTIFF ? PanasonicRawName(e.Tag()) : nullptr;
                // The version is four characters, as exiftool gives it.
                tags.push_back({group, own ? std::string(own) : TagName(group, e.Tag()),
                                own && e.Tag() == 0x0001 ? EntryBytes(e)
                                                         : ValueOf(e, group, info.OffsetCardinalPoint())});
            }
            // What the maker's note holds, after the Exif directory that holds it.
            if (!thumbnail && ifd == eiExif)
                for (TMakerTag& t : ReadMakerNote(info).tags)
                    tags.push_back({std::move(t.group), std::move(t.name), std::move(t.value)});
        }
    }
    // The thumbnail itself, as exiftool notes it.
    const TEntryItem* length = info.ThmEntrys().Find(0x0202, eiTIFF);
    if (info.ThmEntrys().Find(0x0201, eiTIFF) && length && length->DataCount() > 0 &&
        IsNumeric(length->Format()))
        tags.push_back({"IFD1", "ThumbnailImage", Binary(static_cast<size_t>(EntryNumber(*length, 0)))});
    return tags;
}

// Walks the text once from left to right, each part moving `i` past what it accepts. Decides
// whether a value may stand unquoted: "-0.5" and "1e+15" may, while "", "-", "+1" and "undef" may
// not.
bool IsJsonNumber(const std::string& v) {
    // -?(\d|[1-9]\d{1,14})(\.\d{1,16})?(e[-+]?\d{1,3})?
    size_t i = 0;
    const size_t n = v.size();
    if (i < n && v[i] == '-') ++i;
    const size_t intStart = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(v[i]))) ++i;
    const size_t intDigits = i - intStart;
    // A single 0 passes, but "0230" does not, so a version keeps its leading zero by staying a
    // text. More than 15 digits are refused too.
    if (intDigits == 0 || intDigits > 15 || (intDigits > 1 && v[intStart] == '0')) return false;
    if (i < n && v[i] == '.') {
        const size_t fracStart = ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(v[i]))) ++i;
        // A point needs 1 to 16 digits after it, so "5." is refused.
        if (i == fracStart || i - fracStart > 16) return false;
    }
    if (i < n && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < n && (v[i] == '+' || v[i] == '-')) ++i;
        const size_t expStart = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(v[i]))) ++i;
        // The exponent needs 1 to 3 digits after its optional sign: "1e" and "1e1000" are refused.
        if (i == expStart || i - expStart > 3) return false;
    }
    // Anything left over makes it a text: "2 2 0 1" stops at the first space and "2024:02:29" at
    // the first colon.
    return i == n;
}

std::string JsonString(const std::string& bytes) {
    // The round trip through the engine's String replaces what is not UTF-8, so the loop below can
    // go byte by byte without checking sequences.
    const std::string utf8 = ToUtf8(FromUtf8(bytes));
    std::string out = "\"";
    // The bytes must be unsigned: as negative chars, those of a multi-byte character would pass
    // the test for being below 0x20 and be escaped one by one.
    for (const unsigned char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace tarvelo
