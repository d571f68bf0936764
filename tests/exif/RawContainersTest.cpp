// The EXIF of RAW containers: which container a file's first bytes name, and each container's
// walk to its blocks, including the damaged ones the walks must refuse quietly.
#include <gtest/gtest.h>

#include <cstring>

#include "exif/ExifInfo.h"
#include "exif/MakerNotes.h"
#include "exif/RawContainers.h"
#include "support/Engine.h"
#include "support/ExifBuilder.h"

namespace tarvelo {
namespace {

using test::Bytes;
using test::Entry;
using test::TiffBuilder;

// Writes the most significant byte first whatever the host's byte order, which is how box sizes,
// RAF offsets and MRW lengths are stored. Be32(100) gives 00 00 00 64.
Bytes Be32(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// The size field counts its own eight header bytes, so a 16-byte payload is announced as 24. The
// type must have at least four characters, since four are copied without looking for a terminator.
Bytes Box(const char* type, const Bytes& payload) {
    return Be32(static_cast<uint32_t>(8 + payload.size())) + test::FromString(std::string(type, 4)) + payload;
}

// The exposure time of 1/250 sits in the Exif directory, not in IFD0, so a test that finds 250
// knows the pointer between the two was followed as well.
TiffBuilder Camera(bool big = false) {
    TiffBuilder b(big);
    b.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Ascii(0x0110, "Canon EOS R5")};
    b.exif = {Entry::Rational(0x829A, {{1, 250}})};
    return b;
}

// A block whose first directory holds only these entries (a CR3's CMT2 or CMT4).
Bytes FirstDirectoryOnly(std::vector<Entry> entries) {
    TiffBuilder b;
    b.ifd0 = std::move(entries);
    return b.Build();
}

const Bytes kCanonUuid = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                          0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};

// `before` lands between ftyp and moov, so a test can put boxes in the way of the walk. The Canon
// boxes follow the 16 uuid bytes directly, with no further header between them.
Bytes Cr3(const Bytes& canonBoxes, const Bytes& before = {}) {
    return Box("ftyp", test::FromString("crx ") + Bytes{0, 0, 0, 1}) + before +
           Box("moov", Box("uuid", kCanonUuid + canonBoxes)) + Box("mdat", Bytes(32, 0));
}

struct Read {
    bool found = false;
    // Both held apart, so that a read moved into another variable keeps its recorder attached.
    std::unique_ptr<TExifInfo> info = std::make_unique<TExifInfo>();
    std::unique_ptr<test::Recorder> recorder = std::make_unique<test::Recorder>();
};

// Reports are suppressed, so a damaged file leaves its codes in the recorder instead of throwing.
// The container kind is worked out from the same bytes that are then read, so both steps are
// tested together.
Read ReadRaw(const Bytes& file) {
    Read r;
    r.recorder->suppress = true;
    r.recorder->Attach(*r.info);
    TMemoryStream s(file);
    r.found = ReadRawExif(s, *r.info, RawContainerOf(file.data(), file.size()));
    return r;
}

// Sizes are given by hand because the heads contain NUL bytes, where a string length would stop
// early. The CR2 row and the plain TIFF row agree in their byte-order mark and magic, and the
// letters CR at byte 8 tell them apart. Two literals are split after \x18 because the f of ftyp is
// a hex digit and would be taken into the escape.
TEST(RawContainers, FirstBytesNameTheContainer) {
    const struct {
        const char* head;
        size_t size;
        TRawContainer kind;
    } cases[] = {
        {"II*\0\x10\0\0\0CR\x02\0", 12, TRawContainer::Cr2},
        {"II*\0\x08\0\0\0\0\0\0\0", 12, TRawContainer::None},  // a TIFF: NEF, DNG, ...
        {"IIRO\x08\0\0\0", 8, TRawContainer::Orf},
        {"IIRS\x08\0\0\0", 8, TRawContainer::Orf},
        {"MMOR\0\0\0\x08", 8, TRawContainer::Orf},
        {"IIU\0\x08\0\0\0", 8, TRawContainer::Rw2},
        {"FUJIFILMCCD-RAW 0201", 20, TRawContainer::Raf},
        {"\0\0\0\x18"
         "ftypcrx \0\0\0\1",
         16, TRawContainer::Cr3},
        {"\0\0\0\x18"
         "ftypheic\0\0\0\0",
         16, TRawContainer::None},
        {"II\x1a\0\0\0HEAPCCDR", 14, TRawContainer::Crw},
        {"\0MRM\0\0\0\x10", 8, TRawContainer::Mrw},
        {"FUJIFILM", 8, TRawContainer::None},  // cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(RawContainerOf(reinterpret_cast<const uint8_t*>(c.head), c.size), c.kind) << c.head;
}

TEST(RawContainers, Cr3DirectoriesComeFromTheirOwnBlocks) {
    // This block carries its own Exif directory with 1/250, which competes with the 1/2000 in
    // CMT2, so the denominator shows which one was used.
    const Bytes cmt1 = Camera().Build();
    const Bytes cmt2 =
        FirstDirectoryOnly({Entry::Rational(0x829A, {{1, 2000}}), Entry::Short(0x8827, {100})});
    // Tag 0x0001 is in the first directory of its block, yet it must come out as a GPS entry: the
    // box it came from decides the directory kind, not a pointer.
    const Bytes cmt4 = FirstDirectoryOnly({Entry::Ascii(0x0001, "N")});
    // Other boxes before and between them are stepped over; a box of another uuid too.
    Read r = ReadRaw(Cr3(Box("CNCV", test::FromString("CanonCR3_001/00.09.00/00.00.00")) + Box("CMT1", cmt1) +
                             Box("CMT2", cmt2) + Box("CMT3", Bytes(16, 0)) + Box("CMT4", cmt4),
                         Box("uuid", Bytes(16, 0x11) + Box("CMT1", Bytes(16, 0)))));
    ASSERT_TRUE(r.found);
    EXPECT_TRUE(r.recorder->codes.empty());
    EXPECT_EQ(r.info->Make(), u"Canon");
    EXPECT_EQ(r.info->ExposureTime().Denominator(), 2000);  // CMT2's, not CMT1's Exif directory
    EXPECT_EQ(r.info->ISOSpeedRatings(0), 100);
    EXPECT_EQ(r.info->GPSLatitudeRef(), u'N');
    EXPECT_TRUE(r.info->TagExists(0x0001, eiGPS));
}

// CMT3 is Canon's maker note as a TIFF block of its own: it becomes the Exif directory's maker
// note, read from its own header (its values' offsets count from there, not from CMT1's).
TEST(RawContainers, Cr3MakerNoteIsReadFromItsOwnBlock) {
    std::vector<uint64_t> settings(46, 0);
    settings[0] = 92;
    settings[7] = 3;  // manual focus
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian note" : "little-endian note");
        TiffBuilder note(big);
        note.ifd0 = {Entry::Short(0x0001, {}), Entry::Ascii(0x0095, "RF70-200mm F2.8 L IS USM")};
        note.ifd0[0].numbers = settings;
        note.ifd0[0].count = static_cast<uint32_t>(settings.size());
        Read r = ReadRaw(Cr3(Box("CMT1", Camera().Build()) + Box("CMT2", FirstDirectoryOnly({})) +
                             Box("CMT3", note.Build())));
        ASSERT_TRUE(r.found);
        const TMakerNote read = ReadMakerNote(*r.info);
        EXPECT_EQ(read.maker, "Canon");
        EXPECT_EQ(read.lens, "RF70-200mm F2.8 L IS USM");
        EXPECT_EQ(read.focus.reason, "manual focus");
    }
}

TEST(RawContainers, OtherContainersReachTheirBlocks) {
    // ORF: TIFF with "RO" (or "OR" in Motorola order).
    for (bool big : {false, true}) {
        Bytes orf = Camera(big).Build();
        // Replacing the first four bytes changes just the mark and the magic. The offset of IFD0
        // at byte 4 and all later offsets stay valid.
        std::memcpy(orf.data(), big ? "MMOR" : "IIRO", 4);
        Read r = ReadRaw(orf);
        ASSERT_TRUE(r.found);
        EXPECT_EQ(r.info->Model(), u"Canon EOS R5");
        EXPECT_EQ(r.info->ExposureTime().Denominator(), 250);
    }
    // RAF: the header's offset names the JPEG.
    {
        const Bytes jpeg = test::JpegWithExif(Camera(true).Build());
        Bytes raf = test::FromString("FUJIFILMCCD-RAW 0201FF383501");
        // Padding to 84 puts the JPEG offset at byte 84 and its length at 88. With eight filler
        // bytes after them the header ends at 84 + 4 + 4 + 8 = 100, the offset written below.
        raf.resize(84, 0);
        raf = raf + Be32(100) + Be32(static_cast<uint32_t>(jpeg.size())) + Bytes(8, 0) + jpeg;
        Read r = ReadRaw(raf);
        ASSERT_TRUE(r.found);
        EXPECT_EQ(r.info->Make(), u"Canon");
    }
    // MRW: the TTW block.
    {
        const Bytes ttw = Camera(true).Build();
        // The length after the MRM mark covers both blocks: eight bytes for the empty PRD header,
        // eight for the TTW header, then the TIFF data. The names start with a NUL, so their
        // length of four is passed explicitly.
        Read r = ReadRaw(
            test::FromString(std::string("\0MRM", 4)) + Be32(static_cast<uint32_t>(16 + ttw.size())) +
            test::FromString(std::string("\0PRD", 4)) + Be32(0) + test::FromString(std::string("\0TTW", 4)) +
            Be32(static_cast<uint32_t>(ttw.size())) + ttw);
        ASSERT_TRUE(r.found);
        EXPECT_EQ(r.info->ExposureTime().Denominator(), 250);
    }
}

TEST(RawContainers, Rw2ReadsItsJpegElseItsOwnDirectory) {
    // The embedded JPEG's block wins: it is the camera's whole EXIF.
    TiffBuilder inner = Camera();
    // The outer directory has no model, so DC-G9 can come from nowhere but the embedded JPEG.
    inner.ifd0[1] = Entry::Ascii(0x0110, "DC-G9");
    TiffBuilder rw2;
    rw2.ifd0 = {Entry::Ascii(0x010F, "Panasonic"),
                Entry::Undefined(0x002E, test::JpegWithExif(inner.Build()))};
    Bytes file = rw2.Build();
    std::memcpy(file.data(), "IIU\0", 4);
    Read r = ReadRaw(file);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.info->Model(), u"DC-G9");
    EXPECT_EQ(r.info->ExposureTime().Denominator(), 250);
    // No JPEG where 0x002e points (or no such entry): the RW2's own IFD0.
    TiffBuilder bare;
    // Sixty-four spaces hold no JPEG start marker, so the walk has to fall back to the directory
    // that contains the entry.
    bare.ifd0 = {Entry::Ascii(0x010F, "Panasonic"), Entry::Undefined(0x002E, Bytes(64, 0x20))};
    file = bare.Build();
    std::memcpy(file.data(), "IIU\0", 4);
    r = ReadRaw(file);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.info->Make(), u"Panasonic");
}

TEST(RawContainers, DamagedContainersFindNothingQuietly) {
    Bytes hugeBox = Box("CMT1", Camera().Build());
    // Raising the top byte of the size breaks this inner box alone. The uuid and moov boxes around
    // it are sized from the real bytes and remain correct.
    hugeBox[0] = 0x7F;  // claims 2 GB
    Bytes tooLarge = Cr3(Box("CMT1", Bytes(static_cast<size_t>(kMostTiffPiece) + 16, 0)));
    Bytes notTiff = Cr3(Box("CMT1", Bytes(64, 0x41)));
    Bytes rafPastEnd = test::FromString("FUJIFILMCCD-RAW 0201FF383501");
    rafPastEnd.resize(84, 0);
    // The offset of 100 lies inside the file, which is 108 bytes long, but the length claims 1 GiB
    // from there.
    rafPastEnd = rafPastEnd + Be32(100) + Be32(1 << 30) + Bytes(16, 0);
    Bytes mrwWithout = test::FromString(std::string("\0MRM", 4)) + Be32(8) +
                       test::FromString(std::string("\0PRD", 4)) + Be32(0);
    // IFD0 is placed at byte 8 and announces 0x0FFF = 4095 entries, but the file ends right after
    // that count.
    Bytes rw2Cut = test::FromString(std::string("IIU\0\x08\0\0\0\xff\x0f", 10));
    Bytes crw = test::FromString(std::string("II\x1a\0\0\0HEAPCCDR", 14)) + Bytes(32, 0);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {{"box past the end", Cr3(hugeBox)}, {"block over the limit", tooLarge},
                 {"block not TIFF", notTiff},        {"RAF JPEG past the end", rafPastEnd},
                 {"MRW without TTW", mrwWithout},    {"RW2 cut short", rw2Cut},
                 {"CRW (no EXIF block)", crw}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the assertion so that the result can still be examined after it. Either
        // outcome of `found` is accepted, as long as no entry was kept and a block that was found
        // also left a report.
        Read r;
        EXPECT_NO_THROW(r = ReadRaw(c.file));
        EXPECT_EQ(r.info->Entrys().Count(), 0);
        if (r.found) {
            EXPECT_FALSE(r.recorder->codes.empty());  // read, and said what was wrong
        }
    }
}

}  // namespace
}  // namespace tarvelo
