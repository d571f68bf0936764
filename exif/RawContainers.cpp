#include "RawContainers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ByteOrder.h"
#include "ExifInfo.h"
#include "rtl/Exceptions.h"
#include "rtl/Stream.h"

namespace tarvelo {

namespace {

// Canon's box in a CR3's movie box: the metadata blocks.
constexpr uint8_t kCanonUuid[16] = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                    0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};

// Both positions are absolute in the stream and `end` is exclusive, so payload and end can go
// straight back into Boxes to walk the children.
struct TBox {
    char type[4];
    int64_t payload;  // the first byte after the header
    int64_t end;
};

// The boxes between `from` and `to`, at most kMostBoxes; a box that claims more than is there
// ends the walk.
std::vector<TBox> Boxes(TStream& stream, int64_t from, int64_t to) {
    std::vector<TBox> boxes;
    for (int64_t at = from; at + 8 <= to && static_cast<int>(boxes.size()) < kMostBoxes;) {
        stream.SetPosition(at);
        TBox box{};
        const uint64_t size32 = ReadULong(stream, kBigEndian);
        stream.ReadBuffer(box.type, 4);
        uint64_t size = size32;
        int64_t header = 8;
        if (size32 == 1) {
            if (at + 16 > to) break;
            size = (uint64_t{ReadULong(stream, kBigEndian)} << 32) | ReadULong(stream, kBigEndian);
            header = 16;
        } else if (size32 == 0) {
            size = static_cast<uint64_t>(to - at);  // to the end
        }
        // A size smaller than its own header would keep the walk from moving past that header.
        // Comparing with the bytes left, not adding to `at`, keeps a huge 64-bit size from
        // overflowing: with 40 bytes left, a size of 41 stops here and the boxes already found are
        // still returned.
        if (size < static_cast<uint64_t>(header) || size > static_cast<uint64_t>(to - at)) break;
        box.payload = at + header;
        box.end = at + static_cast<int64_t>(size);
        boxes.push_back(box);
        at = box.end;
    }
    return boxes;
}

// The type field has no terminating zero, so exactly four bytes are compared.
bool IsType(const TBox& box, const char* type) {
    return std::memcmp(box.type, type, 4) == 0;
}

// A CR3's IFD0 (CMT1), Exif (CMT2) and GPS (CMT4) blocks, and Canon's maker note (CMT3, a TIFF
// block of its own), which becomes the Exif directory's maker note as a JPEG holds it.
bool ReadCr3(TStream& stream, TExifInfo& info) {
    const int64_t start = stream.Position();
    const int64_t size = stream.Size();
    std::vector<TMemoryStream> blocks;
    std::vector<TExifInfo::TTiffPiece> pieces;
    blocks.reserve(3);
    std::vector<uint8_t> note;
    for (const TBox& moov : Boxes(stream, start, size)) {
        if (!IsType(moov, "moov")) continue;
        for (const TBox& uuid : Boxes(stream, moov.payload, moov.end)) {
            if (!IsType(uuid, "uuid") || uuid.end - uuid.payload < 16) continue;
            uint8_t id[16];
            stream.SetPosition(uuid.payload);
            stream.ReadBuffer(id, 16);
            if (std::memcmp(id, kCanonUuid, 16) != 0) continue;
            for (const TBox& block : Boxes(stream, uuid.payload + 16, uuid.end)) {
                TExifIFD ifd = eiTIFF;
                if (IsType(block, "CMT1")) {
                    ifd = eiTIFF;
                } else if (IsType(block, "CMT2")) {
                    ifd = eiExif;
                } else if (IsType(block, "CMT4")) {
                    ifd = eiGPS;
                } else if (!IsType(block, "CMT3")) {
                    continue;
                }
                const int64_t length = block.end - block.payload;
                if (length < 8 || length > kMostTiffPiece) continue;
                std::vector<uint8_t> bytes(static_cast<size_t>(length));
                stream.SetPosition(block.payload);
                stream.ReadBuffer(bytes.data(), length);
                if (IsType(block, "CMT3")) {
                    if (note.empty()) note = std::move(bytes);
                    continue;
                }
                if (blocks.size() == 3) continue;
                blocks.emplace_back(std::move(bytes));
                pieces.push_back({&blocks.back(), ifd});
            }
            break;
        }
        break;
    }
    if (pieces.empty()) return false;
    info.ReadTiffPieces(pieces);
    if (!note.empty() && !info.Entrys().Find(0x927c, eiExif)) {
        TEntryItem& entry = info.Entrys().AddTag(0x927c);
        entry.SetIFD(eiExif);
        entry.AddData(std::make_unique<TMemoryStream>(std::move(note)), ftUndefined);
    }
    return true;
}

// An RW2's embedded JPEG (tag 0x002e of IFD0), which carries the camera's whole EXIF block;
// -1 when there is none.
int64_t Rw2JpegAt(TStream& stream, int64_t start) {
    stream.SetPosition(start + 4);
    const uint32_t ifd0 = ReadULong(stream, kLittleEndian);
    stream.SetPosition(start + ifd0);
    const uint16_t n = ReadUShort(stream, kLittleEndian);
    for (int i = 0; i < n && i < kMostRw2Entries; ++i) {
        // Checking a candidate moves the stream, so the position is worked out afresh for each
        // entry: with ifd0 at 24, entry 2 starts at 24 + 2 + 24 = 50.
        stream.SetPosition(start + ifd0 + 2 + 12 * int64_t{i});
        const uint16_t tag = ReadUShort(stream, kLittleEndian);
        stream.Seek(2, TSeekOrigin::soCurrent);
        const uint32_t count = ReadULong(stream, kLittleEndian);
        const uint32_t offset = ReadULong(stream, kLittleEndian);
        // The sum is taken in 64 bits, since two large 32-bit values would wrap and pass the test.
        if (tag != 0x002e || count < 4 || int64_t{offset} + count > stream.Size() - start) continue;
        uint8_t soi[2] = {};
        stream.SetPosition(start + offset);
        if (stream.Read(soi, 2) == 2 && soi[0] == 0xFF && soi[1] == 0xD8) return start + offset;
    }
    return -1;
}

// A RAF's JPEG: its offset and length, big-endian, after the header's names.
int64_t RafJpegAt(TStream& stream, int64_t start) {
    stream.SetPosition(start + 84);
    const uint32_t offset = ReadULong(stream, kBigEndian);
    const uint32_t length = ReadULong(stream, kBigEndian);
    // The two fields fill bytes 84 to 91, so an offset below 92 would point back into the header.
    if (offset < 92 || length < 4 || int64_t{offset} + length > stream.Size() - start) return -1;
    return start + offset;
}

// An MRW's TIFF block: the "\0TTW" one among the blocks before the picture data.
int64_t MrwTiffAt(TStream& stream, int64_t start) {
    stream.SetPosition(start + 4);
    const int64_t end = std::min<int64_t>(stream.Size(), start + 8 + int64_t{ReadULong(stream, kBigEndian)});
    for (int64_t at = start + 8, n = 0; at + 8 <= end && n < kMostBoxes; ++n) {
        char name[4];
        stream.SetPosition(at);
        stream.ReadBuffer(name, 4);
        const int64_t length = ReadULong(stream, kBigEndian);
        // Eight bytes of name and length come before the content, and the second 8 asks for room
        // for a TIFF header.
        if (std::memcmp(name, "\0TTW", 4) == 0) return at + 8 + 8 <= end ? at + 8 : -1;
        // A block at 8 with length 20 puts the next at 36; even a zero length moves on by 8.
        at += 8 + length;
    }
    return -1;
}

bool ReadJpegAt(TStream& stream, TExifInfo& info, int64_t at) {
    if (at < 0) return false;
    stream.SetPosition(at);
    if (!info.IsExif(stream)) return false;
    info.ReadExifData(stream);
    return true;
}

}  // namespace

// A signature reaching past `n` counts as no match, so a short buffer is allowed. Lengths are
// given explicitly because some signatures contain zero bytes. "II*\0" also opens plain TIFF
// files, hence the second test at byte 8.
TRawContainer RawContainerOf(const uint8_t* b, size_t n) {
    auto is = [&](size_t at, const char* text, size_t length) {
        return n >= at + length && std::memcmp(b + at, text, length) == 0;
    };
    if (is(0, "II*\0", 4) && is(8, "CR", 2)) return TRawContainer::Cr2;
    if (is(0, "IIRO", 4) || is(0, "IIRS", 4) || is(0, "MMOR", 4)) return TRawContainer::Orf;
    if (is(0, "IIU\0", 4)) return TRawContainer::Rw2;
    if (is(0, "FUJIFILMCCD-RAW ", 16)) return TRawContainer::Raf;
    if (is(4, "ftypcrx ", 8)) return TRawContainer::Cr3;
    if (is(0, "II", 2) && is(6, "HEAPCCDR", 8)) return TRawContainer::Crw;
    if (is(0, "\0MRM", 4)) return TRawContainer::Mrw;
    return TRawContainer::None;
}

bool ReadRawExif(TStream& stream, TExifInfo& info, TRawContainer kind) {
    const int64_t start = stream.Position();
    switch (kind) {
        case TRawContainer::Cr2:
            info.ReadTiffData(stream);
            return true;
        case TRawContainer::Orf: {
            uint8_t header[4];
            stream.ReadBuffer(header, 4);
            stream.SetPosition(start);
            // Bytes 2 and 3 are passed on as a number in the file's own byte order: "IIRO" and
            // "MMOR" both give 0x4F52, "IIRS" gives 0x5352.
            info.ReadTiffData(stream, header[0] == 'I' ? uint16_t(header[2] | header[3] << 8)
                                                       : uint16_t(header[2] << 8 | header[3]));
            return true;
        }
        case TRawContainer::Rw2:
            // The JPEG's block is the camera's whole EXIF; without one, IFD0 of the RW2 itself.
            try {
                if (ReadJpegAt(stream, info, Rw2JpegAt(stream, start))) return true;
            } catch (const std::exception&) {
                // No directory to find the JPEG in: the TIFF read says what is wrong.
            }
            stream.SetPosition(start);
            // 0x55 is the "U" of "IIU\0", bytes 2 and 3 read as little-endian.
            info.ReadTiffData(stream, 0x55);
            return true;
        case TRawContainer::Raf:
            return ReadJpegAt(stream, info, RafJpegAt(stream, start));
        case TRawContainer::Cr3:
            return ReadCr3(stream, info);
        case TRawContainer::Mrw: {
            const int64_t at = MrwTiffAt(stream, start);
            if (at < 0) return false;
            stream.SetPosition(at);
            info.ReadTiffData(stream);
            return true;
        }
        // Crw is recognised by RawContainerOf, but here it gives false just as None does, with
        // `info` untouched.
        case TRawContainer::Crw:
        case TRawContainer::None:
            break;
    }
    return false;
}

}  // namespace tarvelo
