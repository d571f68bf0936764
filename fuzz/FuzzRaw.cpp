// Fuzz target: arbitrary bytes as a RAW file's container (the first byte chooses which, so that
// every walk sees every input): the CR3 box walk, the RW2, RAF and MRW offsets, the ORF header;
// then the typed properties and the tag listing of what was read, with every report suppressed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "exif/ExifInfo.h"
#include "exif/RawContainers.h"
#include "summary/TagListing.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static constexpr TRawContainer kKinds[] = {TRawContainer::Cr2, TRawContainer::Orf, TRawContainer::Rw2,
                                               TRawContainer::Raf, TRawContainer::Cr3, TRawContainer::Mrw,
                                               TRawContainer::Crw};
    const TRawContainer kind = kKinds[data[0] % std::size(kKinds)];
    TMemoryStream stream(std::vector<uint8_t>(data + 1, data + size));
    TExifInfo info;
    info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
    try {
        if (!ReadRawExif(stream, info, kind)) {
            if (info.Entrys().Count() != 0) __builtin_trap();  // nothing found, nothing read
            return 0;
        }
        (void)info.Make();
        (void)info.ExposureTime().Text();
        (void)info.ISOSpeedRatings(0);
        (void)info.GPSLatitudeRef();
        (void)ListTags(info);
    } catch (const std::exception&) {
        // Damaged data is an answer here, not a finding.
    }
    return 0;
}
