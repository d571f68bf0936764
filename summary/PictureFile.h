// What kind of picture a file holds, by its first bytes (as the tools check what they are given;
// the viewer lists files by their extension, IsPictureFileName), and where its EXIF block is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

class TExifInfo;
class TStream;

// Raw: a camera RAW file in a container of its own (CR2, CR3, ORF, RW2, RAF, CRW, MRW); RAW files
// that are plain TIFF files (NEF, ARW, DNG, PEF, ...) are Tiff by their bytes.
enum class TPictureKind { None, Jpeg, Gif, Png, Bmp, Ico, Tiff, Webp, Heif, Avif, Raw };

// By the file's first bytes; None when they are no picture's. EFOpenError when it cannot be opened.
TPictureKind PictureKindByContent(const std::string& fileName);
// The same for a stream's bytes from its position, which is left where it was.
TPictureKind PictureKindByContent(TStream& stream);

// Reads the EXIF block of the picture at the stream's position into `info`, wherever its kind
// keeps it: a JPEG's APP1 segment, a TIFF file's own structure, a WebP file's "EXIF" chunk, a
// HEIF or AVIF file's Exif item, a RAW file's container. False (and `info` not read) when the picture has
// none.
bool ReadPictureExif(TStream& stream, TExifInfo& info);
// The same, quietly: what the engine would report lets the read go on (a block read in part gives
// what was read), and a block that cannot be read at all is taken for none.
bool ReadPictureExifQuietly(TStream& stream, TExifInfo& info);

// The IPTC IIM a picture holds: a JPEG's Photoshop block (with `digest`, its IPTCDigest), a TIFF's
// IPTC-NAA entry among the entries `exif` read; empty when it has none. The stream is read from
// its start.
std::vector<uint8_t> PictureIptcBytes(TStream& stream, const TExifInfo* exif,
                                      std::vector<uint8_t>* digest = nullptr);

// Whether a picture that names no colour profile is Adobe RGB by its EXIF block: ColorSpace
// "uncalibrated" (0xFFFF) with the Interoperability index "R03" (the DCF option file). False for
// a file that cannot be read.
bool IsAdobeRgbByExif(const std::string& fileName);

// When the picture was taken, by its EXIF block: DateTimeOriginal, else DateTimeDigitized (as a
// TDateTime); none when neither reads as a date, or the file cannot be read.
std::optional<double> DateTakenOf(const std::string& fileName);

}  // namespace tarvelo
