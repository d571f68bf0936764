// IPTC IIM, the binary form of captions that agencies and editors read: the Photoshop image
// resource block of a JPEG's APP13 segments ("Photoshop 3.0", resource 0x0404), its records of
// datasets (0x1C, record, dataset, length, bytes) read into exiftool's names with their values
// as text. Its character set: UTF-8 when record 1's CodedCharacterSet (1:90) says so (ESC % G);
// else UTF-8 when every text is valid UTF-8, Shift-JIS when every text is valid Shift-JIS and a
// third or more of the bytes of its texts beyond ASCII are not ASCII (a Japanese text, which
// Windows' tools wrote without saying so), else Windows-1252 (Latin-1), as exiftool reads it.
// Every read is bounded; damaged data gives what came before the damage. No toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelo {

class TStream;

struct TIptcValue {
    int record = 0;
    int dataset = 0;
    std::string name;   // exiftool's ("Caption-Abstract", "By-line", "Keywords"; "Tag2_NNN" unknown)
    std::string value;  // UTF-8 text; a number as digits; a date "YYYY:MM:DD", a time "HH:MM:SS+hh:mm"
};

struct TIptcBlock {
    std::vector<TIptcValue> values;  // in the block's order; a list dataset once per element
    std::string charset;             // "UTF-8", "Shift_JIS", "Windows-1252" or "ASCII"
    bool Empty() const { return values.empty(); }
    // The values of one dataset (Keywords' every element), by its name.
    std::vector<std::string> All(const std::string& name) const;
};

// The IIM bytes of a JPEG's Photoshop resource block (its APP13 segments' 0x0404 resources, which
// a long block splits over several segments); empty when it has none.
// With `digest`, the block's IPTCDigest (resource 0x0425: the MD5 of the IIM as it was when XMP
// was last written beside it), empty when it has none.
std::vector<uint8_t> JpegIptcBytes(TStream& stream, std::vector<uint8_t>* digest = nullptr);
// The IIM bytes of a Photoshop resource block ("8BIM" resources) as a TIFF's 0x8649 entry or a
// JPEG's APP13 holds it.
std::vector<uint8_t> ResourceIptcBytes(const uint8_t* bytes, size_t size,
                                       std::vector<uint8_t>* digest = nullptr);
// The datasets of IIM bytes (a TIFF's 0x83BB entry holds them as they are).
TIptcBlock ReadIptc(const std::vector<uint8_t>& iim);

// A change of record 2: every dataset `dataset` (25: Keywords) replaced by `values`, UTF-8 texts,
// in their order (none, or only empty ones: the dataset removed).
struct TIptcChange {
    int dataset = 0;
    std::vector<std::string> values;
};
// The IIM with the changes made, written as the standard and exiftool write it: record 1's
// versions and its character set (1:90, UTF-8), record 2's version, the datasets in the order of
// their numbers, every other dataset as it was; the texts of another character set converted to
// UTF-8 first; a text beyond its dataset's limit in bytes (64 for a keyword, 2000 for a caption)
// cut at a character's boundary. EWriteError when the IIM cannot be read whole (damage before its
// end): nothing past it would survive.
std::vector<uint8_t> IptcWithChanges(const std::vector<uint8_t>& iim,
                                     const std::vector<TIptcChange>& changes);
// A Photoshop resource block with its IIM (0x0404) and IIM digest (0x0425) replaced, in the place
// of the first of them (else at its end), every other resource as it was. EWriteError when the
// block cannot be walked to its end.
std::vector<uint8_t> ResourcesWithIptc(const uint8_t* bytes, size_t size, const std::vector<uint8_t>& iim,
                                       const std::vector<uint8_t>& digest);

// Whether a dataset (by its name) is a list, repeated once per element (Keywords, By-line ...).
bool IsIptcList(const std::string& name);

// The most datasets read from a block.
constexpr int kMostIptcDatasets = 4096;

}  // namespace tarvelo
