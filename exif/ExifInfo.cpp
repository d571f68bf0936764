#include "ExifInfo.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "graphics/JpegSegments.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"

namespace tarvelo {

namespace {

bool IsStartOfFrame(uint16_t marker) {
    return (marker >= 0xFFC0 && marker <= 0xFFC3) || (marker >= 0xFFC5 && marker <= 0xFFC7) ||
           (marker >= 0xFFC9 && marker <= 0xFFCB) || (marker >= 0xFFCD && marker <= 0xFFCF);
}

// The JPEG's segments from `start`, read through the stream (its position is left anywhere).
TJpegWalk WalkSegments(TStream& stream, int64_t start) {
    return WalkJpegSegments(
        [&stream](int64_t offset, uint8_t* out, int64_t count) -> int64_t {
            try {
                stream.SetPosition(offset);
                return stream.Read(out, count);
            } catch (const std::exception&) {
                return 0;
            }
        },
        start);
}

// Restores a stream's position when it goes out of scope.
class PositionGuard {
  public:
    explicit PositionGuard(TStream& stream) : FStream(stream), FPosition(stream.Position()) {}
    ~PositionGuard() { FStream.SetPosition(FPosition); }

  private:
    TStream& FStream;
    int64_t FPosition;
};

uint32_t PointerOf(const TEntryItems& items, const TTagRow& row) {
    const TEntryItem* item = items.Find(row.tag, row.ifd);
    return item ? item->GetULongData(0) : 0;
}

// The offset a sub-directory pointer holds, for the walk: some writers store it as SLONG or SHORT
// instead of LONG, and readers follow it all the same.
uint32_t DirectoryOffsetOf(const TEntryItems& items, const TTagRow& row) {
    const TEntryItem* item = items.Find(row.tag, row.ifd);
    if (!item || item->DataCount() == 0) return 0;
    switch (item->Format()) {
        case ftLong:
        case ftSLong:
        case ftShort:
            if (const auto* raw = std::get_if<uint64_t>(&item->Data(0))) return static_cast<uint32_t>(*raw);
            return 0;
        default:
            return 0;
    }
}

}  // namespace

TExifInfo::TExifInfo() : FRationalValue(std::make_unique<TExifRational>(this)) {
    SetByteOrder(0);
}

TExifInfo::~TExifInfo() {
    FDestroying = true;
}

// ---- errors and events ----

void TExifInfo::DoError(int32_t errCode) {
    bool allowError = true;
    if (FOnError) FOnError(*this, errCode, allowError);
    if (!allowError) return;
    throw EExifError(ExifErrorMessage(errCode));
}

void TExifInfo::DoUpdate() {
    if (FOnUpdate && !FDestroying) FOnUpdate(*this);
}

void TExifInfo::RationalDestroyed(TExifRational* rational) {
    if (FDestroying || rational != FRationalValue.get()) return;
    // The caller destroyed the shared object: forget it and hand out a new one from now on.
    (void)FRationalValue.release();
    FRationalValue = std::make_unique<TExifRational>(this);
}

// ---- APP1 location ----

int64_t TExifInfo::FindApp1(TStream& stream) {
    PositionGuard restore(stream);
    const int64_t start = stream.Position();
    // Segment walk up to the scan: the first APP1 whose identifier is "Exif" and two zero bytes.
    // Any other segment (APPn, an XMP packet in APP1, COM, DQT, ...) is stepped over.
    const TJpegWalk walk = WalkSegments(stream, start);
    if (!walk.jpeg) return -1;
    for (const TJpegSegment& segment : walk.segments) {
        if (segment.code != 0xE1) continue;
        // Found by its identifier even when its length is damaged: the writer must see such a
        // segment to refuse it rather than add a second one beside it.
        char id[6];
        stream.SetPosition(segment.Body());
        if (stream.Read(id, 6) == 6 && std::memcmp(id, "Exif\0\0", 6) == 0) return segment.markerAt;
    }
    if (walk.walked) return -1;
    // Byte scan near the start, for streams whose segments cannot be walked.
    try {
        stream.SetPosition(start + 4);
        for (int32_t counter = 0; counter <= FSearchBytes;) {
            const uint8_t b = stream.ReadByte();
            ++counter;
            if (b != 0xFF) continue;
            if (stream.ReadByte() == 0xE1) return stream.Position() - 2;
            stream.Seek(-1, TSeekOrigin::soCurrent);
        }
    } catch (const std::exception&) {
        // The end of the stream: no marker.
    }
    return -1;
}

int64_t TExifInfo::FindApp1InFile(const std::string& fileName) {
    TFileStream stream(fileName, TFileStream::Mode::fmOpenRead);
    stream.SetPosition(0);
    return FindApp1(stream);
}

void TExifInfo::ReadJpegSize(TStream& stream) {
    FJpegHeight = 0;
    FJpegWidth = 0;
    const int64_t start = stream.Position();
    const TJpegWalk walk = WalkSegments(stream, start);
    if (walk.jpeg) {
        const auto frame =
            std::find_if(walk.segments.begin(), walk.segments.end(), [](const TJpegSegment& s) {
                return s.length >= 2 && IsStartOfFrame(static_cast<uint16_t>(0xFF00 | s.code));
            });
        // No frame header before the scan (or before the segments stop).
        if (frame == walk.segments.end()) throw EReadError();
        stream.SetPosition(frame->Body() + 1);
        FJpegHeight = ReadUShort(stream, kBigEndian);
        FJpegWidth = ReadUShort(stream, kBigEndian);
    }
    stream.SetPosition(start);
}

void TExifInfo::SkipExifHeader(TStream& stream) {
    int zeros = 0;
    while (true) {
        const uint8_t b = stream.ReadByte();
        if (b == 0) {
            ++zeros;
        } else if (zeros >= 2) {
            stream.Seek(-1, TSeekOrigin::soCurrent);
            return;
        }
    }
}

// ---- reading ----

void TExifInfo::SetImageFileName(const std::string& fileName) {
    FImageFileName = fileName;
    if (fileName.empty()) return;
    FEntrys.Clear();
    FThmEntrys.Clear();
    if (!FileExists(fileName)) {
        FJpegWidth = 0;
        FJpegHeight = 0;
        DoUpdate();
        DoError(EXIF_ERR_FILE_NOT_FOUND);
        return;
    }
    TFileStream stream(fileName, TFileStream::Mode::fmOpenRead);
    ReadFrom(stream);
}

void TExifInfo::ReadFrom(TStream& stream) {
    const int64_t start = stream.Position();
    try {
        ReadJpegSize(stream);
    } catch (const std::exception&) {
        // No frame header to be found: the size stays unknown, the EXIF block is read all the same.
        FJpegWidth = FJpegHeight = 0;
        stream.SetPosition(start);
    }
    FApp1Position = FindApp1(stream);
    if (FApp1Position == -1) {
        DoError(EXIF_ERR_NOT_EXIF);
    } else if (!ReadExifBlock(stream)) {
        DoError(EXIF_ERR_INVALID_STREAM);
    }
}

void TExifInfo::ReadExifData(TStream& stream) {
    FEntrys.Clear();
    FThmEntrys.Clear();
    DoUpdate();
    ReadFrom(stream);
}

bool TExifInfo::IsExif(TStream& stream) {
    return FindApp1(stream) > 0;
}

bool TExifInfo::IsExif(const std::string& fileName) {
    return FindApp1InFile(fileName) > 0;
}

uint32_t TExifInfo::ReadTiffHeader(TStream& stream) {
    uint8_t mark[2];
    stream.ReadBuffer(mark, 2);
    SetByteOrder(static_cast<uint16_t>(mark[0] | (mark[1] << 8)));
    stream.Seek(2, TSeekOrigin::soCurrent);
    return ReadULong(stream, ByteOrder());
}

uint32_t TExifInfo::ReadDirectory(TStream& stream, TEntryItems& items, TExifIFD ifd) {
    const int64_t start = stream.Position();
    const uint16_t n = ReadUShort(stream, ByteOrder());
    for (uint32_t i = 0; i < n; ++i) {
        const int64_t at = start + 2 + 12 * int64_t{i};
        if (at + 12 > stream.Size()) {
            // The table runs past the end: what follows is no entry.
            FReadComplete = false;
            return 0;
        }
        stream.SetPosition(at);
        items.ChargeRead(sizeof(TEntryItem) + sizeof(std::unique_ptr<TEntryItem>));
        TEntryItem& item = items.Add();
        item.SetIFD(ifd);
        try {
            item.LoadFromStream(stream);
        } catch (const std::exception&) {
            // An entry whose values cannot be read is left out; the entries after it still count.
            items.Delete(items.Count() - 1);
            FReadComplete = false;
        }
    }
    stream.SetPosition(start + 2 + 12 * int64_t{n});
    return ReadULong(stream, ByteOrder());
}

uint32_t TExifInfo::ReadIFD(TStream& stream, TExifIFD ifd) {
    return ReadDirectory(stream, FEntrys, ifd);
}

void TExifInfo::ReadThmIFD(TStream& stream, TExifIFD ifd) {
    ReadDirectory(stream, FThmEntrys, ifd);
}

uint32_t TExifInfo::ReadDirectoryAt(TStream& stream, int64_t position, TExifIFD ifd, bool thumbnail) {
    try {
        stream.SetPosition(position);
        if (thumbnail) {
            ReadThmIFD(stream, ifd);
            return 0;
        }
        return ReadIFD(stream, ifd);
    } catch (const std::exception&) {
        // A directory that cannot be read costs only itself (and its link).
        FReadComplete = false;
        return 0;
    }
}

bool TExifInfo::ReadExifBlock(TStream& stream) {
    try {
        stream.SetPosition(FApp1Position);
        stream.Seek(2, TSeekOrigin::soCurrent);
        SkipExifHeader(stream);
    } catch (const std::exception&) {
        return false;
    }
    return ReadTiffStructure(stream);
}

namespace {

// Whether the four bytes are a TIFF header's start with `magic`: "II" and the number in Intel
// order, or "MM" and it in Motorola order.
bool IsTiffHeader(const uint8_t* header, uint16_t magic) {
    const bool intel =
        header[0] == 'I' && header[1] == 'I' && header[2] == (magic & 0xFF) && header[3] == (magic >> 8);
    const bool motorola =
        header[0] == 'M' && header[1] == 'M' && header[2] == (magic >> 8) && header[3] == (magic & 0xFF);
    return intel || motorola;
}

}  // namespace

void TExifInfo::ReadTiffData(TStream& stream, uint16_t magic) {
    FEntrys.Clear();
    FThmEntrys.Clear();
    DoUpdate();
    FJpegWidth = FJpegHeight = 0;
    FApp1Position = -1;
    // Only a TIFF header is read as one: "II" or "MM", then the magic number in that order.
    uint8_t header[4] = {};
    const int64_t start = stream.Position();
    const int64_t n = stream.Read(header, sizeof header);
    stream.SetPosition(start);
    if (n < 4 || !IsTiffHeader(header, magic)) {
        DoError(EXIF_ERR_NOT_EXIF);
    } else if (!ReadTiffStructure(stream)) {
        DoError(EXIF_ERR_INVALID_STREAM);
    }
}

void TExifInfo::ReadTiffPieces(const std::vector<TTiffPiece>& pieces) {
    FEntrys.Clear();
    FThmEntrys.Clear();
    DoUpdate();
    FJpegWidth = FJpegHeight = 0;
    FApp1Position = -1;
    int64_t bytes = 0;
    for (const TTiffPiece& piece : pieces)
        bytes += std::max<int64_t>(piece.stream->Size() - piece.stream->Position(), 0);
    TReadBudget budget{kReadBudgetBase + kReadBudgetPerByte * bytes};
    FEntrys.SetReadBudget(&budget);
    FThmEntrys.SetReadBudget(&budget);
    FReadComplete = true;
    bool any = false;
    for (const TTiffPiece& piece : pieces) {
        TStream& stream = *piece.stream;
        uint8_t header[4] = {};
        const int64_t base = stream.Position();
        if (stream.Read(header, sizeof header) != 4 || !IsTiffHeader(header, 42)) {
            FReadComplete = false;
            continue;
        }
        stream.SetPosition(base);
        uint32_t first = 0;
        try {
            first = ReadTiffHeader(stream);
        } catch (const std::exception&) {
            FReadComplete = false;
            continue;
        }
        any = true;
        // Values out of line are read at the collection's cardinal point: this piece's header.
        FEntrys.SetCardinalPoint(base);
        FOffsetCardinalPoint = base;
        ReadDirectoryAt(stream, base + first, piece.ifd, false);
    }
    FEntrys.SetReadBudget(nullptr);
    FThmEntrys.SetReadBudget(nullptr);
    DoUpdate();
    if (!any) {
        DoError(EXIF_ERR_NOT_EXIF);
    } else if (!FReadComplete) {
        DoError(EXIF_ERR_INVALID_STREAM);
    }
}

bool TExifInfo::ReadTiffStructure(TStream& stream) {
    int64_t base = 0;
    uint32_t ifd0 = 0;
    try {
        base = stream.Position();
        ifd0 = ReadTiffHeader(stream);
    } catch (const std::exception&) {
        return false;
    }
    FEntrys.SetCardinalPoint(base);
    FThmEntrys.SetCardinalPoint(base);
    FOffsetCardinalPoint = base;
    // What the values of one read may take in memory, shared by both collections. Every value
    // is held in a variant of its own, so a damaged block (counts of millions, thousands of
    // entries pointing at the same bytes) could otherwise take hundreds of times the file's size.
    TReadBudget budget{kReadBudgetBase + kReadBudgetPerByte * std::max<int64_t>(stream.Size() - base, 0)};
    FEntrys.SetReadBudget(&budget);
    FThmEntrys.SetReadBudget(&budget);
    struct BudgetReset {
        TExifInfo& info;
        ~BudgetReset() {
            info.FEntrys.SetReadBudget(nullptr);
            info.FThmEntrys.SetReadBudget(nullptr);
        }
    } resetBudget{*this};

    FReadComplete = true;
    const uint32_t next = ReadDirectoryAt(stream, base + ifd0, eiTIFF, false);
    for (TExifIFD kind : {eiExif, eiGPS, eiInteroperability})
        if (const uint32_t pointer = DirectoryOffsetOf(FEntrys, *SubDirectoryPointer(kind)))
            ReadDirectoryAt(stream, base + pointer, kind, false);
    if (next != 0) {
        ReadDirectoryAt(stream, base + next, eiTIFF, true);
        for (TExifIFD kind : {eiExif, eiInteroperability})
            if (const uint32_t pointer = DirectoryOffsetOf(FThmEntrys, *SubDirectoryPointer(kind)))
                ReadDirectoryAt(stream, base + pointer, kind, true);
    }
    try {
        KeepMakerNoteReach(stream, base);
    } catch (const std::exception&) {
        // The note stays as its entry gives it.
    }
    DoUpdate();
    return FReadComplete;
}

namespace {

// The furthest byte, relative to `origin`, that the directory at `at` (relative to `origin`) and
// the values its entries hold out of line reach, within `limit` bytes from `origin`; with `depth`
// left, the same for the directories its pointer tags name. 0 when the directory cannot be read.
uint32_t DirectoryReach(TStream& stream, int64_t origin, uint64_t limit, uint32_t at, uint16_t order,
                        int depth) {
    if (uint64_t{at} + 2 > limit) return 0;
    stream.SetPosition(origin + at);
    const uint16_t n = ReadUShort(stream, order);
    // A table that does not fit what is there is no directory to keep.
    if (uint64_t{at} + 2 + 12ull * n + 4 > limit) return 0;
    uint64_t reach = at + 2 + 12ull * n + 4;
    for (uint16_t i = 0; i < n; ++i) {
        stream.SetPosition(origin + at + 2 + 12 * i);
        const uint16_t tag = ReadUShort(stream, order);
        const uint16_t type = ReadUShort(stream, order);
        const uint32_t count = ReadULong(stream, order);
        const uint32_t value = ReadULong(stream, order);
        const uint64_t length = uint64_t{FormatSize(static_cast<uint8_t>(type))} * count;
        if (length > 4) reach = std::max(reach, uint64_t{value} + length);
        // Nikon's preview (0x0011) and scan (0x0e10) directories; a preview's picture by its start
        // (0x0201) and length (0x0202) is reached through the directory that holds both.
        if (depth > 0 && (tag == 0x0011 || tag == 0x0e10) && (type == ftLong || type == 13) && count == 1)
            reach = std::max<uint64_t>(reach, DirectoryReach(stream, origin, limit, value, order, depth - 1));
    }
    return static_cast<uint32_t>(std::min<uint64_t>(reach, UINT32_MAX));
}

}  // namespace

void TExifInfo::KeepMakerNoteReach(TStream& stream, int64_t base) {
    // Nikon's notes from the D1 on: "Nikon\0", a version, then a TIFF header of their own, every
    // offset in the note counted from it. Their preview and scan directories often lie after the
    // size the entry states: kept with the note, they are found wherever the note is written.
    TEntryItem* note = FEntrys.Find(tags::MakerNote);
    if (!note || note->DataCount() != 1 || note->Offset() == 0) return;
    auto* block = std::get_if<std::unique_ptr<TMemoryStream>>(&note->Data(0));
    if (!block || !*block || (*block)->Size() < 18) return;
    TMemoryStream& bytes = **block;
    const uint8_t* b = bytes.Memory();
    if (std::memcmp(b, "Nikon\0", 6) != 0 || b[6] != 2) return;
    const bool intel = b[10] == 'I' && b[11] == 'I';
    if (!intel && !(b[10] == 'M' && b[11] == 'M')) return;
    const uint16_t order = intel ? kLittleEndian : kBigEndian;
    constexpr int64_t kMostKept = 256 * 1024;
    const int64_t noteAt = base + note->Offset();
    // Within the block: in a JPEG file its APP1 segment (the marker, the length, the bytes).
    int64_t blockEnd = stream.Size();
    if (FApp1Position >= 0) {
        stream.SetPosition(FApp1Position + 2);
        blockEnd = std::min<int64_t>(blockEnd, FApp1Position + 2 + ReadUShort(stream, kBigEndian));
    }
    const int64_t available = std::min<int64_t>(blockEnd - noteAt, kMostKept);
    if (available <= bytes.Size()) return;
    // What the note's directories reach, walked where the note lies in the file; only the bytes
    // past its stated size are read then.
    bytes.SetPosition(14);
    const uint32_t first = ReadULong(bytes, order);
    const int64_t reach =
        10 +
        int64_t{DirectoryReach(stream, noteAt + 10, static_cast<uint64_t>(available - 10), first, order, 1)};
    if (reach <= bytes.Size() || reach > available) return;
    FEntrys.ChargeRead(static_cast<uint64_t>(reach - bytes.Size()));
    stream.SetPosition(noteAt + bytes.Size());
    bytes.SetPosition(bytes.Size());
    bytes.CopyFrom(stream, reach - bytes.Size());
    bytes.SetPosition(0);
}

// ---- directory pointers ----

uint32_t TExifInfo::ExifIFDPointer() const {
    return PointerOf(FEntrys, tags::ExifIFDPointer);
}
uint32_t TExifInfo::GPSInfoIFDPointer() const {
    return PointerOf(FEntrys, tags::GPSInfoIFDPointer);
}
uint32_t TExifInfo::InteroperabilityIFDPointer() const {
    return PointerOf(FEntrys, tags::InteroperabilityIFDPointer);
}
uint32_t TExifInfo::ThmExifIFDPointer() const {
    return PointerOf(FThmEntrys, tags::ThmExifIFDPointer);
}
uint32_t TExifInfo::ThmInteroperabilityIFDPointer() const {
    return PointerOf(FThmEntrys, tags::ThmInteroperabilityIFDPointer);
}

}  // namespace tarvelo
