// Changing the collections and writing the EXIF block into a JPEG file.
#include <stdexcept>
#include <vector>

#include "ByteOrder.h"
#include "ExifInfo.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"

namespace tarvelo {

// ---- setters ----

void TExifInfo::SetTextOf(const TTagRow& row, const String& value) {
    switch (row.setter) {
        case TSetter::Text:
            return SetAsciiText(row, value, true);
        case TSetter::AnyText:
            return SetAsciiText(row, value, false);
        case TSetter::DateText:
            return SetDateText(row, value);
        case TSetter::UserComment:
            return SetUserComment(value);
        default:
            throw std::invalid_argument(std::string(row.name) + " is not set from a text");
    }
}

void TExifInfo::SetNumberOf(const TTagRow& row, int32_t value) {
    switch (row.setter) {
        case TSetter::Number:
            return SetAsciiText(row, IntToStr(value), false);
        case TSetter::FirstByte:
            return SetFirstByte(row, value);
        default:
            throw std::invalid_argument(std::string(row.name) + " is not set from a number");
    }
}

namespace {

// Whether the 8-bit code page the block's texts are written in holds every character of the text
// (a character it does not hold would be written as "?").
bool CodePageHolds(const String& text) {
    return CodePageToUnicode(UnicodeToCodePage(text, CP_ACP), CP_ACP) == text;
}

bool IsAscii(const String& text) {
    for (const char16_t c : text)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

void TExifInfo::SetAsciiText(const TTagRow& row, const String& value, bool textTest) {
    // Characters from 256 up where the property takes single bytes only, and any character the
    // code page cannot hold, are refused: nothing is written in place of what was typed.
    if ((textTest && !IsSingleByteText(value)) || !CodePageHolds(value)) {
        DoError(EXIF_ERR_NOT_ASCII);
        return;
    }
    CollectionOf(row).SetStringTag(row.tag, row.ifd, value);
}

void TExifInfo::SetDateText(const TTagRow& row, const String& value) {
    String text = value.substr(0, 19);
    text.resize(19, u' ');
    SetAsciiText(row, text, false);
}

String TExifInfo::DateTimeToExifText(TDateTime value) {
    const TDateTimeParts p = DecodeDateTime(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4d:%.2d:%.2d %.2d:%.2d:%.2d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return FromUtf8(buf);
}

TMemoryStream& TExifInfo::ByteBlock(const TTagRow& row) {
    TEntryItem& entry = CollectionOf(row).FindOrAdd(row);
    if (entry.Format() != ftUndefined || entry.DataCount() == 0 ||
        !std::holds_alternative<std::unique_ptr<TMemoryStream>>(entry.Data(0))) {
        // Made (or turned) into an UNDEFINED entry holding one empty block.
        entry.Clear();
        entry.AddData(std::make_unique<TMemoryStream>(), ftUndefined);
    }
    return *std::get<std::unique_ptr<TMemoryStream>>(entry.Data(0));
}

void TExifInfo::SetFirstByte(const TTagRow& row, int32_t value) {
    TMemoryStream& block = ByteBlock(row);
    block.SetPosition(0);
    const uint8_t b = static_cast<uint8_t>(value);
    block.WriteBuffer(&b, 1);
}

void TExifInfo::SetUserComment(const String& value) {
    TExifUserCommentStyle style = ucUndefined;
    try {
        style = UserCommentStyle();
    } catch (const EReadError&) {
        // A block too short for a character code: written anew as ucUndefined.
    }
    // A comment beyond ASCII is written as Unicode, which every reader decodes as typed, unless
    // the block names JIS; the character code a block had is kept for an ASCII comment.
    if (!IsAscii(value) && style != ucJIS) style = ucUnicode;
    WriteUserComment(value, style);
}

void TExifInfo::WriteUserComment(const String& comment, TExifUserCommentStyle code) {
    if ((code == ucAscii && !IsSingleByteText(comment)) ||
        ((code == ucAscii || code == ucUndefined || code == ucUnknown) && !CodePageHolds(comment))) {
        DoError(EXIF_ERR_NOT_ASCII);
        return;
    }
    if (code == ucUnknown) code = ucUndefined;
    TMemoryStream& block = ByteBlock(tags::UserComment);
    block.Clear();
    static const char* const kCodes[] = {"ASCII\0\0\0", "JIS\0\0\0\0\0", "UNICODE\0", "\0\0\0\0\0\0\0\0"};
    block.WriteBuffer(kCodes[code], 8);
    switch (code) {
        case ucJIS:
            WriteJisText(block, comment);
            break;
        case ucUnicode:
            WriteUnicodeText(block, comment);
            break;
        default: {
            const AnsiString text = UnicodeToCodePage(comment, CP_ACP);
            block.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
        }
    }
}

int64_t TExifInfo::WriteToMakerNote(TStream& stream, int64_t size) {
    TMemoryStream& note = ByteBlock(tags::MakerNote);
    if (size <= 0) size = stream.Size();
    if (note.Size() > size) note.SetSize(size);
    note.SetPosition(0);
    const int64_t copied = note.CopyFrom(stream, size);
    note.SetSize(copied);
    return copied;
}

int64_t TExifInfo::CopyFromMakerNote(TStream& stream) {
    const TEntryValue* value = FindTagData(tags::MakerNote.tag, tags::MakerNote.ifd, true);
    if (!value) return 0;
    const auto* note = std::get_if<std::unique_ptr<TMemoryStream>>(value);
    if (!note) {
        DoError(EXIF_ERR_INVALID_STREAM);
        return 0;
    }
    (*note)->SetPosition(0);
    return stream.CopyFrom(**note, (*note)->Size());
}

// ---- WriteExif ----

namespace {

// Adds the pointer entry of every sub-directory that has entries but nothing pointing at it.
void AddMissingPointers(TEntryItems& items) {
    for (TExifIFD kind : {eiInteroperability, eiExif, eiGPS}) {
        const TTagRow& pointer = *SubDirectoryPointer(kind);
        if (items.IFDEntryCount(kind) == 0 || items.Has(pointer)) continue;
        items.FindOrAdd(pointer).SetULongData(0, 0);
    }
}

constexpr uint32_t kMaxSegmentLength = 0xFFFF;
// The segment's bytes before the TIFF header's directories: the length (2), "Exif\0\0" (6) and
// the TIFF header (8).
constexpr uint32_t kSegmentHead = 16;
// An IFD0 without entries: its count and its link.
constexpr uint32_t kEmptyDirectory = 6;

// Where the old EXIF APP1 segment (at app1) ends, or 2 (right after SOI) when there is none
// (app1 < 2). A segment whose length cannot hold its "Exif\0\0" identifier and a TIFF header's
// first bytes, or that runs past the end of the file, is refused: splicing with it would copy
// the old header twice or cut the picture.
int64_t OldSegmentEnd(const std::string& fileName, int64_t app1) {
    TFileStream file(fileName, TFileStream::Mode::fmOpenRead);
    if (app1 < 2) {
        if (file.Size() < 2 || ReadUShort(file, kBigEndian) != 0xFFD8) throw EExifError(MsgNotAValidImage());
        return 2;
    }
    if (app1 + 4 > file.Size()) throw EExifError(MsgNotAValidImage());
    file.SetPosition(app1 + 2);
    const uint16_t length = ReadUShort(file, kBigEndian);
    const int64_t end = app1 + 2 + length;
    if (length < 8 || end > file.Size()) throw EExifError(MsgNotAValidImage());
    return end;
}

// The file with the bytes [app1, oldEnd) replaced by `segment` after SOI and whatever came
// before the old segment (app1 < 2: the segment goes right after SOI).
TMemoryStream SplicedFile(const std::string& fileName, int64_t app1, int64_t oldEnd,
                          const TMemoryStream& segment) {
    TFileStream file(fileName, TFileStream::Mode::fmOpenRead);
    TMemoryStream out;
    out.WriteBuffer("\xFF\xD8", 2);
    if (app1 > 2) {
        file.SetPosition(2);
        out.CopyFrom(file, app1 - 2);
    }
    out.WriteBuffer(segment.Memory(), static_cast<int64_t>(segment.Bytes().size()));
    file.SetPosition(oldEnd);
    const int64_t rest = file.Remaining();
    if (rest > 0) out.CopyFrom(file, rest);
    return out;
}

}  // namespace

void TExifInfo::SetByteOrder(uint16_t order) {
    FEntrys.SetByteOrder(order);
    FThmEntrys.SetByteOrder(order);
}

void TExifInfo::DescribeJpegThumbnail(uint32_t size) {
    TEntryItem& length = FThmEntrys.FindOrAdd(tags::ThmJPEGInterchangeFormatLength);
    length.Clear();  // one LONG, whatever the entry held before
    length.AddData(uint64_t{size}, ftLong);
    FThmEntrys.FindOrAdd(tags::ThmJPEGInterchangeFormat);
    // What readers need to find and show a JPEG thumbnail: Compression 6 (our own GetThumbnail
    // looks for it), the resolutions.
    TEntryItem& compression = FThmEntrys.FindOrAdd(tags::ThmCompression);
    compression.Clear();
    compression.AddData(uint64_t{6}, ftShort);
    for (const TTagRow* row : {&tags::ThmXResolution, &tags::ThmYResolution})
        if (!FThmEntrys.Has(*row)) FThmEntrys.FindOrAdd(*row).AddData(MakeRational(72, 1), ftRational);
    if (!FThmEntrys.Has(tags::ThmResolutionUnit))
        FThmEntrys.FindOrAdd(tags::ThmResolutionUnit).AddData(uint64_t{2}, ftShort);
    // Nothing of an earlier uncompressed thumbnail stays: its strips and the tags describing
    // their pixels would describe a picture that is no longer there.
    for (const TTagRow* row :
         {&tags::ThmImageWidth, &tags::ThmImageLength, &tags::ThmBitsPerSample, &tags::ThmPhotometric,
          &tags::ThmSamplesPerPixel, &tags::ThmRowsPerStrip, &tags::ThmStripOffsets,
          &tags::ThmStripByteCounts, &tags::ThmPlanarConfiguration})
        FThmEntrys.Remove(*row);
    AddMissingPointers(FThmEntrys);
}

uint32_t TExifInfo::MainBlockSize(const TSegmentPlan& plan) {
    return plan.emptyIfd0 ? kEmptyDirectory : FEntrys.LayoutSize(8, plan.keepMakerNote);
}

uint64_t TExifInfo::SegmentLength(const TSegmentPlan& plan, const TMemoryStream& thumb) {
    const uint32_t main = MainBlockSize(plan);
    uint64_t length = uint64_t{kSegmentHead} + main;
    if (plan.withThumbnail)
        length += FThmEntrys.LayoutSize(8 + main) + static_cast<uint64_t>(thumb.Bytes().size());
    return length;
}

TExifInfo::TSegmentPlan TExifInfo::PlanSegment() {
    AddMissingPointers(FEntrys);
    // An engine that has read no block writes little-endian; a mark that is neither "II" nor "MM"
    // (read big-endian) is written as "MM".
    const uint16_t order = ByteOrder();
    if (order != kLittleEndian && order != kBigEndian) SetByteOrder(order == 0 ? kLittleEndian : kBigEndian);
    TSegmentPlan plan;
    // IFD0 is always written, empty when the engine has no entries at all.
    plan.emptyIfd0 = !FEntrys.HasDirectory(eiTIFF);
    // The maker note keeps its offset when the segment can afford the gap before it.
    const TMemoryStream none;
    if (SegmentLength(plan, none) > kMaxSegmentLength) plan.keepMakerNote = false;
    if (SegmentLength(plan, none) > kMaxSegmentLength) throw EExifError(MsgExifTooLarge());
    return plan;
}

bool TExifInfo::BuildThumbnailJpeg(const std::string& fileName, TMemoryStream& thumb) {
    try {
        TFileStream file(fileName, TFileStream::Mode::fmOpenRead);
        TJPEGImage picture;
        BuildScaledThumbnail(file, picture);
        picture.SaveToStream(thumb);
        return true;
    } catch (const std::exception&) {
        // No thumbnail: the block is written without one, nothing is reported.
        thumb.Clear();
        return false;
    }
}

std::vector<uint8_t> TExifInfo::StoredThumbnail(const std::string& fileName) {
    try {
        const TEntryItem* offsetEntry = FThmEntrys.Find(tags::ThmJPEGInterchangeFormat);
        const TEntryItem* lengthEntry = FThmEntrys.Find(tags::ThmJPEGInterchangeFormatLength);
        if (!offsetEntry || !lengthEntry) return {};
        const uint32_t offset = offsetEntry->GetULongData(0);
        const uint32_t length = lengthEntry->GetULongData(0);
        if (offset == 0 || length < 4 || length > kMaxSegmentLength) return {};
        TFileStream file(fileName, TFileStream::Mode::fmOpenRead);
        const int64_t at = OffsetCardinalPoint() + offset;
        if (at + length > file.Size()) return {};
        std::vector<uint8_t> bytes(length);
        file.SetPosition(at);
        file.ReadBuffer(bytes.data(), length);
        // A JPEG picture whole, or nothing.
        if (bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[length - 2] != 0xFF || bytes[length - 1] != 0xD9)
            return {};
        return bytes;
    } catch (const std::exception&) {
        return {};
    }
}

void TExifInfo::FitThumbnail(TSegmentPlan& plan, const TMemoryStream& thumb) {
    // Only where the block fits with the maker note at its offset (the plan keeps it whenever the
    // block alone can): a thumbnail is given up before the maker note's offset is.
    TEntryItems saved;
    saved.Assign(FThmEntrys);
    DescribeJpegThumbnail(static_cast<uint32_t>(thumb.Bytes().size()));
    plan.withThumbnail = true;
    if (SegmentLength(plan, thumb) > kMaxSegmentLength) {
        // Too long with the thumbnail: written without it, the thumbnail entries as they were.
        FThmEntrys.Assign(saved);
        plan.withThumbnail = false;
    }
}

TMemoryStream TExifInfo::SegmentBytes(const TSegmentPlan& plan, TMemoryStream& thumb) {
    const uint64_t length = SegmentLength(plan, thumb);
    TMemoryStream m;
    m.WriteBuffer("\xFF\xE1", 2);
    const uint8_t lengthBytes[2] = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)};
    m.WriteBuffer(lengthBytes, 2);
    m.WriteBuffer("Exif\0\0", 6);
    FEntrys.SetCardinalPoint(m.Position());
    FThmEntrys.SetCardinalPoint(m.Position());
    const uint16_t order = ByteOrder();
    WriteUShort(m, order, order);
    WriteUShort(m, 42, order);
    WriteULong(m, 8, order);
    if (plan.emptyIfd0) {
        WriteUShort(m, 0, order);
        WriteULong(m, plan.withThumbnail ? 8 + kEmptyDirectory : 0, order);
    } else {
        FEntrys.SaveToStream(m, plan.withThumbnail, plan.keepMakerNote);
    }
    if (plan.withThumbnail) {
        FThmEntrys.SaveToStream(m, false);
        m.CopyFrom(thumb, 0);
    }
    return m;
}

bool TExifInfo::WriteExif(const std::string& destFileName, bool includeThumbnail) {
    if (!FileExists(destFileName)) return false;
    const int64_t app1 = FindApp1InFile(destFileName);
    const int64_t oldEnd = OldSegmentEnd(destFileName, app1);
    // The thumbnail the file has, read before the layout moves its offset: kept when the picture
    // cannot be decoded (damaged), so that a thumbnail is not lost for a change of text.
    const std::vector<uint8_t> stored =
        includeThumbnail ? StoredThumbnail(destFileName) : std::vector<uint8_t>();
    TSegmentPlan plan = PlanSegment();
    TMemoryStream thumb;
    if (includeThumbnail && !BuildThumbnailJpeg(destFileName, thumb) && !stored.empty())
        thumb.WriteBuffer(stored.data(), static_cast<int64_t>(stored.size()));
    if (includeThumbnail && thumb.Size() > 0) FitThumbnail(plan, thumb);
    const TMemoryStream segment = SegmentBytes(plan, thumb);
    ReplaceFile(destFileName, SplicedFile(destFileName, app1, oldEnd, segment));
    return true;
}

}  // namespace tarvelo
