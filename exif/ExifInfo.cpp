#include "ExifInfo.h"

#include <cstring>

#include "ByteOrder.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"

namespace tarvelo {

namespace {

constexpr uint16_t kSOI = 0xFFD8;
constexpr uint16_t kAPP1 = 0xFFE1;

bool IsStartOfFrame(uint16_t marker) {
    return (marker >= 0xFFC0 && marker <= 0xFFC3) || (marker >= 0xFFC5 && marker <= 0xFFC7) ||
           (marker >= 0xFFC9 && marker <= 0xFFCB) || (marker >= 0xFFCD && marker <= 0xFFCF);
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

}  // namespace

TExifInfo::TExifInfo() : FRationalValue(std::make_unique<TExifRational>(this)) { SetByteOrder(0); }

TExifInfo::~TExifInfo() { FDestroying = true; }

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
    try {
        if (ReadUShort(stream, kBigEndian) != kSOI) return -1;
        uint16_t marker = ReadUShort(stream, kBigEndian);
        if (marker >= 0xFFE0 && marker <= 0xFFEF) {
            // Segment walk: the first APP1 whose identifier is "Exif" and two zero bytes. Any
            // other APPn segment, an XMP packet in APP1 included, is stepped over.
            while (true) {
                if ((marker >> 8) != 0xFF) return -1;
                const int64_t markerEnd = stream.Position();
                const uint16_t length = ReadUShort(stream, kBigEndian);
                if (marker == kAPP1) {
                    char id[6];
                    stream.ReadBuffer(id, 6);
                    if (std::memcmp(id, "Exif\0\0", 6) == 0) return markerEnd - 2;
                    stream.SetPosition(markerEnd + 2);
                }
                stream.Seek(static_cast<int64_t>(length) - 2, TSeekOrigin::soCurrent);
                marker = ReadUShort(stream, kBigEndian);
            }
        }
        // Byte scan for streams that do not start with APPn segments.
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
    if (ReadUShort(stream, kBigEndian) == kSOI) {
        while (true) {
            const uint16_t marker = ReadUShort(stream, kBigEndian);
            const uint16_t length = ReadUShort(stream, kBigEndian);
            if (IsStartOfFrame(marker)) break;
            stream.Seek(static_cast<int64_t>(length) - 2, TSeekOrigin::soCurrent);
        }
        stream.Seek(1, TSeekOrigin::soCurrent);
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
    ReadJpegSize(stream);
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

bool TExifInfo::IsExif(TStream& stream) { return FindApp1(stream) > 0; }

bool TExifInfo::IsExif(const std::string& fileName) { return FindApp1InFile(fileName) > 0; }

uint32_t TExifInfo::ReadTiffHeader(TStream& stream) {
    uint8_t mark[2];
    stream.ReadBuffer(mark, 2);
    SetByteOrder(static_cast<uint16_t>(mark[0] | (mark[1] << 8)));
    stream.Seek(2, TSeekOrigin::soCurrent);
    return ReadULong(stream, ByteOrder());
}

uint32_t TExifInfo::ReadDirectory(TStream& stream, TEntryItems& items, TExifIFD ifd) {
    const uint16_t n = ReadUShort(stream, ByteOrder());
    for (uint32_t i = 0; i < n; ++i) {
        TEntryItem& item = items.Add();
        item.SetIFD(ifd);
        item.LoadFromStream(stream);
    }
    return ReadULong(stream, ByteOrder());
}

uint32_t TExifInfo::ReadIFD(TStream& stream, TExifIFD ifd) { return ReadDirectory(stream, FEntrys, ifd); }

void TExifInfo::ReadThmIFD(TStream& stream, TExifIFD ifd) { ReadDirectory(stream, FThmEntrys, ifd); }

bool TExifInfo::ReadExifBlock(TStream& stream) {
    try {
        stream.SetPosition(FApp1Position);
        stream.Seek(2, TSeekOrigin::soCurrent);
        SkipExifHeader(stream);
        const int64_t base = stream.Position();
        FEntrys.SetCardinalPoint(base);
        FThmEntrys.SetCardinalPoint(base);
        FOffsetCardinalPoint = base;
        // One read visits at most seven directories, and a pointer may name a directory already
        // read, so no honest block reads its bytes more than seven times over.
        const int64_t budget = 8 * std::max<int64_t>(stream.Size() - base, 0) + 65536;
        FEntrys.SetReadBudget(budget);
        FThmEntrys.SetReadBudget(budget);
        struct BudgetReset {
            TExifInfo& info;
            ~BudgetReset() {
                info.FEntrys.SetReadBudget(-1);
                info.FThmEntrys.SetReadBudget(-1);
            }
        } resetBudget{*this};

        const uint32_t ifd0 = ReadTiffHeader(stream);
        stream.SetPosition(base + ifd0);
        const uint32_t next = ReadIFD(stream, eiTIFF);

        for (TExifIFD kind : {eiExif, eiGPS, eiInteroperability}) {
            const uint32_t pointer = PointerOf(FEntrys, *SubDirectoryPointer(kind));
            if (pointer == 0) continue;
            stream.SetPosition(base + pointer);
            ReadIFD(stream, kind);
        }
        if (next != 0) {
            stream.SetPosition(base + next);
            ReadThmIFD(stream, eiTIFF);
            if (const uint32_t pointer = ThmExifIFDPointer()) {
                stream.SetPosition(base + pointer);
                ReadThmIFD(stream, eiExif);
            }
            if (const uint32_t pointer = ThmInteroperabilityIFDPointer()) {
                stream.SetPosition(base + pointer);
                ReadThmIFD(stream, eiInteroperability);
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    DoUpdate();
    return true;
}

// ---- directory pointers ----

uint32_t TExifInfo::ExifIFDPointer() const { return PointerOf(FEntrys, tags::ExifIFDPointer); }
uint32_t TExifInfo::GPSInfoIFDPointer() const { return PointerOf(FEntrys, tags::GPSInfoIFDPointer); }
uint32_t TExifInfo::InteroperabilityIFDPointer() const { return PointerOf(FEntrys, tags::InteroperabilityIFDPointer); }
uint32_t TExifInfo::ThmExifIFDPointer() const { return PointerOf(FThmEntrys, tags::ThmExifIFDPointer); }
uint32_t TExifInfo::ThmInteroperabilityIFDPointer() const {
    return PointerOf(FThmEntrys, tags::ThmInteroperabilityIFDPointer);
}

}  // namespace tarvelo
