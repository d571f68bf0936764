// Fuzz target: arbitrary bytes as IPTC IIM. The first byte chooses the face: the datasets as they
// are (a TIFF's IPTC-NAA entry), a Photoshop resource block, or a JPEG's APP13 segments. Every
// value must be text of the names known or "TagR_NNN", and the reading bounded. Then the writing:
// the IIM with a caption and keywords changed reads back with them (or is refused as damaged),
// and a Photoshop block with that IIM put in gives it back (or is refused).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "exif/IptcIim.h"
#include "rtl/Exceptions.h"
#include "rtl/Stream.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    std::vector<uint8_t> iim;
    switch (data[0] % 3) {
        case 0:
            iim = bytes;
            break;
        case 1:
            iim = ResourceIptcBytes(bytes.data(), bytes.size());
            break;
        default: {
            TMemoryStream stream(bytes);
            try {
                iim = JpegIptcBytes(stream);
            } catch (const std::exception&) {
                return 0;
            }
        }
    }
    if (iim.size() > bytes.size()) std::abort();  // never more than the input held
    const TIptcBlock block = ReadIptc(iim);
    if (static_cast<int>(block.values.size()) > kMostIptcDatasets) std::abort();
    for (const TIptcValue& v : block.values)
        if (v.name.empty()) std::abort();

    const std::vector<std::string> keywords = {"京都", "night"};
    std::vector<uint8_t> written;
    try {
        written = IptcWithChanges(iim, {{120, {"夜の京都"}}, {25, keywords}});
    } catch (const EWriteError&) {
        return 0;  // damaged before its end: refused, never written in part
    }
    const TIptcBlock back = ReadIptc(written);
    if (back.All("Caption-Abstract") != std::vector<std::string>{"夜の京都"}) std::abort();
    if (back.All("Keywords") != keywords) std::abort();
    if (data[0] % 3 == 1) {
        try {
            const std::vector<uint8_t> digest(16, 0xAB);
            const std::vector<uint8_t> resources =
                ResourcesWithIptc(bytes.data(), bytes.size(), written, digest);
            if (ResourceIptcBytes(resources.data(), resources.size()) != written) std::abort();
        } catch (const EWriteError&) {
        }
    }
    return 0;
}
