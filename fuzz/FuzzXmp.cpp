// Fuzz target: arbitrary bytes as an XMP packet or sidecar (parsed by the XMP toolkit: its rating,
// label and properties read, set and serialised again; what would be written must parse back with
// the same marks), and as a JPEG whose XMP segment is found, replaced and removed (every other byte kept)
// and whose Windows rating is read and set in place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exif/XmpSegment.h"
#include "rtl/Exceptions.h"
#include "xmp/XmpPacket.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (std::optional<TXmpPacket> packet = TXmpPacket::Parse(text)) {
        (void)packet->Rating();
        (void)packet->Label();
        (void)packet->Properties();
        packet->SetRating(3);
        packet->SetLabel(std::string("Red"));
        // What would be written reads back with the marks set, or is not written at all.
        for (const bool wrapped : {true, false}) {
            const std::optional<std::string> xml = packet->SerializeFaithfully(wrapped, 64);
            if (!xml) continue;
            const std::optional<TXmpPacket> again = TXmpPacket::Parse(*xml);
            if (!again || again->Rating() != 3 || again->Label() != std::optional<std::string>("Red"))
                __builtin_trap();
        }
    }
    const std::vector<uint8_t> jpeg(data, data + size);
    const TJpegXmp found = FindJpegXmp(jpeg);
    if (found.count > 0 && found.at + found.length > jpeg.size()) __builtin_trap();
    try {
        const std::vector<uint8_t> with =
            WithXmpPacket(jpeg, std::string("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"));
        // Taking the packet out again gives the file back, less the segment it had.
        const std::vector<uint8_t> without = WithXmpPacket(with, std::nullopt);
        if (found.count == 0 && without != jpeg) __builtin_trap();
        if (FindJpegXmp(with).count != 1) __builtin_trap();
    } catch (const EWriteError&) {
        // Segments that cannot be walked, two packets: refused, nothing made.
    }
    std::vector<uint8_t> rated = jpeg;
    (void)ExifStars(rated);
    const bool had = SetExifStarsInPlace(rated, 4);
    if (rated.size() != jpeg.size() || (!had && rated != jpeg)) __builtin_trap();
    if (had && ExifStars(rated) != 4) __builtin_trap();
    return 0;
}
