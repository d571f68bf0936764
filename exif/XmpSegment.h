// A JPEG's XMP packet where it lives: the APP1 segment named "http://ns.adobe.com/xap/1.0/" and a
// zero byte. Found by walking the segments up to the scan; written by rebuilding the file with the
// packet as its one XMP segment and every other segment and the scan byte for byte as they were.
// Also the Photoshop block of APP13 segments that holds IPTC IIM, found and replaced the same way.
// Also Windows' own rating in the EXIF block (IFD0's Rating 0x4746 and RatingPercent 0x4749),
// read and kept in step in place. No toolkit; the packet's content is not read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

struct TJpegXmp {
    bool walked = false;  // the segments up to the scan could be walked
    int count = 0;        // XMP segments found (more than one: the file is not written)
    size_t at = 0;        // the first one: its marker's offset and its whole length
    size_t length = 0;
    std::string packet;  // its payload after the name
};
TJpegXmp FindJpegXmp(const std::vector<uint8_t>& jpeg);

// The largest packet one segment holds.
constexpr size_t kMostSegmentPacket = 65535 - 2 - 29;

// The JPEG with `packet` as its one XMP segment (none: without one): in the place of the one it
// had, else after the APP0 and EXIF segments at its start. EWriteError, and nothing made, when
// the segments cannot be walked, there is more than one XMP segment, or the packet does not fit
// one segment (it is refused, not cut).
std::vector<uint8_t> WithXmpPacket(const std::vector<uint8_t>& jpeg,
                                   const std::optional<std::string>& packet);

// A JPEG's Photoshop resource block (its APP13 segments named "Photoshop 3.0", joined: a long
// block is split over several), where the IPTC IIM lives.
struct TJpegPhotoshop {
    bool walked = false;  // the segments up to the scan could be walked
    int count = 0;        // its segments
    std::vector<uint8_t> block;
};
TJpegPhotoshop FindJpegPhotoshop(const std::vector<uint8_t>& jpeg);
// The JPEG with `block` as its Photoshop resource block (none: without one), in the place of the
// segments it had, else after the APP0 and EXIF and XMP segments at its start; split over as many
// segments as it needs. EWriteError, and nothing made, when the segments cannot be walked.
std::vector<uint8_t> WithPhotoshopBlock(const std::vector<uint8_t>& jpeg,
                                        const std::optional<std::vector<uint8_t>>& block);

// Windows' rating in the EXIF block: Rating in stars, else RatingPercent in Windows' steps; none
// when the block has neither.
std::optional<int> ExifStars(const std::vector<uint8_t>& jpeg);
// Sets both where the block has them, in place (their values are inline SHORTs: nothing moves);
// false when it has neither. A reject (-1) is 0 for Windows.
bool SetExifStarsInPlace(std::vector<uint8_t>& jpeg, int stars);

}  // namespace tarvelo
