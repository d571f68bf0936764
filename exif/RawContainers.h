// The EXIF of camera RAW files. Most are TIFF files (CR2, NEF, NRW, ARW, SR2, DNG, PEF, SRW, IIQ,
// 3FR and more) and read as such; the others keep their EXIF in a container of their own:
// Olympus ORF and Panasonic RW2 are TIFF with another magic number (RW2 keeps the full EXIF in
// the JPEG it embeds), a Fujifilm RAF puts a whole JPEG after its header, a Canon CR3 is an ISO
// base media file whose Canon box holds IFD0, the Exif and the GPS directory as TIFF blocks of
// their own (CMT1, CMT2, CMT4), a Minolta MRW holds a TIFF block (TTW). An old Canon CRW (CIFF)
// has no EXIF block. Every read is bounded by the file's size and by small fixed limits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvelo {

class TExifInfo;
class TStream;

enum class TRawContainer {
    None,
    Cr2,  // TIFF with "CR" at byte 8
    Orf,
    Rw2,
    Raf,
    Cr3,
    Crw,
    Mrw,
};

// The container a file's first bytes (at least 16, better 64) name; None for anything else,
// plain TIFF-shaped RAW files among them.
TRawContainer RawContainerOf(const uint8_t* head, size_t size);

// Reads the EXIF of a RAW file of the container `kind` whose first byte is at the stream's
// position into `info`. False (and `info` not read) when the file holds none that can be found;
// what `info` reports while reading is reported as for any block.
bool ReadRawExif(TStream& stream, TExifInfo& info, TRawContainer kind);

// Limits of the container walks.
constexpr int kMostBoxes = 256;                       // boxes walked on one level of a CR3
constexpr int64_t kMostTiffPiece = int64_t{4} << 20;  // one CMT block of a CR3, read into memory
constexpr int kMostRw2Entries = 1024;                 // IFD0 entries of an RW2 looked through

}  // namespace tarvelo
