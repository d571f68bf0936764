// The table of the engine's tag properties: one row per property, naming its tag, directory,
// collection, the pattern by which an entry (or its absence) becomes a value, the rule for a
// missing entry, the index check of indexed properties and how it is set. The rows themselves are
// the lines of ExifTags.def; the named accessors of TExifInfo are one-line calls into the pattern
// their row names.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ExifTypes.h"

namespace tarvelo {

enum class TPattern : uint8_t {
    Text,             // GetTagString: the ASCII text
    ThmText,          // element 0 taken as ASCII bytes, the type not tested (thumbnail texts)
    RefChar,          // the first character of the text (GPS references)
    Byte,             // GetTagByte at the index
    Short,            // GetTagShort at the index
    Long,             // GetTagLong at the index
    EitherWidth,      // SHORT or LONG as stored; any other type reports -5
    Rational,         // element 0 into the shared rational
    IndexedRational,  // element Index into the shared rational
    Block,            // the byte block of an UNDEFINED entry
    Count,            // the number of values of the entry
};

enum class TMissing : uint8_t { Quiet, Report };

enum class TIndexCheck : uint8_t {
    None,        // an index beyond the entry reads 0
    IndexFirst,  // 0..maxIndex, tested before the tag is looked up
    TagFirst,    // 0..maxIndex, tested after the tag is found
    EntryRange,  // 0..DataCount-1, tested after the tag is found
};

enum class TCollection : uint8_t { Main, Thumbnail };

// How a property is set (its setter in TExifInfo, and `tarvelo-exif --set NAME=VALUE`).
enum class TSetter : uint8_t {
    ReadOnly,
    Text,         // ASCII text; a character of code 256 or more is refused (-4)
    AnyText,      // ASCII text of any characters
    DateText,     // ASCII text cut or padded with blanks to the 19 characters of a date
    Number,       // a whole number, written as its decimal text (sub-second texts)
    FirstByte,    // a whole number, written as the first byte of an UNDEFINED block
    UserComment,  // the comment, kept in the character code it has
};

struct TTagRow {
    std::string_view name;
    uint16_t tag;
    TExifIFD ifd;
    TCollection collection;
    TPattern pattern;
    TMissing missing;
    int32_t fallback;  // the value of a missing entry, and after a suppressed index report
    TIndexCheck check;
    int32_t maxIndex;
    TSetter setter;
};

// One named row per line of ExifTags.def: tags::Make, tags::ThmMake, ...
namespace tags {
#define TAG(name, tag, ifd, collection, pattern, missing, fallback, check, maxIndex, setter) \
    inline constexpr TTagRow name{#name,                                                     \
                                  tag,                                                       \
                                  ifd,                                                       \
                                  TCollection::collection,                                   \
                                  TPattern::pattern,                                         \
                                  TMissing::missing,                                         \
                                  fallback,                                                  \
                                  TIndexCheck::check,                                        \
                                  maxIndex,                                                  \
                                  TSetter::setter};
#include "ExifTags.def"
}  // namespace tags

// The row of the entry that points at a sub-directory of the kind (its tag, and the directory
// the entry stands in); none for IFD0, which the TIFF header points at.
constexpr const TTagRow* SubDirectoryPointer(TExifIFD kind) {
    switch (kind) {
        case eiExif:
            return &tags::ExifIFDPointer;
        case eiGPS:
            return &tags::GPSInfoIFDPointer;
        case eiInteroperability:
            return &tags::InteroperabilityIFDPointer;
        default:
            return nullptr;
    }
}

// Every row in the order of the list, for look-ups by name and for tests and tools that go
// through them all.
std::span<const TTagRow* const> AllTagRows();
const TTagRow* FindTagRow(std::string_view name);

}  // namespace tarvelo
