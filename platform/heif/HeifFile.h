// HEIF and AVIF files (the ISO base media file format with HEVC or AV1 pictures) through libheif:
// recognising them by their first bytes, and their EXIF block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvelo {

class TStream;

enum class THeifBrand { None, Heif, Avif };

// By the file's first bytes: an "ftyp" box whose major or compatible brands name HEIF (heic,
// heix, heim, heis, hevc, hevx, mif1, msf1) or AVIF (avif, avis). AVIF wins when both appear.
THeifBrand HeifBrandOf(const uint8_t* bytes, size_t size);

// The primary picture's EXIF block as the TIFF structure (from its byte order mark on), read
// through libheif from the stream's position. False when the file has none or cannot be parsed;
// the stream's position is left where it was.
bool HeifExifBlock(TStream& stream, std::vector<uint8_t>& tiff);

// What the primary picture says of its colours: an ICC profile, or the code points of its `colr`
// box of type nclx (ITU-T H.273: primaries, transfer) with the primaries' chromaticities.
struct THeifColour {
    std::vector<uint8_t> icc;  // empty when there is none
    bool nclx = false;
    int primaries = 2;  // 2: unspecified
    int transfer = 2;
    float white[2]{}, red[2]{}, green[2]{}, blue[2]{};  // CIE xy, as libheif gives them
};

// The primary picture's colour description, read through libheif from the stream's position;
// false when the file cannot be parsed or says nothing. An ICC profile over `maxIcc` bytes is
// not read. The stream's position is left where it was.
bool HeifColourOf(TStream& stream, THeifColour& colour, size_t maxIcc);

}  // namespace tarvelo
