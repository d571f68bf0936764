// The shooting facts a photographer reads first, as one line: the camera, the lens (the EXIF
// LensModel, else the maker's note's), the focal length, "f/5.6", "1/250 s", "ISO 400", "+0.7 EV"
// and the date taken. Each is empty when the file does not say it. No toolkit.
#pragma once

#include <string>
#include <vector>

namespace tarvelo {

class TExifInfo;
struct TMakerNote;

struct TShootingFacts {
    std::string camera;    // "Canon EOS 40D", "NIKON D70", "Panasonic DMC-FZ30"
    std::string lens;      // "EF70-200mm f/2.8L USM", "17-35mm f/2.8", "7-21mm"
    std::string focal;     // "50 mm", "7.1 mm"
    std::string aperture;  // "f/5.6", "f/8"
    std::string exposure;  // "1/250 s", "0.5 s", "2 s"
    std::string iso;       // "ISO 400"
    std::string bias;      // "+0.7 EV", "-1 EV"; empty for none
    std::string taken;     // "2024-05-01 14:03"

    bool operator==(const TShootingFacts&) const = default;
    // The facts there are, in the order above.
    std::vector<std::string> Parts() const;
};

// The facts from a parsed block and the maker's note read from it (which gives the lens and the
// ISO speed where the EXIF block has none).
TShootingFacts ReadShootingFacts(const TExifInfo& info, const TMakerNote& note);

// How the facts write a number: at most `decimals` places, without trailing zeros.
std::string ShortNumber(double v, int decimals);

}  // namespace tarvelo
