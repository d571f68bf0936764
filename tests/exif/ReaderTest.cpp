// Reading EXIF blocks: the directory walk, the error dispatch and the events.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "exif/ExifInfo.h"
#include "rtl/Exceptions.h"
#include "support/Engine.h"
#include "support/ExifBuilder.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

using test::Bytes;
using test::Entry;
using test::TiffBuilder;
using namespace std::string_literals;

using test::Recorder;

// The lists leave out the pointer entries, which the builder adds: 0x8769 and 0x8825 in IFD0,
// 0xA005 in Exif, and 0x8769 and 0xA005 on the thumbnail side. The main collection therefore holds
// 5 + 3 + 2 + 1 = 11 entries.
TiffBuilder CameraBlock(bool big = false) {
    TiffBuilder b(big);
    b.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Ascii(0x0110, "Canon EOS 40D"),
              Entry::Short(0x0112, {1})};
    b.exif = {Entry::Rational(0x829A, {{1, 250}}), Entry::Undefined(0x9000, test::FromString("0220"))};
    b.gps = {Entry::Byte(0x0000, {2, 2, 0, 0}), Entry::Ascii(0x0001, "N")};
    b.interop = {Entry::Ascii(0x0001, "R98")};
    b.ifd1 = {Entry::Short(0x0103, {6})};
    b.thmExif = {Entry::Short(0xA002, {160})};
    b.thmInterop = {Entry::Ascii(0x0001, "THM")};
    return b;
}
// The camera block's GPS entries, and its thumbnail entries with their two pointers.
constexpr size_t kCameraGpsEntries = 2;
// IFD1 gives its own entry and a pointer, the thumbnail's Exif directory the same, and its
// interoperability directory one entry: 2 + 2 + 1.
constexpr size_t kCameraThumbnailEntries = 5;

// Pairs each tag with its directory and keeps the collection's order, so one comparison checks
// where an entry was filed and when it was read. The tag alone would not do, as 0x0001 occurs in
// both GPS and interoperability.
std::vector<std::pair<TExifIFD, uint16_t>> Listing(const TEntryItems& items) {
    std::vector<std::pair<TExifIFD, uint16_t>> out;
    for (int i = 0; i < items.Count(); ++i) out.emplace_back(items[i].IFDNumber(), items[i].Tag());
    return out;
}

TEST(Reader, WalksEveryDirectoryInOrderInBothByteOrders) {
    for (bool big : {false, true}) {
        TiffBuilder b = CameraBlock(big);
        TMemoryStream s(test::JpegWithExif(b.Build(), 4000, 3000));
        TExifInfo info;
        Recorder r;
        r.Attach(info);
        info.ReadExifData(s);
        EXPECT_EQ(info.ByteOrder(), big ? kBigEndian : kLittleEndian);
        using P = std::pair<TExifIFD, uint16_t>;
        // GPS comes before interoperability although the interoperability pointer sits in the Exif
        // directory, which is read earlier. The pointer entries stay in the listing as ordinary
        // entries.
        EXPECT_EQ(Listing(info.Entrys()), (std::vector<P>{{eiTIFF, 0x010F},
                                                          {eiTIFF, 0x0110},
                                                          {eiTIFF, 0x0112},
                                                          {eiTIFF, 0x8769},
                                                          {eiTIFF, 0x8825},
                                                          {eiExif, 0x829A},
                                                          {eiExif, 0x9000},
                                                          {eiExif, 0xA005},
                                                          {eiGPS, 0x0000},
                                                          {eiGPS, 0x0001},
                                                          {eiInteroperability, 0x0001}}));
        EXPECT_EQ(Listing(info.ThmEntrys()), (std::vector<P>{{eiTIFF, 0x0103},
                                                             {eiTIFF, 0x8769},
                                                             {eiExif, 0xA002},
                                                             {eiExif, 0xA005},
                                                             {eiInteroperability, 0x0001}}));
        EXPECT_EQ(info.JpegWidth(), 4000);
        EXPECT_EQ(info.JpegHeight(), 3000);
        EXPECT_EQ(info.App1Position(), 2);
        // Two bytes of start marker, four of segment marker and length, and six of the Exif
        // signature come before the TIFF header. Offsets inside the block count from this point,
        // 12.
        EXPECT_EQ(info.OffsetCardinalPoint(), 2 + 4 + 6);
        EXPECT_EQ(info.Entrys().CardinalPoint(), 12);
        EXPECT_EQ(info.Entrys()[0].GetStringData(), u"Canon");
        EXPECT_TRUE(info.TagExists(0x010F, eiTIFF));
        EXPECT_FALSE(info.TagExists(0x010F, eiExif));
        EXPECT_TRUE(info.ThmTagExists(0xA002, eiExif));
        EXPECT_FALSE(info.TagExists(0xA002, eiExif)) << "thumbnail entries stay in their own collection";
        EXPECT_NE(info.ExifIFDPointer(), 0u);
        EXPECT_NE(info.ThmInteroperabilityIFDPointer(), 0u);
        EXPECT_EQ(r.events, (std::vector<std::string>{"update", "update"}))
            << "at the start and after the walk";
    }
}

TEST(Reader, AJpegInsideALargerStreamIsReadAtItsPosition) {
    TiffBuilder b = CameraBlock(true);
    TMemoryStream s(Bytes(100, 0x55) + test::JpegWithExif(b.Build()));
    // The 100 filler bytes are no JPEG, so the read has to begin at the current position. The APP1
    // position reported below is counted from the start of the stream: 100 + 2, not 2.
    s.SetPosition(100);
    TExifInfo info;
    info.ReadExifData(s);
    EXPECT_EQ(info.App1Position(), 102);
    EXPECT_EQ(info.Entrys()[1].GetStringData(), u"Canon EOS 40D");
}

TEST(Reader, ATiffBlockWithoutAJpegAroundItIsReadAtItsPosition) {
    for (const bool bigEndian : {false, true}) {
        TiffBuilder b = CameraBlock(bigEndian);
        TMemoryStream s(Bytes(40, 0x55) + b.Build());
        s.SetPosition(40);
        TExifInfo info;
        info.ReadTiffData(s);
        EXPECT_EQ(info.Entrys()[1].GetStringData(), u"Canon EOS 40D") << bigEndian;
        // No JPEG frame surrounds the block, so there is no size to take and the width stays zero.
        EXPECT_EQ(info.JpegWidth(), 0);
    }
    // Nothing but a TIFF header is read as one: not a JPEG (no segment is looked for), not
    // another byte-order mark.
    TiffBuilder other(true);
    // ReadTiffData refuses this mark, whereas ReadExifData accepts it and reads big-endian, as the
    // next test shows.
    other.mark = "XY";
    const Bytes notTiff[] = {test::JpegWithExif(CameraBlock(false).Build()), other.Build(), Bytes{'I', 'I'},
                             Bytes{}};
    for (const Bytes& bytes : notTiff) {
        TMemoryStream s(bytes);
        TExifInfo info;
        std::vector<int32_t> reports;
        // Clearing `allow` holds back the exception, so the read returns normally and the reports
        // can be counted. Each of the four inputs must give exactly one.
        info.SetOnError([&](TExifInfo&, int32_t code, bool& allow) {
            reports.push_back(code);
            allow = false;
        });
        info.ReadTiffData(s);
        EXPECT_EQ(reports, std::vector<int32_t>{EXIF_ERR_NOT_EXIF}) << bytes.size();
        EXPECT_EQ(info.Entrys().Count(), 0);
    }
}

TEST(Reader, AnyOtherByteOrderMarkReadsBigEndian) {
    TiffBuilder b(true);
    b.mark = "XY";
    b.ifd0 = {Entry::Short(0x0112, {6})};
    TMemoryStream s(test::JpegWithExif(b.Build()));
    TExifInfo info;
    info.ReadExifData(s);
    // The mark is kept as found, first byte lowest: 'X' is 0x58 and 'Y' is 0x59, which makes
    // 0x5958. The orientation below shows the byte order in use, since 00 06 read little-endian
    // would be 1536 instead of 6.
    EXPECT_EQ(info.ByteOrder(), 'X' | ('Y' << 8));
    EXPECT_EQ(info.Entrys()[0].GetUShortData(0), 6);
}

TEST(Reader, AnXmpSegmentBeforeTheExifSegmentIsPassedOver) {
    TiffBuilder b = CameraBlock();
    // The s suffix keeps the NUL that ends the XMP signature along with the text after it. Both
    // segments carry the marker FFE1, so the signature has to tell them apart.
    const Bytes xmp = test::Segment(0xFFE1, test::FromString("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>"s));
    TMemoryStream s(test::JpegWithExif(b.Build(), 640, 480, xmp));
    TExifInfo info;
    // There is no seek between this call and the read after it, so the read relies on IsExif
    // leaving the stream at the picture's start.
    EXPECT_TRUE(info.IsExif(s));
    info.ReadExifData(s);
    EXPECT_EQ(info.App1Position(), 2 + static_cast<int64_t>(xmp.size()));
    EXPECT_EQ(info.Entrys()[0].GetStringData(), u"Canon");
}

// Reads the stream with every report suppressed and recorded.
void ReadSuppressed(TExifInfo& info, Recorder& r, TStream& s) {
    r.suppress = true;
    r.Attach(info);
    info.ReadExifData(s);
}

struct FailureCase {
    // GoogleTest finds this by argument lookup and prints the case by name instead of dumping its
    // bytes.
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // A function rather than finished bytes, so that the file is built when the test runs and each
    // of the two reads gets a fresh copy.
    std::function<Bytes()> make;
    int32_t code;
    // Entries expected to remain after the failure, pointer entries included, counted separately
    // for the main and the thumbnail collection.
    size_t mainEntries;
    size_t thumbEntries;
};

class ReadFailures : public ::testing::TestWithParam<FailureCase> {};

// Reads the same damage twice, because the handler decides how a failure surfaces: with a
// suppressing recorder the call returns and keeps the entries, and with no handler the same code
// arrives as an exception.
TEST_P(ReadFailures, ReportedThroughOnErrorKeepingWhatWasRead) {
    const FailureCase& c = GetParam();
    {
        // Suppressed: no exception, the collections hold what was read.
        TMemoryStream s(c.make());
        TExifInfo info;
        Recorder r;
        r.suppress = true;
        r.Attach(info);
        EXPECT_NO_THROW(info.ReadExifData(s));
        // The error has to be the last event. A successful read ends with an update instead.
        EXPECT_EQ(r.events.back(), "error " + std::to_string(c.code));
        EXPECT_EQ(static_cast<size_t>(info.Entrys().Count()), c.mainEntries);
        EXPECT_EQ(static_cast<size_t>(info.ThmEntrys().Count()), c.thumbEntries);
    }
    {
        // Not suppressed: EExifError with the code's message.
        TMemoryStream s(c.make());
        TExifInfo info;
        try {
            info.ReadExifData(s);
            ADD_FAILURE() << "no exception";
        } catch (const EExifError& e) {
            EXPECT_EQ(e.Message(), u"TExifInfo: " + ExifErrorMessage(c.code));
        }
    }
}

// Looks for the tag followed by type 4 (LONG), one byte at a time from the end of the TIFF header,
// and overwrites the four value bytes at offset 8 of the 12-byte entry. Just the first match is
// changed, so a tag present in several directories is patched where it appears first. With no
// match the result is empty, and the entry counts a case expects are then not reached.
Bytes WithPatchedLong(TiffBuilder b, uint16_t tag, uint32_t value) {
    Bytes tiff = b.Build();
    // Find the entry (little-endian block) and replace its value field.
    for (size_t i = 8; i + 12 <= tiff.size(); ++i)
        if (tiff[i] == (tag & 0xFF) && tiff[i + 1] == (tag >> 8) && tiff[i + 2] == 4 && tiff[i + 3] == 0) {
            for (int k = 0; k < 4; ++k) tiff[i + 8 + k] = static_cast<uint8_t>(value >> (8 * k));
            return test::JpegWithExif(tiff);
        }
    return {};
}

// The numbers are the error code, then the main and the thumbnail entries left. With the Exif
// pointer broken, IFD0 keeps five entries and GPS two, while the interoperability entry is lost
// too because its pointer was in the unread Exif directory.
INSTANTIATE_TEST_SUITE_P(
    Reader, ReadFailures,
    ::testing::Values(FailureCase{"NoApp1", [] { return test::JpegWithoutExif(); }, -2, 0, 0},
                      FailureCase{"Ifd0BeyondTheEnd",
                                  [] {
                                      // Little-endian header whose IFD0 offset is 0x0000FFFF =
                                      // 65535, far past the end of these eight bytes.
                                      Bytes tiff = test::FromString("II*\0\xFF\xFF\0\0"s);
                                      return test::JpegWithExif(tiff);
                                  },
                                  -5, 0, 0},
                      // A directory that cannot be read costs only its own entries: the GPS directory and
                      // IFD1 after it are read all the same.
                      FailureCase{"ExifPointerBeyondTheEnd",
                                  [] { return WithPatchedLong(CameraBlock(), 0x8769, 0x00FFFFFF); }, -5,
                                  5 + kCameraGpsEntries, kCameraThumbnailEntries},
                      FailureCase{"ThumbnailExifPointerBeyondTheEnd",
                                  [] {
                                      TiffBuilder b = CameraBlock();
                                      // Without a main Exif directory IFD0 has no 0x8769 entry, so
                                      // the patch hits the thumbnail's pointer. What remains is
                                      // three IFD0 entries, the GPS pointer and two GPS entries,
                                      // which makes six, and in IFD1 its own entry and the broken
                                      // pointer.
                                      b.exif.clear(), b.interop.clear();
                                      return WithPatchedLong(b, 0x8769, 0x7FFFFFF0);
                                  },
                                  -5, 6, 2},
                      // The entry is left out; the one after it is read.
                      FailureCase{"ACountBeyondTheEndCostsOnlyItsEntry",
                                  [] {
                                      TiffBuilder b;
                                      // The middle entry has a valid type and offset but a count
                                      // near 4 G. Two entries surviving means the walk moved on by
                                      // the fixed entry size and did not depend on the value it
                                      // refused.
                                      b.ifd0 = {Entry::Ascii(0x010F, "Canon"),
                                                Entry::Field(0x0110, 2, 0xFFFFFFF0, 8),
                                                Entry::Short(0x0112, {1})};
                                      return test::JpegWithExif(b.Build());
                                  },
                                  -5, 2, 0}),
    [](const auto& info) { return info.param.name; });

TEST(Reader, ManyEntriesPointingAtTheSameLargeBlockAreBounded) {
    // 5000 entries of 10 000 bytes each, all at the same offset of a 60 kB block: reading them
    // all would take 50 MB. The read stops at its memory bound instead, like a read past the end.
    TiffBuilder b;
    // Each entry takes 12 bytes in the file, so 5000 of them fill 60,000 bytes and still fit the
    // 16-bit length of one segment. Offset 8 is the start of IFD0 itself, so the values exist and
    // no single entry is out of range.
    for (int i = 0; i < 5000; ++i) b.ifd0.push_back(Entry::Field(0x9000, 7, 10000, 8));
    TMemoryStream s(test::JpegWithExif(b.Build()));
    TExifInfo info;
    Recorder r;
    ReadSuppressed(info, r, s);
    EXPECT_EQ(r.events.back(), "error -5");
    // The bound comes to about 4.3 MB here, enough for some 430 entries of 10,000 bytes, so 500
    // leaves a margin.
    EXPECT_LT(info.Entrys().Count(), 500) << "at most 4 MiB and twice the stream's bytes";
}

TEST(Reader, MemoryIsBoundedByWhatTheValuesTakeNotByTheFilesBytes) {
    // 60 entries of a million BYTE values over the same megabyte (after the segment, where
    // offsets may point too): each value held alone would take 40 MB an entry.
    TiffBuilder b;
    for (int i = 0; i < 60; ++i)
        b.ifd0.push_back(Entry::Field(static_cast<uint16_t>(0x9000 + i), 1, 1000000, 8));
    TMemoryStream s(test::JpegWithExif(b.Build()) + Bytes(1000000, 0x55));
    TExifInfo info;
    Recorder r;
    ReadSuppressed(info, r, s);
    // Exactly one report is expected for the whole read, not one for each entry that is refused.
    EXPECT_EQ(r.codes, std::vector<int32_t>{-5});
    // Sixty million values at 40 bytes would come to 2.4 billion, more than 32 signed bits hold,
    // so the sum and the product are both kept in 64 bits.
    int64_t values = 0;
    for (int32_t i = 0; i < info.Entrys().Count(); ++i) values += info.Entrys()[i].DataCount();
    EXPECT_LE(values * static_cast<int64_t>(sizeof(TEntryValue)), (int64_t{4} << 20) + 2 * s.Size());
}

TEST(Reader, BothCollectionsShareOneBound) {
    // IFD0 and IFD1 each ask for 3 MB of values: each alone is within the bound of this stream
    // (4 MiB and twice its 80 kB), together they are over it, so IFD1's entry is left out.
    TiffBuilder b;
    // At 40 bytes a value, 75,000 values take 3 MB. The bound is about 4.36 MB, so one such entry
    // fits and two, at 6 MB, do not. The 80,000 bytes appended to the stream let the count stay
    // within its end.
    b.ifd0 = {Entry::Field(0x9000, 1, 75000, 8)};
    b.ifd1 = {Entry::Field(0x9001, 1, 75000, 8)};
    TMemoryStream s(test::JpegWithExif(b.Build()) + Bytes(80000, 0x55));
    TExifInfo info;
    Recorder r;
    ReadSuppressed(info, r, s);
    EXPECT_EQ(info.Entrys().Count(), 1);
    EXPECT_EQ(info.ThmEntrys().Count(), 0) << "what IFD0 took is gone from IFD1's share";
    // The same entry read alone fits.
    TiffBuilder alone;
    // IFD0 shrinks to a single SHORT while IFD1 stays the same, which shows that its entry was
    // refused above for lack of remaining room and not for its own size.
    alone.ifd0 = {Entry::Short(0x0112, {1})};
    alone.ifd1 = b.ifd1;
    TMemoryStream t(test::JpegWithExif(alone.Build()) + Bytes(80000, 0x55));
    TExifInfo other;
    other.ReadExifData(t);
    EXPECT_EQ(other.ThmEntrys().Count(), 1);
    EXPECT_EQ(r.codes, std::vector<int32_t>{-5});
}

TEST(Reader, AnEntryOfAnUnknownTypeIsKeptWithoutValuesAndTheWalkGoesOn) {
    TiffBuilder b;
    // The count and the offset would both be out of range for a known type. No handler is
    // attached, so a reported error would throw here; the entry must be kept without one and the
    // next entry read.
    b.ifd0 = {Entry::Field(0x0300, 242, 4160157172u, 0x01010101), Entry::Ascii(0x010F, "Kodak")};
    TMemoryStream s(test::JpegWithExif(b.Build()));
    TExifInfo info;
    info.ReadExifData(s);
    ASSERT_EQ(info.Entrys().Count(), 2);
    EXPECT_EQ(info.Make(), u"Kodak");
}

TEST(Reader, PointersStoredAsShortOrSLongAreFollowedButAreNoLongProperties) {
    // Both point at IFD0 itself: it is read again as the Exif and as the GPS directory. Some
    // cameras write the GPS pointer as SLONG; readers follow it all the same.
    TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Short(0x8769, {8}), Entry::SLong(0x8825, {8})};
    b.ifd1 = {Entry::Short(0x0103, {6})};
    TMemoryStream s(test::JpegWithExif(b.Build()));
    TExifInfo info;
    info.ReadExifData(s);
    // Three entries read three times, as IFD0, Exif and GPS. The copies of the two pointers met in
    // the second and third pass are not followed again, or the count would pass nine and the walk
    // could go round without end.
    EXPECT_EQ(info.Entrys().Count(), 9);
    EXPECT_TRUE(info.TagExists(0x010F, eiGPS));
    EXPECT_EQ(info.ExifIFDPointer(), 0u) << "the property reads a LONG only";
    EXPECT_EQ(info.GPSInfoIFDPointer(), 0u);
    EXPECT_EQ(info.ThmEntrys().Count(), 1);
    // A pointer of another type (RATIONAL) is not followed.
    TiffBuilder r;
    // The rational 8/1 names the same offset as before, so its type is the one reason it is not
    // followed. Just the two IFD0 entries remain.
    r.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Rational(0x8825, {{8, 1}})};
    TMemoryStream t(test::JpegWithExif(r.Build()));
    TExifInfo other;
    other.ReadExifData(t);
    EXPECT_EQ(other.Entrys().Count(), 2);
}

TEST(Reader, APointerToADirectoryAlreadyReadReadsItAgainUnderTheNewKind) {
    TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Long(0x8769, {8})};  // Exif pointer = IFD0
    TMemoryStream s(test::JpegWithExif(b.Build()));
    TExifInfo info;
    info.ReadExifData(s);
    // Two entries read twice. The pointer is filed under Exif as well, but there it does not start
    // another pass.
    EXPECT_EQ(info.Entrys().Count(), 4);
    EXPECT_TRUE(info.TagExists(0x010F, eiExif));
}

TEST(Reader, IfdZeroLinkZeroLeavesTheThumbnailEmpty) {
    TiffBuilder b = CameraBlock();
    // All three thumbnail lists have to go, so that the builder has no second directory to link to
    // from IFD0.
    b.ifd1.clear(), b.thmExif.clear(), b.thmInterop.clear();
    TMemoryStream s(test::JpegWithExif(b.Build()));
    TExifInfo info;
    info.ReadExifData(s);
    EXPECT_EQ(info.ThmEntrys().Count(), 0);
    EXPECT_GT(info.Entrys().Count(), 0);
}

TEST(Reader, AFrameWithoutStartOfFrameLeavesTheSizeUnknownAndReadsTheBlock) {
    TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Canon")};
    // Put together by hand because JpegWithExif adds a frame header with a size. This file ends
    // right after its APP1 segment, and even so no error is expected.
    Bytes jpeg = {0xFF, 0xD8};
    jpeg = jpeg + test::Segment(0xFFE1, test::FromString("Exif\0\0"s) + b.Build());
    TMemoryStream s(jpeg);
    TExifInfo info;
    Recorder r;
    r.Attach(info);
    EXPECT_NO_THROW(info.ReadExifData(s));
    EXPECT_EQ(r.events, (std::vector<std::string>{"update", "update"}));
    EXPECT_EQ(info.Make(), u"Canon");
    EXPECT_EQ(info.JpegWidth(), 0);
    EXPECT_EQ(info.JpegHeight(), 0);
}

// GoogleTest creates a new fixture object for each test, so files written by one test are not seen
// by another.
class FileReading : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string Write(const std::string& name, const Bytes& bytes) {
        test::WriteFile(dir.File(name), bytes);
        return dir.File(name);
    }
};

TEST_F(FileReading, ImageFileNameReadsTheFile) {
    const std::string path = Write("camera.jpg", test::JpegWithExif(CameraBlock(true).Build(), 320, 240));
    TExifInfo info;
    info.SetImageFileName(path);
    EXPECT_EQ(info.ImageFileName(), path);
    EXPECT_EQ(info.Entrys().Count(), 11);
    EXPECT_EQ(info.JpegWidth(), 320);
    EXPECT_TRUE(info.IsExif(path));
}

TEST_F(FileReading, TheEmptyNameChangesNothing) {
    const std::string path = Write("camera.jpg", test::JpegWithExif(CameraBlock().Build()));
    TExifInfo info;
    info.SetImageFileName(path);
    // Attached after the first read, so the recorder sees only what the empty name causes, which
    // must be nothing. The entries and the size of the earlier file stay in place.
    Recorder r;
    r.Attach(info);
    info.SetImageFileName("");
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(info.Entrys().Count(), 11);
    EXPECT_EQ(info.JpegWidth(), 640);
}

TEST_F(FileReading, AMissingFileUpdatesThenReportsMinusOne) {
    const std::string path = Write("camera.jpg", test::JpegWithExif(CameraBlock().Build()));
    TExifInfo info;
    info.SetImageFileName(path);
    Recorder r;
    r.Attach(info);
    EXPECT_THROW(info.SetImageFileName(dir.File("missing.jpg")), EExifError);
    // The update comes first because the old picture's data is cleared before the missing file is
    // reported. Unlike the empty name, a failed name therefore leaves no entries and no size
    // behind.
    EXPECT_EQ(r.events, (std::vector<std::string>{"update", "error -1"}));
    EXPECT_EQ(info.Entrys().Count(), 0);
    EXPECT_EQ(info.JpegWidth(), 0);
    try {
        TExifInfo plain;
        plain.SetImageFileName(dir.File("missing.jpg"));
    } catch (const EExifError& e) {
        EXPECT_EQ(e.Message(), u"TExifInfo: ファイルが見つかりません");
    }
}

TEST_F(FileReading, FilesThatCannotBeOpenedFailWithTheOpenError) {
    TExifInfo info;
    // The folder does exist, so it gets past the check that reports code -1 for a missing file and
    // fails at the open instead. IsExif reports a missing file with the open error directly, not
    // through OnError.
    EXPECT_THROW(info.SetImageFileName(dir.Path()), EFOpenError) << "a folder exists but is no file";
    EXPECT_THROW(info.IsExif(dir.File("missing.jpg")), EFOpenError);
}

TEST_F(FileReading, OnlyRegularFilesAreOpenedAndNothingWaitsForAWriter) {
    // A FIFO named like a picture would block an open for reading until someone writes to it.
    const std::string fifo = dir.File("fifo.jpg"), folder = dir.File("folder.jpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A pipe, a directory and a character device stand for the kinds of path that exist but are
    // not regular files. /dev/zero would also supply bytes without end if it were read.
    for (const std::string& name : {fifo, folder, std::string("/dev/zero")}) {
        TExifInfo info;
        EXPECT_THROW(TFileStream(name, TFileStream::Mode::fmOpenRead), EFOpenError) << name;
        EXPECT_THROW(info.SetImageFileName(name), EFOpenError) << name;
        EXPECT_THROW(info.IsExif(name), EFOpenError) << name;
        // Writing has to refuse them as well. The stat below, which does not open the pipe,
        // confirms that it was not replaced by a regular file.
        EXPECT_THROW(info.WriteExif(name, false), EFOpenError) << name;
    }
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it was";
}

TEST_F(FileReading, NoApp1KeepsTheFrameSize) {
    const std::string path = Write("plain.jpg", test::JpegWithoutExif(123, 45));
    TExifInfo info;
    Recorder r;
    r.suppress = true;
    r.Attach(info);
    info.SetImageFileName(path);
    // Without an APP1 segment the read gives no update at all, just the error. The position is
    // then -1, since zero would be a valid place in a stream.
    EXPECT_EQ(r.events, std::vector<std::string>{"error -2"});
    EXPECT_EQ(info.App1Position(), -1);
    EXPECT_EQ(info.JpegWidth(), 123);
    EXPECT_EQ(info.JpegHeight(), 45);
    EXPECT_FALSE(info.IsExif(path));
}

TEST(RationalOwnership, ADestroyedSharedRationalIsReplaced) {
    TExifInfo info;
    // The getter hands out the engine's own object by reference, so this address is the one the
    // engine holds, and deleting through it has to make the engine forget it.
    TExifRational* first = &info.RationalValue();
    first->SetValues(1, 2);
    // A caller may destroy the object a getter handed out; the engine then makes a new one.
    std::unique_ptr<TExifRational> taken(first);
    taken.reset();
    TExifRational* second = &info.RationalValue();
    second->SetValues(3, 4);
    // Compared by value, since the allocator may give the new object the address of the destroyed
    // one. Had the engine kept the old pointer, this would read freed memory.
    EXPECT_EQ(info.RationalValue().Text(), u"3/4");
    // A rational of no engine, or of another, changes nothing.
    { TExifRational loose(&info); }
    // The loose rational names this engine as its owner without being the shared object, so its
    // destruction must not clear the engine's pointer. The unchanged address shows that no
    // replacement was made.
    EXPECT_EQ(&info.RationalValue(), second);
}

}  // namespace
}  // namespace tarvelo
