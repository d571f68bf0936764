// Directory entries and entry collections: the in-memory model of an EXIF block's image file
// directories (TIFF 6.0 IFDs).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ExifTags.h"
#include "ExifTypes.h"
#include "rtl/Stream.h"
#include "rtl/Text.h"

namespace tarvelo {

class TEntryItems;

// Memory a read may still take, in bytes.
struct TReadBudget {
    int64_t left = 0;
    // Takes the bytes from what is left; EReadError when they are more.
    void Charge(uint64_t bytes);
};

// One value held by an entry. Numbers (BYTE ... DOUBLE, one per value) keep their bytes in host
// order in the low bytes of a 64-bit word; a RATIONAL or SRATIONAL keeps its numerator in the low
// 32 bits and its denominator in the high 32 bits. An ASCII entry holds one block of bytes, an
// UNDEFINED entry one memory stream.
using TEntryValue = std::variant<uint64_t, AnsiString, std::unique_ptr<TMemoryStream>>;

class TEntryItem {
  public:
    explicit TEntryItem(TEntryItems* collection);
    ~TEntryItem();
    TEntryItem(const TEntryItem&) = delete;
    TEntryItem& operator=(const TEntryItem&) = delete;

    uint16_t Tag() const { return FTag; }
    void SetTag(uint16_t tag) { FTag = tag; }
    TExifIFD IFDNumber() const { return FIFD; }
    void SetIFD(TExifIFD ifd) { FIFD = ifd; }
    uint8_t Format() const { return FFormat; }
    // Number of values held.
    int32_t DataCount() const { return static_cast<int32_t>(FDatas.size()); }
    // The count as stored in the file (or as refreshed by EntrySize).
    uint32_t ExifDataCount() const { return FExifDataCount; }
    // Value offset read from the file, relative to the TIFF header; 0 when the value was inline.
    uint32_t Offset() const { return FOffset; }

    // The Index-th held value; EListIndexError for an index outside the list.
    const TEntryValue& Data(int32_t index) const;

    // Reads the 12-byte entry at the stream's position and its values; leaves the stream on the
    // next entry. Values out of line are read at the collection's FCardinalPoint + offset.
    void LoadFromStream(TStream& stream);
    // Reads ExifDataCount() values of the entry's type at the stream's position.
    void ReadData(TStream& stream);

    // The Index-th value when the entry has exactly that type and the index is in range, else 0.
    uint8_t GetUByteData(int32_t index) const;
    uint16_t GetUShortData(int32_t index) const;
    uint32_t GetULongData(int32_t index) const;
    // The text of an ASCII entry (bytes before the first zero byte, from CP_ACP); else empty.
    String GetStringData() const;

    // 12 plus the bytes of out-of-line data, rounded up to even. Refreshes ExifDataCount() from
    // the held values.
    // Computed in 32 bits: a caller that lays out an APP1 segment checks the 16-bit limit.
    uint32_t EntrySize();

    void DeleteData(int32_t index);
    void Clear();
    // Becomes a deep copy of the source (every field and value).
    void Assign(const TEntryItem& source);
    // Appends a copy of each of the source's values.
    void CopyData(const TEntryItem& source);
    // Clears the values; the type becomes ASCII holding the text in CP_ACP with a zero byte.
    void SetStringData(const String& text);
    // Makes the entry a LONG (Index + 1 zero values when it was not one) and sets value Index.
    void SetULongData(int32_t index, uint32_t value);
    // Appends a value and sets the type.
    void AddData(TEntryValue value, uint8_t format);

    // Writes the entry's 12 bytes (count refreshed, inline value or data offset); gives the bytes
    // of its out-of-line data.
    uint32_t WriteEntry(TStream& stream);
    // Writes the values in the byte order; gives the bytes written.
    uint32_t WriteData(TStream& stream, uint16_t byteOrder);

    TEntryItems* Collection() const { return FCollection; }
    // The byte order of the collection the entry belongs to (little-endian without one).
    uint16_t ByteOrder() const;

    // Layout of the last write (see the serializer): where the data and the 12 bytes went,
    // relative to the TIFF header. The data offset is 0 for a value held in the entry.
    uint32_t DataOffset() const { return FDataOffset; }
    void SetDataOffset(uint32_t offset) { FDataOffset = offset; }
    uint32_t Position() const { return FPosition; }
    void SetPosition(uint32_t position) { FPosition = position; }

  private:
    // Total bytes of the values as written in the file.
    uint64_t ValueBytes() const;

    TEntryItems* FCollection;
    std::vector<TEntryValue> FDatas;
    uint32_t FExifDataCount = 0;
    uint8_t FFormat = ftNone;
    TExifIFD FIFD = eiTIFF;
    uint32_t FOffset = 0;
    uint16_t FTag = 0;
    uint32_t FDataOffset = 0;
    uint32_t FPosition = 0;
};

class TEntryItems {
  public:
    TEntryItems() = default;
    TEntryItems(const TEntryItems&) = delete;
    TEntryItems& operator=(const TEntryItems&) = delete;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TEntryItem& Add();
    TEntryItem& AddTag(uint16_t tag);
    // EListIndexError for an index outside the collection.
    TEntryItem& Items(int32_t index) const;
    TEntryItem& operator[](int32_t index) const { return Items(index); }
    // Copies the entry into the existing one at index.
    void SetItems(int32_t index, const TEntryItem& item) { Items(index).Assign(item); }
    void Delete(int32_t index);
    void Clear();

    int32_t IFDEntryCount(TExifIFD ifd) const;
    // Index of the first entry with that tag and kind; -1 when there is none.
    int32_t IndexOfTag(uint16_t tag, TExifIFD ifd) const;
    // The first entry with that tag and kind, or none.
    TEntryItem* Find(uint16_t tag, TExifIFD ifd) const;
    // The same for the tag and directory of a property's row.
    TEntryItem* Find(const TTagRow& row) const { return Find(row.tag, row.ifd); }
    bool Has(const TTagRow& row) const { return IndexOfTag(row.tag, row.ifd) >= 0; }
    // The row's entry, made (empty, with the row's tag and directory) when there is none.
    TEntryItem& FindOrAdd(const TTagRow& row);
    // Removes every entry of the row's tag and directory.
    void Remove(const TTagRow& row);
    // 0 for a kind without entries, else 6 plus the EntrySize of each of its entries.
    uint32_t IFDSize(TExifIFD ifd) const;
    // Sum of IFDSize over the four kinds.
    uint32_t DataSize() const;
    // Whether the kind's directory is written: it has entries, or it is a sub-directory whose
    // pointer entry exists (then an empty directory is written, so the pointer never names
    // another directory).
    bool HasDirectory(TExifIFD ifd) const;
    // Lays out and writes every directory of the collection at the stream's position; the caller
    // has set the cardinal point to the stream position of the TIFF header. Sets the pointer
    // entries of the sub-directories and the thumbnail's JPEG offset (to the offset just after
    // the last directory's data).
    // With linkNext, IFD0's link is that same offset.
    // With keepMakerNote, a maker note read from a file keeps its offset when it can (see Layout).
    void SaveToStream(TStream& stream, bool linkNext, bool keepMakerNote = false);
    // The bytes SaveToStream writes when the first directory starts at `start` (relative to the
    // TIFF header).
    uint32_t LayoutSize(uint32_t start, bool keepMakerNote = false);
    void SetStringTag(uint16_t tag, TExifIFD ifd, const String& text);
    // Copies FCardinalPoint and a deep copy of every entry.
    void Assign(const TEntryItems& source);

    // Stream position of the TIFF header: the base of every offset.
    int64_t CardinalPoint() const { return FCardinalPoint; }
    void SetCardinalPoint(int64_t position) { FCardinalPoint = position; }
    // The byte order of the values, as the TIFF header's mark ("II" little-endian, anything else
    // big-endian). A collection of its own is little-endian; an engine's takes the block's.
    uint16_t ByteOrder() const { return FByteOrder; }
    void SetByteOrder(uint16_t order) { FByteOrder = order; }

    // The bound on the memory one read may take, shared with the other collection of the same
    // read (none: no bound). Entries and values are charged with what they take in memory;
    // exceeding it fails like a read past the end.
    void SetReadBudget(TReadBudget* budget) { FReadBudget = budget; }
    void ChargeRead(uint64_t bytes);

  private:
    struct TLayout {
        uint32_t offset[4] = {};
        uint32_t end = 0;  // after everything, the kept maker note included
        TEntryItem* note = nullptr;
        std::vector<TEntryItem*> entries[4];  // each directory's entries in written order
    };
    // Assigns every entry's FPosition and FDataOffset for directories starting at `start`.
    TLayout Layout(uint32_t start, bool keepMakerNote);

    std::vector<std::unique_ptr<TEntryItem>> FItems;
    int64_t FCardinalPoint = 0;
    uint16_t FByteOrder = kLittleEndian;
    TReadBudget* FReadBudget = nullptr;
};

// An entry's i-th number, signed or not by its type, a rational to exiftool's 10 significant
// digits (0 for a value that is no number).
double EntryNumber(const TEntryItem& e, int32_t i);
// The bytes an entry holds: an ASCII or UNDEFINED block, or each value's low byte.
std::string EntryBytes(const TEntryItem& e);

// A RATIONAL/SRATIONAL value's two numbers.
inline int32_t RationalNamerator(uint64_t raw) {
    return static_cast<int32_t>(static_cast<uint32_t>(raw));
}
inline int32_t RationalDenominator(uint64_t raw) {
    return static_cast<int32_t>(static_cast<uint32_t>(raw >> 32));
}
inline uint64_t MakeRational(int32_t namerator, int32_t denominator) {
    return static_cast<uint32_t>(namerator) |
           (static_cast<uint64_t>(static_cast<uint32_t>(denominator)) << 32);
}

}  // namespace tarvelo
