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

}  // namespace tarvelo
