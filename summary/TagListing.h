// Every entry of an EXIF block by its tag name, in the groups and with the names and values that
// exiftool gives the standard EXIF tags with -g1 -n (IFD0, ExifIFD, GPS, InteropIFD, IFD1;
// ModifyDate for 0x0132, ISO for 0x8827, ...), so that a script written for exiftool reads them
// unchanged. A tag without a known name is "Tag0xNNNN". The maker's note is listed by what the
// engine decodes of it (MakerNotes.h), under exiftool's groups and names. No toolkit.
#pragma once

#include <string>
#include <vector>

namespace tarvelo {

class TExifInfo;
class TEntryItem;

struct TTagValue {
    // "IFD0", "ExifIFD", "GPS", "InteropIFD" or "IFD1"; an XMP property's "XMP-xmp", "XMP-dc", ...
    std::string group;
    std::string name;
    // The value as exiftool -n gives it, in UTF-8: a number in its shortest exact form (a
    // rational as a decimal), several values separated by spaces, a text as written, a date as
    // "YYYY:MM:DD HH:MM:SS", a version as its text, binary data as a note of its size.
    std::string value;
};

// The entries of the engine's block in directory order: IFD0, ExifIFD, GPS, InteropIFD, then the
// thumbnail's IFD1.
std::vector<TTagValue> ListTags(const TExifInfo& info);

// What a file's tags are: its EXIF block's entries (ListTags) and its XMP properties where the
// window reads them (the sidecar's, else the file's own), or why it has none ("not a picture
// file"), and what was read only in part.
struct TTagRecord {
    std::vector<TTagValue> tags;
    std::string error;
    std::vector<std::string> warnings;
};
// Raises what opening or reading the file raises.
TTagRecord ReadFileTags(const std::string& fileName);

// The name of a tag in a group ("Tag0xNNNN" when it has none here).
std::string TagName(const char* group, unsigned tag);

// Whether a value is written as a JSON number (exiftool's rule: an integer or decimal of at most 16
// digits before the point, with no leading zero).
bool IsJsonNumber(const std::string& value);

// A JSON string literal of any bytes: valid UTF-8 kept, control characters escaped, bytes that are
// not UTF-8 as U+FFFD.
std::string JsonString(const std::string& bytes);

}  // namespace tarvelo
