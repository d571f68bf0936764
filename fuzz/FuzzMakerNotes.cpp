// Fuzz target: arbitrary bytes as the maker note of a camera's EXIF block. The first byte chooses
// the maker (and so the layout and its rule for offsets), the second the block's byte order and
// the model (an EOS or another); the rest is the note. The note is read with its tags and focus
// areas, and every area must have a size and a role; the line of shooting facts is made from the
// block and the note (its ISO speed a number the note gave, never a NaN or below 0).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "exif/ExifInfo.h"
#include "exif/MakerNotes.h"
#include "summary/ShootingFacts.h"
#include "support/ExifBuilder.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kMakes[] = {"Canon",
                                         "NIKON CORPORATION",
                                         "SONY",
                                         "KONICA MINOLTA",
                                         "FUJIFILM",
                                         "OLYMPUS IMAGING CORP.",
                                         "OM Digital Solutions",
                                         "Panasonic",
                                         "PENTAX",
                                         "Apple"};
    if (size < 2 || size > (size_t{1} << 20)) return 0;
    const char* make = kMakes[data[0] % (sizeof kMakes / sizeof kMakes[0])];
    const bool big = data[1] & 1;
    test::TiffBuilder b(big);
    b.ifd0 = {test::Entry::Ascii(0x010F, make),
              test::Entry::Ascii(0x0110, data[1] & 2 ? "EOS R5" : "PowerShot")};
    b.exif = {test::Entry::Short(0xA002, {640}), test::Entry::Short(0xA003, {480}),
              test::Entry::Undefined(0x927C, test::Bytes(data + 2, data + size))};
    if (data[1] & 4) b.exif.push_back(test::Entry::Short(0x9214, {data[1], 7, 300}));
    TMemoryStream stream(test::JpegWithExif(b.Build()));
    TExifInfo info;
    info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
    try {
        info.ReadExifData(stream);
    } catch (const std::exception&) {
        return 0;
    }
    const TMakerNote note = ReadMakerNote(info);
    for (const TFocusArea& a : note.focus.areas)
        if (!(a.w >= 0 && a.h >= 0) || a.role.empty()) std::abort();
    if (!(note.iso >= 0)) std::abort();
    const TShootingFacts facts = ReadShootingFacts(info, note);
    if (facts.iso == "ISO nan" || facts.iso == "ISO -nan") std::abort();
    return 0;
}
