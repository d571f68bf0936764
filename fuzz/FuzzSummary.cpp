// Fuzz target: arbitrary bytes as a picture file given to the summary, as the window and
// tarvelo-exif give it one: the 29 rows and the map link; then the thumbnail as a bitmap, whose
// decode must stay under its pixel bound whatever the headers claim.
#include <cstddef>
#include <cstdint>

#include "exif/ExifInfo.h"
#include "summary/ExifSummary.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    TExifSummary summary;
    summary.Fill(stream);  // raises nothing
    if (summary.Rows().size() != TExifSummary::kRowCount) __builtin_trap();
    if (summary.MapLink().enabled && summary.MapLink().address.empty()) __builtin_trap();
    try {
        stream.SetPosition(0);
        TExifInfo info;
        info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
        info.ReadExifData(stream);
        stream.SetPosition(0);
        TBitmap thumb;
        info.GetThumbnail(thumb, &stream);
    } catch (const std::exception&) {
        // Damaged data is an answer here, not a finding.
    }
    return 0;
}
