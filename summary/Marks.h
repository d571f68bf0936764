// A picture's marks, as culling tools and editors keep them: its rating (-1 rejected, 1 to 5
// stars) and colour label, in XMP. Read from the sidecar beside the file where there is one
// (darktable's and digiKam's NAME.EXT.xmp, Lightroom's NAME.xmp), else from the file's own packet
// (a JPEG's XMP segment, a TIFF's tag 700), else from Windows' EXIF Rating; written to a JPEG's
// own packet (Windows' EXIF rating kept in step where the block has one) and for every other
// format to its sidecar, an existing sidecar updated with its other properties kept. Every write
// replaces its file whole, and what it replaced is kept so that it can be put back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rtl/Journal.h"
#include "summary/Captions.h"
#include "xmp/XmpPacket.h"

namespace tarvelo {

class TExifInfo;

struct TMarks {
    std::optional<int> rating;  // -1 rejected, 0 ... 5; none: never rated
    std::optional<std::string> label;
    bool operator==(const TMarks&) const = default;
};

// The sidecar that holds the file's marks: NAME.EXT.xmp, else NAME.xmp (either case of ".xmp"),
// when one is there; empty otherwise.
std::string ExistingSidecarOf(const std::string& fileName);

// The marks of a file, quietly: none for what cannot be read.
TMarks ReadMarks(const std::string& fileName);
// The same with the file's EXIF block read already (null: the file has none), so that a caller
// that reads the block for more than the marks parses it once.
TMarks ReadMarks(const std::string& fileName, TExifInfo* block);
// The packet the marks are read from (the sidecar's, else the file's own), quietly: none when
// there is none; `from` says which file holds it.
std::optional<TXmpPacket> ReadPacket(const std::string& fileName, std::string* from = nullptr);
// An XMP file of its own (a sidecar) parsed, quietly: none when it cannot be read or parsed.
std::optional<TXmpPacket> ParseFile(const std::string& fileName);

// What is to change: the rating, the label, or both (a value of none clears it); and the
// captions, which a JPEG gets in its XMP packet and its IPTC IIM alike (UTF-8, the IIM's digest
// updated), every other file in its sidecar. Their variables are filled from each file's own
// metadata when it is written.
struct TMarksEdit {
    bool setRating = false;
    std::optional<int> rating;
    bool setLabel = false;
    std::optional<std::string> label = std::nullopt;
    TCaptionsEdit captions;
    bool Marks() const { return setRating || setLabel; }
};

// What a write replaced: the file written (the JPEG, or the sidecar) and what it held before.
struct TMarksBefore {
    std::string target;
    bool jpeg = false;
    bool existed = true;                            // a sidecar: false when the write made it
    std::optional<std::string> packet;              // a JPEG: its packet before (none: it had none)
    std::vector<uint8_t> bytes;                     // a sidecar: its bytes before
    std::optional<int> exifStars;                   // a JPEG: Windows' rating before, where it has one
    bool photoshopWritten = false;                  // a JPEG: its Photoshop block was written (captions)
    std::optional<std::vector<uint8_t>> photoshop;  // and what it was before (none: it had none)
    TCaptionsEdit captionsBack;  // the captions' edit that puts back what was written (none: none)
    TMarks marks;                // the marks the written packet held before
};

// Writes the edit at once. EWriteError (or EFOpenError) with the reason, and nothing changed,
// when it cannot be written: a JPEG with other names (hard links), a packet too large for its
// segment, a folder that cannot be written in, a rating out of -1 ... 5.
// With `breakLinks` a JPEG with other names is written all the same (they keep the old content).
// Another program's write of the file meanwhile is read again and the edit applied to it.
TMarksBefore WriteMarks(const std::string& fileName, const TMarksEdit& edit, bool breakLinks = false);
// Puts back what a write replaced: a JPEG's packet (and Windows' rating), a sidecar's bytes, or
// no sidecar where the write made one.
void RestoreMarks(const TMarksBefore& before);

// An edit as the operations' records keep it, and back.
std::string MarksEditText(const TMarksEdit& edit);
TMarksEdit MarksEditFromText(const std::string& text);

// Puts right what a killed process left half done (its operation records, journal.h): moves and
// trashes taken back or finished, ratings and labels finished. Run at every start of the window and
// of the tool; what was put right.
TRecovered RecoverInterruptedWork();

}  // namespace tarvelo
