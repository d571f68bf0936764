// Writing entry collections back as TIFF directories with their data.
#include <algorithm>
#include <bit>

#include "ByteOrder.h"
#include "EntryItem.h"
#include "ExifError.h"

namespace tarvelo {

uint32_t TEntryItem::WriteData(TStream& stream, uint16_t byteOrder) {
    uint32_t written = 0;
    auto putBytes = [&](const void* p, size_t n) {
        stream.WriteBuffer(p, static_cast<int64_t>(n));
        written += static_cast<uint32_t>(n);
    };
    for (const TEntryValue& value : FDatas) {
        if (const auto* text = std::get_if<AnsiString>(&value)) {
            putBytes(text->data(), text->size());
            continue;
        }
        if (const auto* block = std::get_if<std::unique_ptr<TMemoryStream>>(&value)) {
            (*block)->SetPosition(0);
            putBytes((*block)->Memory(), static_cast<size_t>((*block)->Size()));
            continue;
        }
        const uint64_t raw = std::get<uint64_t>(value);
        switch (FFormat) {
            case ftByte:
            case ftSByte: {
                const uint8_t b = static_cast<uint8_t>(raw);
                putBytes(&b, 1);
                break;
            }
            case ftShort:
            case ftSShort:
                WriteUShort(stream, static_cast<uint16_t>(raw), byteOrder);
                written += 2;
                break;
            case ftLong:
            case ftSLong:
            case ftFloat:
                WriteULong(stream, static_cast<uint32_t>(raw), byteOrder);
                written += 4;
                break;
            case ftRational:
            case ftSRational:
                WriteULong(stream, static_cast<uint32_t>(raw), byteOrder);
                WriteULong(stream, static_cast<uint32_t>(raw >> 32), byteOrder);
                written += 8;
                break;
            case ftDouble: {
                uint8_t b[8];
                for (int i = 0; i < 8; ++i)
                    b[i] = static_cast<uint8_t>(raw >> (byteOrder == kLittleEndian ? 8 * i : 56 - 8 * i));
                putBytes(b, 8);
                break;
            }
            default:
                break;  // no values of an unknown type are ever held
        }
    }
    return written;
}

uint32_t TEntryItem::WriteEntry(TStream& stream) {
    const uint16_t order = ByteOrder();
    WriteUShort(stream, FTag, order);
    WriteUShort(stream, FFormat, order);
    const uint32_t size = EntrySize();
    WriteULong(stream, FExifDataCount, order);
    if (size > 12) {
        WriteULong(stream, FDataOffset, order);
        return size - 12;
    }
    const uint32_t n = WriteData(stream, order);
    // The value field holds exactly what was reserved; anything else would shift every entry
    // after it (a value held in a form its type does not describe).
    if (n != ValueBytes()) throw EExifError(ExifErrorMessage(EXIF_ERR_INVALID_STREAM));
    static const uint8_t kZeros[4] = {};
    stream.WriteBuffer(kZeros, 4 - n);
    return 0;
}

namespace {

// The entries that receive offsets when a collection is written: the thumbnail's JPEG offset (in
// IFD1) and the pointers at the three sub-directories.
constexpr const TTagRow* kPointerRows[] = {&tags::ThmJPEGInterchangeFormat, SubDirectoryPointer(eiExif),
                                           SubDirectoryPointer(eiGPS),
                                           SubDirectoryPointer(eiInteroperability)};

// Pointer entries receive one LONG each; one of another type or size is made a single LONG first,
// so that the layout reserves exactly what is written.
void NormalisePointers(TEntryItems& items) {
    for (const TTagRow* row : kPointerRows)
        if (TEntryItem* item = items.Find(row->tag, row->ifd);
            item && (item->Format() != ftLong || item->DataCount() != 1)) {
            item->Clear();
            item->AddData(uint64_t{0}, ftLong);
        }
}

constexpr TExifIFD kKinds[] = {eiTIFF, eiExif, eiGPS, eiInteroperability};

}  // namespace

TEntryItems::TLayout TEntryItems::Layout(uint32_t start, bool keepMakerNote) {
    NormalisePointers(*this);
    TLayout layout;
    // A maker note keeps the offset it was read at: many cameras' maker notes hold offsets
    // relative to the TIFF header, which moving the note would break. Directories and data are
    // laid out around it; it is given up when the first directory would overlap it.
    TEntryItem* note = keepMakerNote ? Find(tags::MakerNote.tag, tags::MakerNote.ifd) : nullptr;
    uint64_t noteStart = 0, noteEnd = 0;
    if (note && note->Offset() != 0 && note->EntrySize() > 12) {
        noteStart = note->Offset();
        noteEnd = noteStart + (note->EntrySize() - 12);
        const uint64_t firstDirectory = 2 + 12ull * IFDEntryCount(eiTIFF) + 4;
        if (noteStart < start + firstDirectory) note = nullptr;
    } else {
        note = nullptr;
    }
    uint64_t p = start;
    uint64_t end = start;
    // The offset of a block of `size` bytes: the next free one that does not overlap the note.
    auto place = [&](uint64_t size) {
        if (note && p < noteEnd && p + size > noteStart) p = noteEnd + (noteEnd & 1);
        const uint64_t at = p;
        p += size;
        end = std::max(end, p);
        return at;
    };
    for (TExifIFD k : kKinds) {
        auto& entries = layout.entries[k];
        for (auto& item : FItems)
            if (item->IFDNumber() == k) entries.push_back(item.get());
        if (!HasDirectory(k)) {
            layout.offset[k] = static_cast<uint32_t>(p);
            continue;
        }
        // TIFF wants every directory's entries in ascending tag order.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TEntryItem* a, const TEntryItem* b) { return a->Tag() < b->Tag(); });
        const uint64_t directory = place(2 + 12ull * entries.size() + 4);
        layout.offset[k] = static_cast<uint32_t>(directory);
        uint64_t e = directory + 2;
        for (TEntryItem* item : entries) {
            item->SetPosition(static_cast<uint32_t>(e));
            e += 12;
            const uint32_t x = item->EntrySize() - 12;
            item->SetDataOffset(item == note ? static_cast<uint32_t>(noteStart)
                                : x > 0      ? static_cast<uint32_t>(place(x))
                                             : 0);
        }
    }
    if (note) end = std::max(end, noteEnd);
    layout.note = note;
    layout.end = static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX));
    return layout;
}

uint32_t TEntryItems::LayoutSize(uint32_t start, bool keepMakerNote) {
    return Layout(start, keepMakerNote).end - start;
}

void TEntryItems::SaveToStream(TStream& stream, bool linkNext, bool keepMakerNote) {
    const uint16_t order = FByteOrder;
    const uint32_t start = static_cast<uint32_t>(stream.Position() - FCardinalPoint);
    const TLayout layout = Layout(start, keepMakerNote);

    // Fix-up pass: only entries that exist.
    const uint32_t values[] = {layout.end, layout.offset[eiExif], layout.offset[eiGPS],
                               layout.offset[eiInteroperability]};
    for (size_t i = 0; i < std::size(kPointerRows); ++i)
        if (TEntryItem* item = Find(kPointerRows[i]->tag, kPointerRows[i]->ifd))
            item->SetULongData(0, values[i]);

    // Blocks are written in offset order; what lies between them is zero bytes, or the maker note
    // where it was kept.
    uint64_t at = start;
    auto writeData = [&](TEntryItem* item) {
        const uint32_t reserved = item->EntrySize() - 12;
        const uint32_t n = item->WriteData(stream, order);
        // Exactly the bytes the layout reserved, or every offset after them would be wrong.
        if (n + (n & 1) != reserved) throw EExifError(ExifErrorMessage(EXIF_ERR_INVALID_STREAM));
        if (n & 1) stream.WriteBuffer("", 1);  // the pad byte EntrySize reserved
        at += n + (n & 1);
    };
    auto advanceTo = [&](uint64_t offset) {
        while (at < offset) {
            if (layout.note && at == layout.note->DataOffset()) {
                writeData(layout.note);
                continue;
            }
            uint64_t stop = offset;
            if (layout.note && at < layout.note->DataOffset())
                stop = std::min<uint64_t>(stop, layout.note->DataOffset());
            const std::vector<uint8_t> zeros(static_cast<size_t>(stop - at), 0);
            stream.WriteBuffer(zeros.data(), static_cast<int64_t>(zeros.size()));
            at = stop;
        }
    };
    for (TExifIFD k : kKinds) {
        if (!HasDirectory(k)) continue;
        const auto& entries = layout.entries[k];
        advanceTo(layout.offset[k]);
        WriteUShort(stream, static_cast<uint16_t>(entries.size()), order);
        for (TEntryItem* item : entries) item->WriteEntry(stream);
        WriteULong(stream, linkNext && k == eiTIFF ? layout.end : 0, order);
        at += 2 + 12ull * entries.size() + 4;
        for (TEntryItem* item : entries) {
            if (item->DataOffset() == 0 || item == layout.note) continue;
            advanceTo(item->DataOffset());
            writeData(item);
        }
    }
    advanceTo(layout.end);
}

}  // namespace tarvelo
