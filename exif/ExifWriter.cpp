// Changing the collections and writing the EXIF block into a JPEG file.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "ByteOrder.h"
#include "ExifInfo.h"
#include "rtl/Exceptions.h"

namespace tarvelo {

// ---- setters ----

void TExifInfo::SetText(const TTagRow& row, const String& value, bool textTest) {
    if (textTest && !IsSingleByteText(value)) {
        DoError(EXIF_ERR_NOT_ASCII);
        return;
    }
    CollectionOf(row).SetStringTag(row.tag, row.ifd, value);
}

void TExifInfo::SetDateText(const TTagRow& row, const String& value) {
    String text = value.substr(0, 19);
    text.resize(19, u' ');
    SetText(row, text, false);
}

String TExifInfo::DateTimeToExifText(TDateTime value) {
    const TDateTimeParts p = DecodeDateTime(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4d:%.2d:%.2d %.2d:%.2d:%.2d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return FromUtf8(buf);
}

TMemoryStream& TExifInfo::ByteBlock(uint16_t tag) {
    TEntryItem* entry = FEntrys.Find(tag, eiExif);
    if (!entry) {
        entry = &FEntrys.AddTag(tag);
        entry->SetIFD(eiExif);
    }
    if (entry->Format() != ftUndefined || entry->DataCount() == 0 ||
        !std::holds_alternative<std::unique_ptr<TMemoryStream>>(entry->Data(0))) {
        // Made (or turned) into an UNDEFINED entry holding one empty block.
        entry->Clear();
        entry->AddData(std::make_unique<TMemoryStream>(), ftUndefined);
    }
    return *std::get<std::unique_ptr<TMemoryStream>>(entry->Data(0));
}

void TExifInfo::SetFirstByte(const TTagRow& row, int32_t value) {
    TMemoryStream& block = ByteBlock(row.tag);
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
    WriteUserComment(value, style);
}

void TExifInfo::WriteUserComment(const String& comment, TExifUserCommentStyle code) {
    if (code == ucAscii && !IsSingleByteText(comment)) {
        DoError(EXIF_ERR_NOT_ASCII);
        return;
    }
    if (code == ucUnknown) code = ucUndefined;
    TMemoryStream& block = ByteBlock(kTagUserComment);
    block.Clear();
    static const char* const kCodes[] = {"ASCII\0\0\0", "JIS\0\0\0\0\0", "UNICODE\0", "\0\0\0\0\0\0\0\0"};
    block.WriteBuffer(kCodes[code], 8);
    switch (code) {
        case ucJIS: WriteJisText(block, comment); break;
        case ucUnicode: WriteUnicodeText(block, comment); break;
        default: {
            const AnsiString text = UnicodeToCodePage(comment, CP_ACP);
            block.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
        }
    }
}

int64_t TExifInfo::WriteToMakerNote(TStream& stream, int64_t size) {
    TMemoryStream& note = ByteBlock(kTagMakerNote);
    if (size <= 0) size = stream.Size();
    if (note.Size() > size) note.SetSize(size);
    note.SetPosition(0);
    const int64_t copied = note.CopyFrom(stream, size);
    note.SetSize(copied);
    return copied;
}

int64_t TExifInfo::CopyFromMakerNote(TStream& stream) {
    const TEntryValue* value = FindTagData(kTagMakerNote, eiExif, true);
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

// A new file beside the destination: written whole, put on disk, given the destination's
// permission bits and renamed over it. On any failure it is removed and the destination stays.
void ReplaceFile(const std::string& dest, const TMemoryStream& content) {
    // Through a link: the file it names is replaced, the link stays.
    char resolved[PATH_MAX];
    const std::string target = ::realpath(dest.c_str(), resolved) ? std::string(resolved) : dest;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) throw EFOpenError(target, errno);
    const size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + "/." + base + ".tarvelo-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw EFOpenError(temp, errno);
    try {
        const uint8_t* p = content.Memory();
        size_t left = content.Bytes().size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw EWriteError(std::strerror(n < 0 ? errno : ENOSPC));
            p += n, left -= static_cast<size_t>(n);
        }
        if (::fchmod(fd, st.st_mode & 07777) != 0) throw EWriteError(std::strerror(errno));
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only the owner's own files can be rewritten as someone else; the permissions stand.
        }
        if (::fsync(fd) != 0) throw EWriteError(std::strerror(errno));
        if (::close(fd) != 0) {
            ::unlink(temp.c_str());
            throw EWriteError(std::strerror(errno));
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw EWriteError(std::strerror(err));
    }
}

// Adds the pointer entry of every sub-directory that has entries but nothing pointing at it.
void AddMissingPointers(TEntryItems& items) {
    const struct {
        TExifIFD kind;
        uint16_t tag;
        TExifIFD in;
    } kPointers[] = {{eiInteroperability, kTagInteroperabilityIFDPointer, eiExif},
                     {eiExif, kTagExifIFDPointer, eiTIFF},
                     {eiGPS, kTagGPSInfoIFDPointer, eiTIFF}};
    for (const auto& p : kPointers) {
        if (items.IFDEntryCount(p.kind) == 0 || items.IndexOfTag(p.tag, p.in) >= 0) continue;
        TEntryItem& item = items.AddTag(p.tag);
        item.SetIFD(p.in);
        item.SetULongData(0, 0);
    }
}

constexpr uint32_t kMaxSegmentLength = 0xFFFF;

}  // namespace

void TExifInfo::DescribeJpegThumbnail(uint32_t size) {
    auto set = [&](uint16_t tag) -> TEntryItem& {
        TEntryItem* item = FThmEntrys.Find(tag, eiTIFF);
        if (!item) {
            item = &FThmEntrys.AddTag(tag);
            item->SetIFD(eiTIFF);
        }
        return *item;
    };
    TEntryItem& length = set(0x0202);
    length.Clear();  // one LONG, whatever the entry held before
    length.AddData(uint64_t{size}, ftLong);
    if (FThmEntrys.IndexOfTag(0x0201, eiTIFF) < 0) FThmEntrys.AddTag(0x0201).SetIFD(eiTIFF);
    // What readers need to find and show a JPEG thumbnail: Compression 6 (our own GetThumbnail
    // looks for it), the resolutions; strips of an earlier uncompressed thumbnail no longer exist.
    TEntryItem& compression = set(0x0103);
    compression.Clear();
    compression.AddData(uint64_t{6}, ftShort);
    for (uint16_t tag : {uint16_t{0x011A}, uint16_t{0x011B}})
        if (FThmEntrys.IndexOfTag(tag, eiTIFF) < 0) set(tag).AddData(MakeRational(72, 1), ftRational);
    if (FThmEntrys.IndexOfTag(0x0128, eiTIFF) < 0) set(0x0128).AddData(uint64_t{2}, ftShort);
    for (uint16_t tag : {uint16_t{0x0111}, uint16_t{0x0116}, uint16_t{0x0117}})
        for (int32_t i; (i = FThmEntrys.IndexOfTag(tag, eiTIFF)) >= 0;) FThmEntrys.Delete(i);
    AddMissingPointers(FThmEntrys);
}

bool TExifInfo::WriteExif(const std::string& destFileName, bool includeThumbnail) {
    struct stat st {};
    if (::stat(destFileName.c_str(), &st) != 0) return false;
    const int64_t p = FindApp1InFile(destFileName);

    TMemoryStream m;
    m.WriteBuffer("\xFF\xD8", 2);
    if (p > 2) {
        TFileStream file(destFileName, TFileStream::Mode::fmOpenRead);
        file.SetPosition(2);
        m.CopyFrom(file, p - 2);
    }

    AddMissingPointers(FEntrys);
    // An engine that has read no block writes little-endian; a mark that is neither "II" nor "MM"
    // (read big-endian) is written as "MM".
    if (FByteOrder != kLittleEndian && FByteOrder != kBigEndian) FByteOrder = FByteOrder == 0 ? kLittleEndian : kBigEndian;
    // IFD0 is always written, empty when the engine has no entries at all.
    const bool emptyIfd0 = !FEntrys.HasDirectory(eiTIFF);
    // The maker note keeps its offset when the segment can afford the gap before it.
    bool keepMakerNote = true;
    auto mainSize = [&] { return emptyIfd0 ? 6u : FEntrys.LayoutSize(8, keepMakerNote); };
    if (16ull + mainSize() > kMaxSegmentLength) keepMakerNote = false;
    if (16ull + mainSize() > kMaxSegmentLength) throw EExifError(kMsgExifTooLarge);

    TMemoryStream thumb;
    bool withThumbnail = false;
    if (includeThumbnail) {
        try {
            TFileStream file(destFileName, TFileStream::Mode::fmOpenRead);
            TJPEGImage picture;
            BuildScaledThumbnail(file, picture);
            picture.SaveToStream(thumb);
            withThumbnail = true;
        } catch (const std::exception&) {
            // No thumbnail: the block is written without one, nothing is reported.
        }
    }
    TEntryItems savedThumbnail(this);
    if (withThumbnail) {
        savedThumbnail.Assign(FThmEntrys);
        DescribeJpegThumbnail(static_cast<uint32_t>(thumb.Size()));
        auto total = [&] {
            const uint32_t main = mainSize();
            return 16ull + main + FThmEntrys.LayoutSize(8 + main) + static_cast<uint64_t>(thumb.Size());
        };
        if (total() > kMaxSegmentLength) keepMakerNote = false;
        if (total() > kMaxSegmentLength) {
            // Too long with the thumbnail: written without it, the thumbnail entries as they were.
            FThmEntrys.Assign(savedThumbnail);
            withThumbnail = false;
        }
    }
    const uint32_t main = mainSize();
    const uint64_t length =
        16ull + main + (withThumbnail ? FThmEntrys.LayoutSize(8 + main) + static_cast<uint64_t>(thumb.Size()) : 0);

    m.WriteBuffer("\xFF\xE1", 2);
    const uint8_t lengthBytes[2] = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)};
    m.WriteBuffer(lengthBytes, 2);
    m.WriteBuffer("Exif\0\0", 6);
    FEntrys.FCardinalPoint = m.Position();
    FThmEntrys.FCardinalPoint = m.Position();
    WriteUShort(m, FByteOrder, FByteOrder);
    WriteUShort(m, 42, FByteOrder);
    WriteULong(m, 8, FByteOrder);
    if (emptyIfd0) {
        WriteUShort(m, 0, FByteOrder);
        WriteULong(m, withThumbnail ? 8 + 6 : 0, FByteOrder);
    } else {
        FEntrys.SaveToStream(m, withThumbnail, keepMakerNote);
    }
    if (withThumbnail) {
        FThmEntrys.SaveToStream(m, false);
        m.CopyFrom(thumb, 0);
    }

    {
        TFileStream file(destFileName, TFileStream::Mode::fmOpenRead);
        if (p >= 2) {
            file.SetPosition(p + 2);
            const uint16_t n = ReadUShort(file, kBigEndian);
            file.Seek(static_cast<int64_t>(n) - 2, TSeekOrigin::soCurrent);
        } else {
            file.SetPosition(0);
            if (ReadUShort(file, kBigEndian) != 0xFFD8) throw EExifError(kMsgNotAValidImage);
        }
        const int64_t rest = file.Remaining();
        if (rest > 0) m.CopyFrom(file, rest);
    }
    ReplaceFile(destFileName, m);
    return true;
}

}  // namespace tarvelo
