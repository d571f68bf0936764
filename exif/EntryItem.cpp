#include "EntryItem.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ByteOrder.h"
#include "rtl/Exceptions.h"

namespace tarvelo {

TEntryItem::TEntryItem(TEntryItems* collection) : FCollection(collection) {}

TEntryItem::~TEntryItem() = default;

uint16_t TEntryItem::ByteOrder() const {
    // An entry outside any collection has no header to follow and uses little-endian.
    return FCollection ? FCollection->ByteOrder() : kLittleEndian;
}

const TEntryValue& TEntryItem::Data(int32_t index) const {
    if (index < 0 || index >= DataCount()) throw EListIndexError(index);
    return FDatas[static_cast<size_t>(index)];
}

// Reads one 12-byte directory entry and leaves the stream right after it, wherever the values were
// stored, so that entries can be loaded one after another.
void TEntryItem::LoadFromStream(TStream& stream) {
    const uint16_t order = ByteOrder();
    FTag = ReadUShort(stream, order);
    FFormat = static_cast<uint8_t>(ReadUShort(stream, order) & 0xFF);
    FExifDataCount = ReadULong(stream, order);
    if (!IsKnownFormat(FFormat)) {
        // No values can be read of an unknown type; step over the value field to stay in step.
        FOffset = 0;
        stream.Seek(4, TSeekOrigin::soCurrent);
        return;
    }
    // Widened to 64 bits before multiplying, since a count near the 32-bit limit times a size of 8
    // would wrap to a small number and pass as inline data.
    const uint64_t n = static_cast<uint64_t>(FormatSize(FFormat)) * FExifDataCount;
    if (n > 4) {
        // Remembers where the value field starts. Three shorts take 6 bytes, so the field holds an
        // offset; after the values are read elsewhere, q + 4 is the next entry.
        const int64_t q = stream.Position();
        FOffset = ReadULong(stream, order);
        // Offsets count from CardinalPoint, not from the start of the stream: a base of 12 and an
        // offset of 100 lead to position 112.
        stream.Seek((FCollection ? FCollection->CardinalPoint() : 0) + FOffset, TSeekOrigin::soBeginning);
        ReadData(stream);
        stream.Seek(q + 4, TSeekOrigin::soBeginning);
    } else {
        FOffset = 0;
        ReadData(stream);
        // Skips the unused part of the 4-byte field: one short uses 2 bytes and leaves 2 to step
        // over.
        stream.Seek(static_cast<int64_t>(4 - n), TSeekOrigin::soCurrent);
    }
}

// Reads FExifDataCount values from the current position and appends them to FDatas. Values already
// held stay in front, and GetStringData looks only at the first one.
void TEntryItem::ReadData(TStream& stream) {
    const uint16_t order = ByteOrder();
    const uint64_t count = FExifDataCount;
    const uint64_t bytes = FormatSize(FFormat) * count;
    // Values whose bytes are not in the stream fail before anything is allocated for them.
    if (bytes > static_cast<uint64_t>(stream.Remaining())) throw EReadError();

    // A user comment stored as ASCII is kept as raw bytes like an undefined one. The test depends
    // on FIFD, which loading does not set, so the directory must be assigned beforehand.
    const bool userCommentAsAscii =
        FFormat == ftAscii && FTag == tags::UserComment.tag && FIFD == tags::UserComment.ifd;
    const bool asBlock = FFormat == ftUndefined || userCommentAsAscii;
    // What the values will take in memory: one variant per number, or one block of bytes.
    if (FCollection) {
        const uint64_t memory = asBlock              ? bytes + sizeof(TEntryValue) + sizeof(TMemoryStream)
                                : FFormat == ftAscii ? bytes + sizeof(TEntryValue)
                                                     : count * sizeof(TEntryValue);
        // Charged before allocating. One byte of numeric data grows to a whole variant in memory,
        // so the file size alone would not bound the memory used.
        FCollection->ChargeRead(memory);
    }
    if (asBlock) {
        // Records the type now held, so that EntrySize measures the memory stream even when the
        // file said ASCII.
        FFormat = ftUndefined;
        auto block = std::make_unique<TMemoryStream>();
        // A zero count still adds an empty block, whereas an ASCII entry with a zero count adds no
        // value.
        if (count > 0) block->CopyFrom(stream, static_cast<int64_t>(count));
        // Copying left the position at the end; rewind so that users of the block start at its
        // first byte.
        block->SetPosition(0);
        FDatas.emplace_back(std::move(block));
        return;
    }
    if (FFormat == ftAscii) {
        if (count == 0) return;
        AnsiString block(static_cast<size_t>(count), '\0');
        stream.ReadBuffer(block.data(), static_cast<int64_t>(count));
        FDatas.emplace_back(std::move(block));
        return;
    }
    FDatas.reserve(FDatas.size() + static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        // Every number is kept as raw bits in 64 unsigned bits, without sign extension: a signed
        // short of -1 is held as 65535, and the reader of the value must apply the type.
        uint64_t v = 0;
        switch (FFormat) {
            case ftByte:
            case ftSByte:
                v = stream.ReadByte();
                break;
            case ftShort:
            case ftSShort:
                v = ReadUShort(stream, order);
                break;
            case ftLong:
            case ftSLong:
            case ftFloat:
                v = ReadULong(stream, order);
                break;
            case ftRational:
            case ftSRational: {
                const uint32_t num = ReadULong(stream, order);
                const uint32_t den = ReadULong(stream, order);
                // The numerator goes in the low half and the denominator in the high half, so 1/50
                // is held as 0x0000003200000001.
                v = num | (static_cast<uint64_t>(den) << 32);
                break;
            }
            case ftDouble:
                v = std::bit_cast<uint64_t>(ReadDouble(stream, order));
                break;
            default:
                return;
        }
        FDatas.emplace_back(v);
    }
}

namespace {
// Returns 0 for an index out of range or a value that is not a number, so the typed getters never
// throw.
template <typename T>
T NumberAt(const std::vector<TEntryValue>& datas, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= datas.size()) return 0;
    const auto* v = std::get_if<uint64_t>(&datas[static_cast<size_t>(index)]);
    return v ? static_cast<T>(*v) : 0;
}
}  // namespace

uint8_t TEntryItem::GetUByteData(int32_t index) const {
    // The type must match exactly; a short or a long is reported as 0 here, not narrowed.
    return FFormat == ftByte ? NumberAt<uint8_t>(FDatas, index) : 0;
}

uint16_t TEntryItem::GetUShortData(int32_t index) const {
    return FFormat == ftShort ? NumberAt<uint16_t>(FDatas, index) : 0;
}

uint32_t TEntryItem::GetULongData(int32_t index) const {
    return FFormat == ftLong ? NumberAt<uint32_t>(FDatas, index) : 0;
}

String TEntryItem::GetStringData() const {
    if (FFormat != ftAscii || FDatas.empty()) return String();
    const auto* block = std::get_if<AnsiString>(&FDatas[0]);
    if (!block) return String();
    const size_t zero = block->find('\0');
    // Ends at the first zero byte. Without one, find gives npos and substr keeps the whole block.
    return ExifAsciiText(std::string_view(*block).substr(0, zero));
}

// Goes by the stored count, not by the values held, so EntrySize must refresh that count before
// calling it.
uint64_t TEntryItem::ValueBytes() const {
    switch (FFormat) {
        case ftByte:
        case ftSByte:
        case ftAscii:
        case ftUndefined:
            return FExifDataCount;
        case ftShort:
        case ftSShort:
            return 2ull * FExifDataCount;
        case ftLong:
        case ftSLong:
        case ftFloat:
            return 4ull * FExifDataCount;
        case ftRational:
        case ftSRational:
        case ftDouble:
            return 8ull * FExifDataCount;
        default:
            return 0;
    }
}

// Recomputes FExifDataCount from the values held, then returns the 12-byte entry plus any data
// stored outside it. Calling it changes the entry, not just measures it.
uint32_t TEntryItem::EntrySize() {
    switch (FFormat) {
        case ftAscii: {
            // The whole block as held: a text with its zero byte, or every byte read from a file
            // (fixed-length fields keep their length). Without a block: count 0.
            const auto* block = FDatas.empty() ? nullptr : std::get_if<AnsiString>(&FDatas[0]);
            FExifDataCount = block ? static_cast<uint32_t>(std::min<size_t>(block->size(), UINT32_MAX)) : 0;
            break;
        }
        case ftUndefined: {
            uint64_t size = 0;
            for (const auto& v : FDatas)
                if (const auto* s = std::get_if<std::unique_ptr<TMemoryStream>>(&v)) size += (*s)->Size();
            FExifDataCount = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
            break;
        }
        // Numeric types have one variant per value, so the count is the number of variants. An
        // unknown type has no readable values and counts 0.
        default:
            FExifDataCount = IsKnownFormat(FFormat) ? static_cast<uint32_t>(FDatas.size()) : 0;
            break;
    }
    // Out-of-line data takes an even number of bytes, so that every offset written is
    // word-aligned as TIFF requires; an odd run is followed by one zero byte.
    const uint64_t bytes = ValueBytes();
    // Up to 4 bytes fit inside the entry, giving 12. A 5-byte text needs 12 + 5 + 1 = 18, the last
    // being the padding byte.
    return static_cast<uint32_t>(std::min<uint64_t>(bytes <= 4 ? 12 : 12 + bytes + (bytes & 1), UINT32_MAX));
}

void TEntryItem::DeleteData(int32_t index) {
    if (index < 0 || index >= DataCount()) throw EListIndexError(index);
    // The stored count is left alone here; the next EntrySize brings it in line.
    FDatas.erase(FDatas.begin() + index);
}

void TEntryItem::Clear() {
    while (!FDatas.empty()) FDatas.pop_back();
}

// Appends copies of the source's values. Memory streams are held by unique_ptr, so each is
// duplicated, and later changes to one entry do not reach the other.
void TEntryItem::CopyData(const TEntryItem& source) {
    FDatas.reserve(FDatas.size() + source.FDatas.size());
    for (const auto& v : source.FDatas) {
        if (const auto* n = std::get_if<uint64_t>(&v)) {
            FDatas.emplace_back(*n);
        } else if (const auto* text = std::get_if<AnsiString>(&v)) {
            FDatas.emplace_back(*text);
        } else {
            const auto& s = std::get<std::unique_ptr<TMemoryStream>>(v);
            auto copy = std::make_unique<TMemoryStream>(s->Bytes());
            FDatas.emplace_back(std::move(copy));
        }
    }
}

void TEntryItem::Assign(const TEntryItem& source) {
    // Without this check, Clear would wipe the very values about to be copied.
    if (&source == this) return;
    Clear();
    FExifDataCount = source.FExifDataCount;
    FFormat = source.FFormat;
    FIFD = source.FIFD;
    FOffset = source.FOffset;
    FTag = source.FTag;
    FDataOffset = source.FDataOffset;
    FPosition = source.FPosition;
    // FCollection is not copied: the entry stays with its own collection and keeps using that
    // one's byte order.
    CopyData(source);
}

void TEntryItem::SetStringData(const String& text) {
    Clear();
    FFormat = ftAscii;
    AnsiString block = UnicodeToCodePage(text, CP_ACP);
    // The closing zero is part of the value and of the count, so "Abc" counts 4.
    block += '\0';
    FExifDataCount = static_cast<uint32_t>(block.size());
    FDatas.emplace_back(std::move(block));
}

// Setting a value on an entry of another type discards its old values and fills with zeros up to
// the index: index 2 gives three values. An entry that is already long is not extended, and an
// index past its end throws.
void TEntryItem::SetULongData(int32_t index, uint32_t value) {
    if (FFormat != ftLong) {
        Clear();
        FFormat = ftLong;
        for (int32_t i = 0; i <= index; ++i) FDatas.emplace_back(uint64_t{0});
    }
    if (index < 0 || index >= DataCount()) throw EListIndexError(index);
    FDatas[static_cast<size_t>(index)] = uint64_t{value};
    FExifDataCount = static_cast<uint32_t>(FDatas.size());
}

// Sets the type of the whole entry, not just of the added value, and leaves the count to
// EntrySize.
void TEntryItem::AddData(TEntryValue value, uint8_t format) {
    FDatas.push_back(std::move(value));
    FFormat = format;
}

// ---- TEntryItems ----

TEntryItem& TEntryItems::Add() {
    // Held by pointer so that references returned earlier stay valid when the vector grows; they
    // end when the item is deleted or the collection cleared.
    FItems.push_back(std::make_unique<TEntryItem>(this));
    return *FItems.back();
}

TEntryItem& TEntryItems::AddTag(uint16_t tag) {
    TEntryItem& item = Add();
    item.SetTag(tag);
    return item;
}

TEntryItem& TEntryItems::Items(int32_t index) const {
    if (index < 0 || index >= Count()) throw EListIndexError(index);
    return *FItems[static_cast<size_t>(index)];
}

void TEntryItems::Delete(int32_t index) {
    if (index < 0 || index >= Count()) throw EListIndexError(index);
    FItems.erase(FItems.begin() + index);
}

void TEntryItems::Clear() {
    FItems.clear();
}

int32_t TEntryItems::IFDEntryCount(TExifIFD ifd) const {
    int32_t n = 0;
    for (const auto& item : FItems) n += item->IFDNumber() == ifd;
    return n;
}

int32_t TEntryItems::IndexOfTag(uint16_t tag, TExifIFD ifd) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Tag() == tag && FItems[i]->IFDNumber() == ifd) return static_cast<int32_t>(i);
    return -1;
}

TEntryItem* TEntryItems::Find(uint16_t tag, TExifIFD ifd) const {
    const int32_t i = IndexOfTag(tag, ifd);
    return i < 0 ? nullptr : FItems[static_cast<size_t>(i)].get();
}

// A directory also exists when it has no entries but the tag pointing to it is present, so that
// the pointer still has something to refer to.
bool TEntryItems::HasDirectory(TExifIFD ifd) const {
    if (IFDEntryCount(ifd) > 0) return true;
    const TTagRow* pointer = SubDirectoryPointer(ifd);
    return pointer && IndexOfTag(pointer->tag, pointer->ifd) >= 0;
}

uint32_t TEntryItems::IFDSize(TExifIFD ifd) const {
    if (!HasDirectory(ifd)) return 0;
    // The fixed part of a TIFF directory: a 2-byte entry count and the 4-byte offset of the next
    // one. An empty directory therefore still takes 6 bytes.
    uint64_t size = 6;
    for (const auto& item : FItems)
        if (item->IFDNumber() == ifd) size += item->EntrySize();
    return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

uint32_t TEntryItems::DataSize() const {
    uint64_t size = 0;
    // Each IFDSize call runs EntrySize on its entries, so this also refreshes their counts,
    // despite being const.
    for (TExifIFD ifd : {eiTIFF, eiExif, eiGPS, eiInteroperability}) size += IFDSize(ifd);
    return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

TEntryItem& TEntryItems::FindOrAdd(const TTagRow& row) {
    if (TEntryItem* item = Find(row)) return *item;
    TEntryItem& item = AddTag(row.tag);
    item.SetIFD(row.ifd);
    return item;
}

void TEntryItems::Remove(const TTagRow& row) {
    // Searches again after each deletion because the indexes shift, and goes on until duplicates
    // of the tag are gone too.
    for (int32_t i; (i = IndexOfTag(row.tag, row.ifd)) >= 0;) Delete(i);
}

void TEntryItems::SetStringTag(uint16_t tag, TExifIFD ifd, const String& text) {
    TEntryItem* item = Find(tag, ifd);
    if (!item) {
        item = &AddTag(tag);
        item->SetIFD(ifd);
    }
    item->SetStringData(text);
}

void TEntryItems::Assign(const TEntryItems& source) {
    if (&source == this) return;
    FCardinalPoint = source.FCardinalPoint;
    FByteOrder = source.FByteOrder;
    Clear();
    FItems.reserve(source.FItems.size());
    // Add ties each new entry to this collection before the values are copied in. The read budget
    // is not taken over from the source.
    for (const auto& item : source.FItems) Add().Assign(*item);
}

void TEntryItems::ChargeRead(uint64_t bytes) {
    // Without a budget, reading is not limited here.
    if (FReadBudget) FReadBudget->Charge(bytes);
}

void TReadBudget::Charge(uint64_t bytes) {
    // Checked before subtracting, so a refused charge leaves the budget unchanged: with 100 left,
    // a charge of 101 throws and 100 remain.
    if (bytes > static_cast<uint64_t>(left)) throw EReadError();
    left -= static_cast<int64_t>(bytes);
}

double EntryNumber(const TEntryItem& e, int32_t i) {
    const auto* held = std::get_if<uint64_t>(&e.Data(i));
    if (!held) return 0;
    const uint64_t raw = *held;
    switch (e.Format()) {
        case ftSByte:
            return static_cast<int8_t>(raw);
        case ftSShort:
            return static_cast<int16_t>(raw);
        case ftSLong:
            return static_cast<int32_t>(raw);
        case ftFloat:
            return std::bit_cast<float>(static_cast<uint32_t>(raw));
        case ftDouble:
            return std::bit_cast<double>(raw);
        case ftRational:
        case ftSRational: {
            const bool sign = e.Format() == ftSRational;
            const double num =
                sign ? static_cast<double>(RationalNamerator(raw)) : static_cast<uint32_t>(raw);
            const double den =
                sign ? static_cast<double>(RationalDenominator(raw)) : static_cast<uint32_t>(raw >> 32);
            if (den == 0) return num == 0 ? std::nan("") : (num > 0 ? HUGE_VAL : -HUGE_VAL);
            // exiftool reads a rational to 10 significant digits.
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.10g", num / den);
            return std::strtod(buf, nullptr);
        }
        default:
            return static_cast<double>(raw);
    }
}

std::string EntryBytes(const TEntryItem& e) {
    std::string bytes;
    for (int32_t i = 0; i < e.DataCount(); ++i) {
        const TEntryValue& v = e.Data(i);
        if (const auto* text = std::get_if<AnsiString>(&v)) {
            bytes += *text;
        } else if (const auto* block = std::get_if<std::unique_ptr<TMemoryStream>>(&v)) {
            if (*block)
                bytes.append(reinterpret_cast<const char*>((*block)->Memory()),
                             static_cast<size_t>((*block)->Size()));
        } else {
            bytes += static_cast<char>(std::get<uint64_t>(v) & 0xFF);
        }
    }
    return bytes;
}

}  // namespace tarvelo
