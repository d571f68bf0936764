// Fuzz target: arbitrary bytes as a picture file given to the summary, as the window and
// tarvelo-exif give it one: the 29 rows and the map link; every entry by its tag name, each value
// (the Windows texts and coded comments among them) escaped as JSON; then the thumbnail as a
// bitmap, whose decode must stay under its pixel bound whatever the headers claim.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "exif/ExifInfo.h"
#include "summary/ExifSummary.h"
#include "summary/PictureFile.h"
#include "summary/TagListing.h"

using namespace tarvelo;

namespace {

// A JSON string literal: quoted, no control byte, valid UTF-8, every quote and backslash inside
// escaped.
void CheckJson(const std::string& literal) {
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') __builtin_trap();
    for (const unsigned char c : literal)
        if (c < 0x20) __builtin_trap();
    if (ToUtf8(FromUtf8(literal)) != literal) __builtin_trap();
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        if (literal[i] == '\\') {
            ++i;  // the escaped character
            if (i + 1 >= literal.size()) __builtin_trap();
        } else if (literal[i] == '"') {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    TExifSummary summary;
    summary.Fill(stream);  // raises nothing
    if (summary.Rows().size() != TExifSummary::kRowCount) __builtin_trap();
    if (summary.MapLink().enabled && summary.MapLink().address.empty()) __builtin_trap();
    CheckJson(JsonString(std::string(reinterpret_cast<const char*>(data), size)));
    try {
        stream.SetPosition(0);
        TExifInfo tags;
        if (ReadPictureExifQuietly(stream, tags))
            for (const TTagValue& t : ListTags(tags)) {
                CheckJson(JsonString(t.name));
                CheckJson(JsonString(t.value));
                if (IsJsonNumber(t.value) && !std::isfinite(std::strtod(t.value.c_str(), nullptr)))
                    __builtin_trap();
            }
    } catch (const std::exception&) {
        // Damaged data is an answer here, not a finding.
    }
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
