// Writing a file's own EXIF block back into a copy of it, and checking the copy: it reads back
// through the engine with the same entries, every byte after the old APP1 segment is unchanged,
// exiftool's validator reports nothing new, and exiv2 reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvelo {
class TExifInfo;
class TEntryItems;
}  // namespace tarvelo

namespace tarvelo::test {

// The number of APP1 segments carrying an EXIF block, walking the segments up to the scan.
size_t ExifSegments(const std::vector<uint8_t>& jpeg);

struct RoundTripReport {
    bool readable = false;              // the source read without error (else nothing was checked)
    std::vector<std::string> problems;  // empty: every check held
};

// A collection's entries as the round trip compares them, sorted (directories are written in tag
// order): kind, tag, type and values of each; the directory pointers and the thumbnail's offset
// and length, which writing moves, are left out.
std::vector<std::string> DescribeEntries(const TEntryItems& items);

// `change` (optional) runs on the engine between reading the source and writing the copy.
RoundTripReport CheckRoundTrip(const std::string& source, const std::string& copy, bool withThumbnail,
                               const std::function<void(TExifInfo&)>& change = {}, bool usePeers = true);

}  // namespace tarvelo::test
