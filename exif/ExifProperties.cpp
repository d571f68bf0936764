// The patterns by which entries become property values, for the main image and the thumbnail.
#include <cmath>

#include "ByteOrder.h"
#include "ExifInfo.h"
#include "rtl/Exceptions.h"

namespace tarvelo {

// ---- generic fetches on the main collection ----

const TEntryValue* TExifInfo::FindTagData(uint16_t tag, TExifIFD ifd, bool raiseIfMissing) {
    // DoError may come back to the caller, so each fetch still supplies a result after calling it.
    const TEntryItem* entry = FEntrys.Find(tag, ifd);
    if (!entry) {
        if (raiseIfMissing) DoError(EXIF_ERR_TAG_NOT_FOUND);
        return nullptr;
    }
    // The address is that of the element held by the entry, not of a copy, so the pointer must not
    // be used once the entry is gone or its data is replaced.
    return &entry->Data(0);
}

// A missing tag and an empty text both come back as an empty string. Pass raiseIfMissing where the
// difference matters.
String TExifInfo::GetTagString(uint16_t tag, TExifIFD ifd, bool raiseIfMissing) {
    const TEntryItem* entry = FEntrys.Find(tag, ifd);
    if (!entry) {
        if (raiseIfMissing) DoError(EXIF_ERR_TAG_NOT_FOUND);
        return String();
    }
    return entry->GetStringData();
}

// As with the two wider fetches below, 0 stands for a missing tag as well as for a stored zero,
// and the index goes to the entry without a check here.
uint8_t TExifInfo::GetTagByte(uint16_t tag, int32_t index, TExifIFD ifd, bool raiseIfMissing) {
    const TEntryItem* entry = FEntrys.Find(tag, ifd);
    if (!entry && raiseIfMissing) DoError(EXIF_ERR_TAG_NOT_FOUND);
    return entry ? entry->GetUByteData(index) : 0;
}

uint16_t TExifInfo::GetTagShort(uint16_t tag, int32_t index, TExifIFD ifd, bool raiseIfMissing) {
    const TEntryItem* entry = FEntrys.Find(tag, ifd);
    if (!entry && raiseIfMissing) DoError(EXIF_ERR_TAG_NOT_FOUND);
    return entry ? entry->GetUShortData(index) : 0;
}

uint32_t TExifInfo::GetTagLong(uint16_t tag, int32_t index, TExifIFD ifd, bool raiseIfMissing) {
    const TEntryItem* entry = FEntrys.Find(tag, ifd);
    if (!entry && raiseIfMissing) DoError(EXIF_ERR_TAG_NOT_FOUND);
    return entry ? entry->GetULongData(index) : 0;
}

// The result refers to the one FRationalValue object that RationalOf fills too, so the next
// rational fetch overwrites it. Copy the value before fetching another. After an error it holds
// whatever it held before.
TExifRational& TExifInfo::GetTagRational(uint16_t tag, TExifIFD ifd) {
    const TEntryItem* entry = FEntrys.Find(tag, ifd);
    if (!entry) {
        DoError(EXIF_ERR_TAG_NOT_FOUND);
        return *FRationalValue;
    }
    // A rational is held as one 64-bit number. An entry holding text or a stream makes get_if
    // return null and is reported instead of being converted.
    if (const auto* raw = std::get_if<uint64_t>(&entry->Data(0)))
        FRationalValue->AssignData(*raw, entry->Format() == ftRational);
    else
        DoError(EXIF_ERR_INVALID_STREAM);
    return *FRationalValue;
}

// ---- the patterns ----

TEntryItem* TExifInfo::Lookup(const TTagRow& row) {
    TEntryItem* entry = CollectionOf(row).Find(row.tag, row.ifd);
    if (!entry && row.missing == TMissing::Report) DoError(EXIF_ERR_TAG_NOT_FOUND);
    return entry;
}

// EntryRange takes its limit from the entry: three values give last = 2, and a null entry gives
// -1, so no index passes. The other checks use row.maxIndex, and None accepts any index.
bool TExifInfo::IndexInRange(const TTagRow& row, int32_t index, const TEntryItem* entry) {
    int32_t last = row.maxIndex;
    if (row.check == TIndexCheck::None) return true;
    if (row.check == TIndexCheck::EntryRange) last = entry ? entry->DataCount() - 1 : -1;
    if (ValueInRange(index, 0, last)) return true;
    DoError(EXIF_ERR_INVALID_INDEX);
    return false;
}

// For tags that may be stored as SHORT or LONG, the entry's own format picks the getter. A missing
// tag gives the fallback, while a bad index or another format gives 0.
int32_t TExifInfo::EitherWidth(const TTagRow& row, int32_t index, int32_t fallback, bool reportOtherType) {
    const TEntryItem* entry = Lookup(row);
    if (!entry) return fallback;
    if (row.check == TIndexCheck::EntryRange && !IndexInRange(row, index, entry)) return 0;
    switch (entry->Format()) {
        case ftShort:
            return entry->GetUShortData(index);
        case ftLong:
            return static_cast<int32_t>(entry->GetULongData(index));
        default:
            if (reportOtherType) DoError(EXIF_ERR_INVALID_STREAM);
            return 0;
    }
}

int64_t TExifInfo::Number(const TTagRow& row, int32_t index) {
    // IndexFirst tests the index before the lookup, so a bad index is reported even when the tag
    // is missing, and the fallback is returned. The later check needs the entry first and returns
    // 0 instead.
    if (row.check == TIndexCheck::IndexFirst && !IndexInRange(row, index, nullptr)) return row.fallback;
    // EitherWidth does its own lookup. Branching before the one below keeps a missing tag from
    // being reported twice.
    if (row.pattern == TPattern::EitherWidth) return EitherWidth(row, index, row.fallback, true);
    const TEntryItem* entry = Lookup(row);
    if (!entry) return row.fallback;
    if ((row.check == TIndexCheck::TagFirst || row.check == TIndexCheck::EntryRange) &&
        !IndexInRange(row, index, entry))
        return 0;
    switch (row.pattern) {
        case TPattern::Byte:
            return entry->GetUByteData(index);
        case TPattern::Short:
            return entry->GetUShortData(index);
        case TPattern::Long:
            return entry->GetULongData(index);
        case TPattern::Count:
            return entry->DataCount();
        default:
            return 0;
    }
}

namespace {
// The bytes of a held value: a block, a stream, or a number's bytes in the entry's type.
std::string ValueBytes(const TEntryValue& value, uint8_t format) {
    if (const auto* text = std::get_if<AnsiString>(&value)) return *text;
    if (const auto* stream = std::get_if<std::unique_ptr<TMemoryStream>>(&value)) {
        const auto& b = (*stream)->Bytes();
        return std::string(b.begin(), b.end());
    }
    // Only the number alternative is left here; std::get would throw on any other.
    const uint64_t raw = std::get<uint64_t>(value);
    std::string bytes;
    // Bytes are taken from the low end up, whatever the file's byte order: with a format size of
    // 2, 0x4241 becomes "AB". A format of size 0 still yields one byte.
    for (uint32_t i = 0; i < std::max<uint32_t>(FormatSize(format), 1); ++i)
        bytes += static_cast<char>(raw >> (8 * i));
    return bytes;
}
}  // namespace

String TExifInfo::TextOf(const TTagRow& row) {
    const TEntryItem* entry = Lookup(row);
    if (!entry) return String();
    if (row.pattern != TPattern::ThmText) return entry->GetStringData();
    // Element 0 taken as the bytes of an ASCII text whatever the entry's type.
    const std::string bytes = ValueBytes(entry->Data(0), entry->Format());
    // The text ends at the first NUL, so "AB\0CD" gives "AB". Without a NUL, find returns npos and
    // substr keeps everything.
    return ExifAsciiText(std::string_view(bytes).substr(0, bytes.find('\0')));
}

char16_t TExifInfo::RefCharOf(const TTagRow& row) {
    const String text = TextOf(row);
    return text.empty() ? u'\0' : text[0];
}

TExifRational& TExifInfo::RationalOf(const TTagRow& row, int32_t index) {
    if (row.check == TIndexCheck::IndexFirst && !IndexInRange(row, index, nullptr)) return *FRationalValue;
    // Find is used directly because a missing tag that is not to be reported has to set 72/1 here,
    // which Lookup cannot do.
    const TEntryItem* entry = CollectionOf(row).Find(row.tag, row.ifd);
    if (!entry) {
        if (row.missing == TMissing::Report)
            DoError(EXIF_ERR_TAG_NOT_FOUND);
        else
            FRationalValue->SetValues(72, 1);  // the resolutions' default
        return *FRationalValue;
    }
    if (row.check == TIndexCheck::TagFirst && !IndexInRange(row, index, entry)) return *FRationalValue;
    if (const auto* raw = std::get_if<uint64_t>(&entry->Data(index)))
        FRationalValue->AssignData(*raw, entry->Format() == ftRational);
    else
        DoError(EXIF_ERR_INVALID_STREAM);
    return *FRationalValue;
}

// True means bytes holds the whole block. False covers both a missing tag and an unsuitable
// format, and callers then use their own default.
bool TExifInfo::BlockOf(const TTagRow& row, std::string& bytes) {
    const TEntryItem* entry = Lookup(row);
    if (!entry) return false;
    const TEntryValue& value = entry->Data(0);
    if (std::holds_alternative<uint64_t>(value)) {
        // A block some writers store as BYTE (or SBYTE) values: the values are its bytes.
        if (entry->Format() != ftByte && entry->Format() != ftSByte) {
            DoError(EXIF_ERR_INVALID_STREAM);
            return false;
        }
        // The loop appends, so whatever the caller left in the string must go first.
        bytes.clear();
        for (int32_t i = 0; i < entry->DataCount(); ++i)
            bytes += static_cast<char>(std::get<uint64_t>(entry->Data(i)));
        return true;
    }
    // Numbers have been dealt with above, so only text and streams reach this call.
    bytes = ValueBytes(value, entry->Format());
    return true;
}

TExifOrientation TExifInfo::OrientationOf(const TTagRow& row) {
    // The cast relies on the enum's values matching the stored numbers 0 to 8; a stored 9 becomes
    // eoReserved.
    const int64_t v = Number(row);
    return v >= 0 && v <= 8 ? static_cast<TExifOrientation>(v) : eoReserved;
}

TExifPlanarConfiguration TExifInfo::PlanarConfigurationOf(const TTagRow& row) {
    const int64_t v = Number(row);
    return v == 1 ? pcChunkey : v == 2 ? pcPlanar : pcReserved;
}

TExifSubSampling TExifInfo::SubSamplingOf(const TTagRow& row) {
    const TEntryItem* entry = Lookup(row);
    if (!entry) return ssReserved;
    const uint16_t h = entry->GetUShortData(0), v = entry->GetUShortData(1);
    // The pair is horizontal then vertical: 2,1 is 4:2:2 and 2,2 is 4:2:0. Any other pair, such as
    // 1,1, is reserved.
    return h == 2 && v == 1 ? ss422 : h == 2 && v == 2 ? ss420 : ssReserved;
}

// The caller chooses the result for a missing tag, which keeps it apart from epReserved for an
// unknown stored value.
TExifYCbCrPositioning TExifInfo::PositioningOf(const TTagRow& row, TExifYCbCrPositioning missing) {
    const TEntryItem* entry = Lookup(row);
    if (!entry) return missing;
    const uint16_t v = entry->GetUShortData(0);
    return v == 1 ? epCentered : v == 2 ? epCosited : epReserved;
}

String TExifInfo::VersionText(const TTagRow& row) {
    std::string bytes;
    if (!BlockOf(row, bytes)) return String();
    // Each byte as the character of that code; no code page, NUL bytes kept.
    String text;
    for (unsigned char c : bytes) text += static_cast<char16_t>(c);
    return text;
}

int32_t TExifInfo::SubsecOf(const TTagRow& row) {
    const String text = TextOf(row);
    int32_t value = 0;
    // The whole text must be a number; empty text fails the conversion and is reported as an
    // unknown date.
    if (TryStrToInt(text, value)) return value;
    DoError(EXIF_ERR_UNKNOWN_DATE);
    return 0;
}

int32_t TExifInfo::FirstByteOf(const TTagRow& row) {
    std::string bytes;
    if (!BlockOf(row, bytes)) return row.fallback;
    if (bytes.empty()) throw EReadError();
    // The cast keeps the byte unsigned: 0xFF gives 255, not -1.
    return static_cast<uint8_t>(bytes[0]);
}

// ---- properties with rules of their own ----

int32_t TExifInfo::ComponentsConfiguration(int32_t index) {
    const TTagRow& row = tags::ComponentsConfiguration;
    // With no entry passed, the limit has to come from row.maxIndex; an EntryRange row would
    // refuse every index.
    if (!IndexInRange(row, index, nullptr)) return 0;
    std::string bytes;
    if (!BlockOf(row, bytes)) return 0;
    // An index the row allows can still lie past the end of a short block, and that throws instead
    // of returning 0.
    if (static_cast<size_t>(index) >= bytes.size()) throw EReadError();
    return static_cast<uint8_t>(bytes[static_cast<size_t>(index)]);
}

String TExifInfo::ComponentsConfigurationText() {
    std::string bytes;
    if (!BlockOf(tags::ComponentsConfiguration, bytes)) return String();
    String text;
    for (unsigned char c : bytes) text += ComponentTextOf(c);
    return text;
}

TExifFlashReturn TExifInfo::FlashReturn() {
    static constexpr TExifFlashReturn kByBits[] = {frNoDetector, frReserved, frUndetect, frDetect};
    // Bits 1 and 2 of the flash value select the entry: 7 shifts to 3, giving frDetect, and 5
    // shifts to 2, giving frUndetect.
    return kByBits[(FlashValue() >> 1) & 3];
}

int32_t TExifInfo::FocalPlaneResolutionUnit() {
    const int32_t v = static_cast<int32_t>(Number(tags::FocalPlaneResolutionUnit));
    // A zero unit is read as 2, inches; other values pass unchanged.
    return v == 0 ? 2 : v;
}

int32_t TExifInfo::GPSVersionID(int32_t index) {
    const TTagRow& row = tags::GPSVersionID;
    if (!IndexInRange(row, index, nullptr)) return 0;
    const TEntryItem* entry = CollectionOf(row).Find(row.tag, row.ifd);
    if (!entry) return index == 0 ? 2 : 0;  // version 2.0.0.0
    return entry->GetUByteData(index);
}

TExifUserCommentStyle TExifInfo::UserCommentStyle() {
    std::string bytes;
    if (!BlockOf(tags::UserComment, bytes)) return ucUnknown;
    // UserComment relies on this throw when it skips the first eight bytes.
    if (bytes.size() < 8) throw EReadError();
    std::string code;
    for (size_t i = 0; i < 8; ++i) {
        const char c = bytes[i];
        // NULs are dropped wherever they stand and letters are raised, so "Unicode" plus a NUL
        // matches UNICODE. Spaces are kept, so a code padded with them ends as ucUnknown. Eight
        // NULs leave the code empty, which means ucUndefined.
        if (c == 0) continue;
        code += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (code == "ASCII") return ucAscii;
    if (code == "JIS") return ucJIS;
    if (code == "UNICODE") return ucUnicode;
    return code.empty() ? ucUndefined : ucUnknown;
}

String TExifInfo::UserComment() {
    // This call must come first: it has thrown on a block under eight bytes before begin() + 8 is
    // formed below.
    const TExifUserCommentStyle style = UserCommentStyle();
    std::string bytes;
    if (!BlockOf(tags::UserComment, bytes)) return String();
    TMemoryStream rest(std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
    switch (style) {
        case ucJIS:
            return ReadJisText(rest);
        case ucUnicode:
            return ReadUnicodeText(rest, ByteOrder());
        // Undefined and unknown codes are read the same way as ASCII.
        default:
            return ReadAnsiText(rest);
    }
}

double TExifInfo::ShutterSpeedTime() {
    // The APEX value is a base-2 logarithm of the speed: 5 gives 1/32 second.
    return 1.0 / std::pow(2.0, ShutterSpeedValue().Value());
}

double TExifInfo::MinFNumber() {
    // Each APEX step multiplies the f-number by the square root of 2, so 4 gives f/4.
    return std::pow(std::sqrt(2.0), MaxApatureValue().Value());
}

}  // namespace tarvelo
