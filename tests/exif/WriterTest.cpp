// Thumbnails, writing directories, the setters and WriteExif.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "exif/ByteOrder.h"
#include "exif/ExifInfo.h"
#include "rtl/Exceptions.h"
#include "support/Engine.h"
#include "support/RoundTrip.h"
#include "support/TestFiles.h"

namespace tarvelo {
namespace {

using test::Bytes;
using test::Entry;
using test::TiffBuilder;
using namespace std::string_literals;

// A real JPEG picture of the given size (encoded here), for the thumbnail and writer tests.
Bytes Picture(int width, int height) {
    // Pixels are three bytes each in rows without padding, hence the index (y * width + x) * 3.
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.Pixels() + (static_cast<size_t>(y) * width + x) * 3;
            // The ramp runs from 0 to 255 across the picture: at width 40 the last column gives 39
            // * 255 / 39 = 255. The max() keeps a picture one pixel wide from dividing by zero.
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            p[2] = 128;
        }
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    return jpeg.Data();
}

// The picture with an APP1 EXIF segment of the block put after SOI (and any segments before).
Bytes WithExif(const Bytes& picture, const Bytes& tiff, const Bytes& before = {}) {
    // The picture's own SOI is dropped with begin() + 2 because a new one is written in front;
    // everything after it follows the EXIF segment unchanged.
    return Bytes{0xFF, 0xD8} + before + test::Segment(0xFFE1, test::FromString("Exif\0\0"s) + tiff) +
           Bytes(picture.begin() + 2, picture.end());
}

TEST(ThumbnailSize, ExactArithmetic) {
    // The picture is fitted into 160 x 120 and cut to whole pixels: 6000 x 4000 gives a height of
    // 106.67, so 106. The factor is rounded before it multiplies, so 1920 x 1080 lands just under
    // 160 x 90 and becomes 159 x 89. Pictures already inside the box keep their size, and a very
    // narrow one can reach a width of 0.
    struct Case {
        int w, h, tw, th;
    } cases[] = {{640, 480, 160, 120},  {4000, 3000, 160, 120}, {6000, 4000, 160, 106},
                 {1920, 1080, 159, 89}, {2592, 1944, 159, 119}, {3456, 4608, 90, 120},
                 {3000, 4000, 89, 119}, {100, 50, 100, 50},     {160, 120, 160, 120},
                 {1, 10000, 0, 120}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        TExifInfo::ScaledThumbnailSize(c.w, c.h, w, h);
        EXPECT_EQ(w, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.th) << c.w << "x" << c.h;
    }
    int w, h;
    // A side of 0 raises the division error instead of giving a size, so callers must not expect w
    // and h to be set.
    EXPECT_THROW(TExifInfo::ScaledThumbnailSize(0, 10, w, h), EZeroDivide);
}

class Thumbnails : public ::testing::Test {
  protected:
    // The block, its IFD1's thumbnail offset (0x0201, a LONG) set to where the trailer lies.
    static Bytes WithThumbnailAtTrailer(TiffBuilder& b) {
        // Build() has to come first, since TrailerOffset() is read from its layout. The search
        // matches a little-endian entry: tag bytes 01 02, then type 4. The value field starts 8
        // bytes into the 12-byte entry, after tag, type and count, and is filled low byte first.
        Bytes tiff = b.Build();
        // Looked for before the trailer: a picture's bytes can hold the same pattern.
        for (size_t i = 0; i + 12 <= b.TrailerOffset(); ++i)
            if (tiff[i] == 0x01 && tiff[i + 1] == 0x02 && tiff[i + 2] == 4) {
                for (int k = 0; k < 4; ++k)
                    tiff[i + 8 + k] = static_cast<uint8_t>(b.TrailerOffset() >> (8 * k));
                break;
            }
        return tiff;
    }
    // The counter gives every file of a test its own name, so a case in a loop never reads what an
    // earlier one left.
    std::string Write(const Bytes& bytes) {
        const std::string f = dir.File("t" + std::to_string(n++) + ".jpg");
        test::WriteFile(f, bytes);
        return f;
    }
    test::TempDir dir;
    int n = 0;
};

// A picture that cannot be decoded (here: a process libjpeg-turbo lacks) keeps the thumbnail it has when
// its block is written with one: it is not lost for a change of text.
TEST_F(Thumbnails, APictureThatCannotBeDecodedKeepsItsThumbnail) {
    const Bytes embedded = Picture(40, 30);
    TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Make")};
    // The offset 0 is a placeholder that WithThumbnailAtTrailer replaces; the length is the true
    // one, so the copy kept after the write can be compared in full.
    b.ifd1 = {Entry::Short(0x0103, {6}), Entry::Long(0x0201, {0}), Entry::Long(0x0202, {embedded.size()})};
    b.trailer = embedded;
    const Bytes tiff = WithThumbnailAtTrailer(b);
    // The main frame's marker made one libjpeg-turbo does not decode (lossless): the last SOF0 of
    // the file, after the block with the thumbnail's own.
    Bytes jpeg = test::JpegWithExif(tiff);
    for (size_t i = jpeg.size() - 1; i > 0; --i)
        if (jpeg[i - 1] == 0xFF && jpeg[i] == 0xC0) {
            jpeg[i] = 0xC3;
            break;
        }
    const std::string f = Write(jpeg);
    TExifInfo info;
    info.SetImageFileName(f);
    ASSERT_EQ(info.ThmJPEGInterchangeFormatLength(), embedded.size());
    info.SetArtist(u"Someone");
    // With true the writer would make a new thumbnail from the main picture. That cannot be
    // decoded here, so the embedded one has to be carried over while the artist is still written.
    ASSERT_TRUE(info.WriteExif(f, true));
    TExifInfo after;
    after.SetImageFileName(f);
    EXPECT_EQ(after.Artist(), u"Someone");
    ASSERT_EQ(after.ThmJPEGInterchangeFormatLength(), embedded.size());
    const Bytes file = test::ReadFile(f);
    // The thumbnail's offset counts from the TIFF header, so the header's own position in the file
    // is added to reach its bytes.
    const auto at = static_cast<size_t>(after.OffsetCardinalPoint() + after.ThmJPEGInterchangeFormat());
    const Bytes kept(file.begin() + static_cast<std::ptrdiff_t>(at),
                     file.begin() + static_cast<std::ptrdiff_t>(at + embedded.size()));
    // Counting the equal leading bytes makes a failure name the first position that differs
    // instead of printing two whole pictures. Both have the same size, so one bound is enough.
    size_t differs = 0;
    while (differs < kept.size() && kept[differs] == embedded[differs]) ++differs;
    EXPECT_EQ(differs, embedded.size()) << "the same bytes";
}

TEST_F(Thumbnails, EmbeddedJpegIsReadAtItsOffsetWhateverItsLengthSays) {
    const Bytes embedded = Picture(40, 30);
    TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Make")};
    // The stated length is 5 although the picture is far longer. Getting all of its bytes back
    // shows that the length entry does not cut the read short.
    b.ifd1 = {Entry::Short(0x0103, {6}), Entry::Long(0x0201, {0}), Entry::Long(0x0202, {5})};
    b.trailer = embedded;
    const Bytes tiff = WithThumbnailAtTrailer(b);
    const std::string f = Write(WithExif(Picture(640, 480), tiff));
    TExifInfo info;
    info.SetImageFileName(f);
    // Reading into a TJPEGImage hands over the stored bytes, while reading into a TBitmap decodes
    // them. The two overloads are checked one after the other.
    TJPEGImage thumb;
    info.GetThumbnail(thumb);
    EXPECT_EQ(thumb.Data(), embedded);
    TBitmap bitmap;
    info.GetThumbnail(bitmap);
    EXPECT_EQ(bitmap.Width(), 40);
    EXPECT_EQ(bitmap.Height(), 30);
    // The stream stands at 0, where the main picture begins. As the block names a usable
    // thumbnail, the engine goes to that offset and does not take the picture under the stream's
    // position.
    TFileStream stream(f, TFileStream::Mode::fmOpenRead);
    TJPEGImage fromStream;
    info.GetThumbnail(fromStream, &stream);
    EXPECT_EQ(fromStream.Data(), embedded);
}

// A picture's JPEG bytes with its frame header claiming another size.
Bytes WithClaimedSize(Bytes jpeg, uint16_t width, uint16_t height) {
    // In a frame header the marker (2 bytes), length (2) and precision (1) come before the size,
    // so the height is at i + 5 and the width at i + 7, both high byte first. Only the header
    // changes: the coded data still holds the small picture. The search starts after SOI and stops
    // at the first baseline frame.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8), jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8), jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return jpeg;
}

TEST_F(Thumbnails, AnEmbeddedThumbnailClaimingAHugeSizeIsNotDecodedWhole) {
    // 65500 x 65500 (libjpeg-turbo's largest) would ask for 12 GB, and 100 MB even at 1/8 (any
    // single allocation over 1 GiB aborts these tests).
    TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Make")};
    b.trailer = WithClaimedSize(Picture(40, 30), 65500, 65500);
    b.ifd1 = {Entry::Short(0x0103, {6}), Entry::Long(0x0201, {0}), Entry::Long(0x0202, {200})};
    // The first Build() only serves to learn where the trailer lies. Replacing one LONG by another
    // does not change the layout, so the second Build() puts the trailer at the same offset.
    b.Build();
    b.ifd1[1] = Entry::Long(0x0201, {b.TrailerOffset()});
    TExifInfo info;
    info.SetImageFileName(Write(WithExif(Picture(64, 48), b.Build())));
    TJPEGImage jpeg;
    // Taking the JPEG itself needs no decoding, so this succeeds and the width comes from the
    // header. Only the bitmap below has to be decoded, and that is what is refused.
    info.GetThumbnail(jpeg);
    EXPECT_EQ(jpeg.Width(), 65500);
    TBitmap bitmap;
    EXPECT_THROW(info.GetThumbnail(bitmap), EInvalidGraphic);
}

TEST(Decoding, AHugeProgressivePictureIsRefusedBeforeItsDecodeHoldsIt) {
    // 45 bytes (after one found by fuzzing): a progressive frame of 40000 x 20000. At 1/8 it would
    // fit the pixel bound, but its decode would hold every coefficient of the picture, 1.6 GB.
    TMemoryStream s(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01,
                          0x01, 0x00, 0x00, 0x60, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xC2, 0x00, 0x0B,
                          0x08, 0x4E, 0x20, 0x9C, 0x40, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xDA, 0x00,
                          0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0xFF, 0xD9});
    TJPEGImage jpeg;
    jpeg.LoadFromStream(s);
    ASSERT_EQ(jpeg.Width(), 40000);
    try {
        // The bound is 33,554,432 pixels. At 1/8 the picture would be 5000 x 2500, or 12,500,000,
        // so the bound on the output alone would let it through; the 800,000,000 source pixels are
        // what count.
        jpeg.Decode(0, 0, int64_t{1} << 25);
        ADD_FAILURE() << "decoded";
    } catch (const EInvalidGraphic& e) {
        // Refused for its size, before the decoder starts (not for its missing data after it).
        EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
}

TEST(Decoding, APixelBoundPicksTheLargestScaleUnderIt) {
    TMemoryStream s(Picture(64, 48));
    TJPEGImage jpeg;
    jpeg.LoadFromStream(s);
    // A wanted size of 0 x 0 asks for no reduction and a bound of 0 sets no limit. In the last
    // case 40 x 30 needs the scale 5/8, or 1200 pixels; the bound allows 768, so 4/8 is taken and
    // the result is smaller than wanted. Below 48 pixels not even 1/8 fits and the decode is
    // refused.
    struct Case {
        int minWidth, minHeight;
        int64_t maxPixels;
        int width, height;  // 0 x 0: refused
    } cases[] = {
        {0, 0, 0, 64, 48},                                 // whole
        {0, 0, 64 * 48, 64, 48},                           // whole fits exactly
        {0, 0, 64 * 48 - 1, 56, 42},                       // 7/8, libjpeg-turbo's next factor
        {0, 0, 8 * 6, 8, 6},                               // 1/8 is the smallest scale
        {0, 0, 8 * 6 - 1, 0, 0},     {16, 12, 0, 16, 12},  // reduced to what is wanted
        {40, 30, 32 * 24, 32, 24},                         // the bound wins over the wanted size
    };
    for (const Case& c : cases) {
        if (c.width == 0) {
            EXPECT_THROW(jpeg.Decode(c.minWidth, c.minHeight, c.maxPixels), EInvalidGraphic) << c.maxPixels;
            continue;
        }
        const TBitmap b = jpeg.Decode(c.minWidth, c.minHeight, c.maxPixels);
        EXPECT_EQ(b.Width(), c.width) << c.minWidth << " " << c.maxPixels;
        EXPECT_EQ(b.Height(), c.height) << c.minWidth << " " << c.maxPixels;
    }
}

TEST_F(Thumbnails, WithoutAUsableEmbeddedJpegTheMainPictureIsReduced) {
    // Each case lacks an embedded JPEG in another way, and codes lists the errors reported on the
    // way. Only a JPEG-compressed IFD1 without the offset entry reports one, -7; an offset of 0,
    // an uncompressed thumbnail or no IFD1 at all falls back silently.
    struct Case {
        const char* name;
        std::vector<Entry> ifd1;
        std::vector<int32_t> codes;
    } cases[] = {
        {"NoIfd1", {}, {}},
        {"OffsetZero", {Entry::Short(0x0103, {6}), Entry::Long(0x0201, {0})}, {}},
        {"Uncompressed", {Entry::Short(0x0103, {1}), Entry::Long(0x0111, {8})}, {}},
        {"NoOffsetEntry", {Entry::Short(0x0103, {6})}, {-7}},
    };
    for (const Case& c : cases) {
        TiffBuilder b;
        b.ifd0 = {Entry::Ascii(0x010F, "Make")};
        b.ifd1 = c.ifd1;
        const std::string f = Write(WithExif(Picture(640, 480), b.Build()));
        TExifInfo info;
        info.SetImageFileName(f);
        test::Recorder r;
        r.suppress = true;
        r.Attach(info);
        TJPEGImage thumb;
        info.GetThumbnail(thumb);
        // 640 x 480 scales by exactly 1/4, so nothing is lost to truncation here.
        EXPECT_EQ(thumb.Width(), 160) << c.name;
        EXPECT_EQ(thumb.Height(), 120) << c.name;
        EXPECT_EQ(r.codes, c.codes) << c.name;
    }
}

TEST_F(Thumbnails, AGivenStreamIsUsedFromWhereItStands) {
    TExifInfo info;  // no block read: no IFD1
    // The seven leading zeros are no JPEG, so the picture is found only if reading starts at the
    // stream's position and not at its beginning.
    TMemoryStream stream(Bytes(7, 0) + Picture(300, 100));
    stream.SetPosition(7);
    TJPEGImage thumb;
    info.GetThumbnail(thumb, &stream);
    EXPECT_EQ(thumb.Width(), 159) << "300 x (160 / 300) truncates";
    EXPECT_EQ(thumb.Height(), 53);
    // The first call read the stream to its end and did not rewind it. A caller who wants to use a
    // stream twice has to set the position again.
    EXPECT_THROW(info.GetThumbnail(thumb, &stream), EInvalidGraphic) << "a stream left at its end";
}

TEST_F(Thumbnails, TheReducedCopyLooksLikeTheFullPictureScaledDown) {
    const Bytes picture = Picture(1600, 1200);
    TJPEGImage full;
    TMemoryStream s(picture);
    full.LoadFromStream(s);
    TBitmap reference;
    reference.SetSize(160, 120);
    // The reference is decoded at full size and then stretched, while the engine may let the
    // decoder reduce the picture first. The test compares these two ways.
    reference.StretchDraw(160, 120, full.Decode());
    TExifInfo info;
    // Loading the full picture above moved the stream to its end, and GetThumbnail reads from
    // where the stream stands.
    s.SetPosition(0);
    TBitmap thumb;
    info.GetThumbnail(thumb, &s);
    // The loop below reads 160 pixels from each row pointer, so a narrower bitmap has to stop the
    // test here.
    ASSERT_EQ(thumb.Width(), 160);
    double error = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160 * 3; ++x) error += std::abs(thumb.Pixel(0, y)[x] - reference.Pixel(0, y)[x]);
    // The sum is spread over 160 * 120 * 3 = 57,600 channel values. A mean of 3 out of 255 leaves
    // room for the different filters but not for a shifted, mirrored or wrongly coloured picture.
    EXPECT_LT(error / (160 * 120 * 3), 3.0) << "mean difference per channel";
}

// ---- writing directories ----

class Serializer : public ::testing::Test {
  protected:
    // Lets a test choose the byte order directly, without having to read a block that is written
    // in it.
    struct Info : TExifInfo {
        void SetOrder(uint16_t o) { SetByteOrder(o); }
    } info;
    // The lead bytes stand where the TIFF header would be, and offsets count from position 0, so
    // the first directory is at 8. The lead is cut off the result: what the entries call offset 38
    // is index 30 of the returned bytes. Saving also updates the pointers and data offsets held in
    // the items, which the tests read afterwards.
    Bytes Save(TEntryItems& items, bool linkNext, int64_t cardinal = 8) {
        TMemoryStream m;
        const Bytes lead(static_cast<size_t>(cardinal), 0xAA);
        m.WriteBuffer(lead.data(), cardinal);
        items.SetCardinalPoint(0);
        items.SaveToStream(m, linkNext);
        return Bytes(m.Bytes().begin() + cardinal, m.Bytes().end());
    }
    // The top byte is made unsigned before the shift, because a value of 0x80 or more would not
    // fit a signed int when moved up by 24 bits.
    static uint32_t Le32(const Bytes& b, size_t at) {
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
    }
};

TEST_F(Serializer, LayoutPointersAndLink) {
    info.SetOrder(kLittleEndian);
    for (bool link : {true, false}) {
        TEntryItems& items = info.Entrys();
        items.Clear();
        items.AddTag(0x0112).AddData(uint64_t{1}, ftShort);
        // The pointer's value is only a placeholder; SaveToStream sets it to where it puts the
        // Exif directory.
        items.AddTag(0x8769).SetULongData(0, 0);
        TEntryItem& e = items.AddTag(0x9209);
        e.SetIFD(eiExif);
        e.AddData(uint64_t{0}, ftShort);
        const Bytes out = Save(items, link);
        // IFD0 has two entries and takes 2 + 2 * 12 + 4 = 30 bytes, from 8 to 38. The Exif
        // directory has one and takes 18, ending at 56. Without the 8 lead bytes 48 are left.
        ASSERT_EQ(out.size(), 56u - 8);
        EXPECT_EQ(items.Find(0x8769, eiTIFF)->GetULongData(0), 38u);
        // Skips the 2-byte count, the whole first entry, and the tag, type and count of the
        // second, which take 8 bytes.
        EXPECT_EQ(Le32(out, 2 + 12 + 8), 38u) << "the pointer as written";
        // The link follows the last entry. When asked for, it names the end of everything written,
        // 56, where the next directory is expected to be appended.
        EXPECT_EQ(Le32(out, 2 + 24), link ? 56u : 0u) << "IFD0's link";
        EXPECT_EQ(out[30], 1) << "the Exif directory's count at offset 38";
    }
}

TEST_F(Serializer, ValuesAsWritten) {
    // A value shorter than four bytes stands at the start of the value field in either byte order:
    // the SHORT 0x0102 gives 1 2 0 0 in big-endian, not 0 0 1 2. Clearing an entry removes its
    // values but keeps its type, and an entry that never got a value is written with type 0 and
    // count 0.
    struct Case {
        const char* name;
        uint16_t order;
        std::function<void(TEntryItem&)> make;
        Bytes entry;  // the 12 bytes
    } cases[] = {
        {"RationalWithoutValues",
         kLittleEndian,
         [](TEntryItem& e) { e.AddData(uint64_t{0}, ftRational), e.Clear(); },
         {0x01, 0x00, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"NewLong",
         kBigEndian,
         [](TEntryItem& e) { e.SetULongData(0, 0x01020304); },
         {0x00, 0x01, 0, 4, 0, 0, 0, 1, 1, 2, 3, 4}},
        {"ShortInBigEndian",
         kBigEndian,
         [](TEntryItem& e) { e.AddData(uint64_t{0x0102}, ftShort); },
         {0x00, 0x01, 0, 3, 0, 0, 0, 1, 1, 2, 0, 0}},
        {"FreshEntry", kLittleEndian, [](TEntryItem&) {}, {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        info.SetOrder(c.order);
        info.Entrys().Clear();
        c.make(info.Entrys().AddTag(1));
        // The directory begins with its 2-byte count, so the single entry is at 2 to 14.
        const Bytes out = Save(info.Entrys(), false);
        EXPECT_EQ(Bytes(out.begin() + 2, out.begin() + 14), c.entry) << c.name;
    }
    // A DOUBLE 1.0 little-endian, out of line after the directory.
    info.SetOrder(kLittleEndian);
    info.Entrys().Clear();
    info.Entrys().AddTag(1).AddData(std::bit_cast<uint64_t>(1.0), ftDouble);
    const Bytes out = Save(info.Entrys(), false);
    // 1.0 is 0x3FF0000000000000, so its zero bytes come first in little-endian. Taking the last 8
    // bytes also shows that nothing is written after an even-sized value.
    EXPECT_EQ(Bytes(out.end() - 8, out.end()), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST_F(Serializer, EntriesAreWrittenInTagOrderAndOffsetsStayEven) {
    info.SetOrder(kLittleEndian);
    TEntryItems& items = info.Entrys();
    items.Clear();
    items.AddTag(0x0131).SetStringData(u"abcd");  // 5 bytes, out of line, odd
    items.AddTag(0x010F).SetStringData(u"Canon");
    const Bytes out = Save(items, false);
    // out[2] is the low byte of the first entry's tag, just after the count. The entries were
    // added the other way round, so the writer must have sorted them.
    EXPECT_EQ(out[2], 0x0F) << "0x010F first";
    EXPECT_EQ(items.Find(0x010F, eiTIFF)->DataOffset() % 2, 0u);
    EXPECT_EQ(items.Find(0x0131, eiTIFF)->DataOffset() % 2, 0u);
    // "abcd" with its NUL takes 5 bytes, so one byte of padding is needed to keep whatever follows
    // it at an even offset, including a directory linked after this one.
    EXPECT_EQ(out.size() % 2, 0u);
}

TEST_F(Serializer, APointerWithoutItsDirectoryGetsAnEmptyOne) {
    info.SetOrder(kLittleEndian);
    TEntryItems& items = info.Entrys();
    items.Clear();
    items.AddTag(0x8825).SetULongData(0, 0);
    TEntryItem& interop = items.AddTag(0x0001);
    interop.SetIFD(eiInteroperability);
    interop.SetStringData(u"R98");
    items.AddTag(0x8769).SetULongData(0, 0);
    items.AddTag(0xA005).SetIFD(eiExif);  // Exif holds only the Interoperability pointer
    const Bytes out = Save(items, false);
    // The pointers are read from the items after saving. Offset 8 is index 0 of out, hence the
    // subtraction below, and an empty directory shows as a count of 0.
    const uint32_t gps = items.Find(0x8825, eiTIFF)->GetULongData(0);
    const uint32_t interopAt = items.Find(0xA005, eiExif)->GetULongData(0);
    EXPECT_NE(gps, interopAt) << "the GPS pointer never names another directory";
    EXPECT_EQ(out[gps - 8], 0) << "an empty GPS directory";
    EXPECT_EQ(out[gps - 8 + 1], 0);
    // DataSize() has to agree with what was written, including the empty directory; sizes worked
    // out from it would otherwise be off.
    EXPECT_EQ(items.DataSize(), out.size());
}

// ---- setters ----

TEST(Setters, TextsDatesNumbersAndBlocks) {
    TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "Old"), Entry::Ascii(0x0132, "2000:01:01 00:00:00")};
    b.exif = {Entry::Short(0xA301, {1})};
    b.ifd1 = {Entry::Ascii(0x0132, "2000:01:01 00:00:00")};
    auto info = test::ReadEngine(b);
    test::Recorder r;
    r.suppress = true;
    r.Attach(*info);
    // The existing entry is changed in place, so Make is still at index 0. The count of 6 is the
    // five letters and the closing NUL.
    info->SetMake(u"Nikon");
    EXPECT_EQ(info->Entrys()[0].ExifDataCount(), 6u);
    EXPECT_EQ(info->Make(), u"Nikon");
    // Make accepts plain text only: the refusal is reported as -4 through the error handler and
    // the earlier value stays.
    info->SetMake(u"日本");
    EXPECT_EQ(r.codes, std::vector<int32_t>{-4});
    EXPECT_EQ(info->Make(), u"Nikon") << "refused: unchanged";
    info->SetModel(u"日本");
    EXPECT_EQ(info->Model(), u"日本") << "Model has no text test; stored in CP_ACP";
    // The two characters take two bytes each in the Japanese code page, and the NUL makes five.
    EXPECT_EQ(info->Entrys().Find(0x0110, eiTIFF)->ExifDataCount(), 5u);
    // A date text has a fixed width of 19 characters. The 10 given here are padded with 9 spaces,
    // and a longer text is cut after the seconds.
    info->SetDateTimeText(u"2012:05:06");
    EXPECT_EQ(info->DateTimeText(), u"2012:05:06         ");
    info->SetDateTimeText(u"2012:05:06 07:08:09 and more");
    EXPECT_EQ(info->DateTimeText(), u"2012:05:06 07:08:09");
    info->SetDateTimeOriginal(EncodeDate(2012, 5, 6) + EncodeTime(7, 8, 9, 999));
    EXPECT_EQ(info->DateTimeOriginalText(), u"2012:05:06 07:08:09") << "milliseconds dropped";
    // IFD0 and IFD1 each have their own date, Make and so on; the Thm setters must touch only the
    // second. A date without a time is written as midnight.
    info->SetThmDateTime(EncodeDate(2013, 1, 2));
    EXPECT_EQ(info->ThmDateTimeText(), u"2013:01:02 00:00:00");
    EXPECT_EQ(info->DateTimeText(), u"2012:05:06 07:08:09") << "IFD0 untouched";
    info->SetThmMake(u"Thm");
    EXPECT_EQ(info->ThmMake(), u"Thm");
    EXPECT_EQ(info->Make(), u"Nikon");
    info->SetSubsecTime(45);
    EXPECT_EQ(info->Entrys().Find(0x9290, eiExif)->GetStringData(), u"45");
    // The fraction is stored as text, so even a negative number comes back as it was given.
    info->SetSubsecTimeOriginal(-3);
    EXPECT_EQ(info->SubsecTimeOriginal(), -3);
    // New entries go to the end of the list, so the count taken before the call is the index of
    // the new entry.
    const int32_t before = info->Entrys().Count();
    info->SetFileSource(3);
    const TEntryItem& source = info->Entrys()[before];
    EXPECT_EQ(source.Tag(), 0xA300) << "appended after the existing entries";
    EXPECT_EQ(source.Format(), ftUndefined);
    // UNDEFINED values are held as a memory stream and not as a number, so the one byte is
    // compared through the stream.
    EXPECT_EQ(std::get<std::unique_ptr<TMemoryStream>>(source.Data(0))->Bytes(), Bytes{3});
    info->SetSceneType(1);
    EXPECT_EQ(info->Entrys().Find(0xA301, eiExif)->Format(), ftUndefined) << "a SHORT entry turned UNDEFINED";
    EXPECT_EQ(info->SceneType(), 1);
}

TEST(Setters, UserComments) {
    struct Case {
        TExifUserCommentStyle code;
        String text;
        // The stored value is an 8-byte character code followed by the text. Unicode text is
        // little-endian with a byte order mark in front, and JIS text is wrapped in escape
        // sequences that switch the character set on and off. The Unicode literal is split after
        // \xFE because the A behind it would be read as another hex digit.
        Bytes stored;
    } cases[] = {
        {ucAscii, u"ABC", test::FromString("ASCII\0\0\0ABC"s)},
        {ucUnicode, u"ABC",
         test::FromString("UNICODE\0\xFF\xFE"
                          "A\0B\0C\0"s)},
        {ucUnknown, u"ABC", test::FromString("\0\0\0\0\0\0\0\0ABC"s)},
        {ucJIS, u"日本", test::FromString("JIS\0\0\0\0\0\x1B$BF|K\\\x1B(B"s)},
    };
    for (const Case& c : cases) {
        TExifInfo info;
        info.WriteUserComment(c.text, c.code);
        EXPECT_EQ(std::get<std::unique_ptr<TMemoryStream>>(*info.FindTagData(0x9286, eiExif, false))->Bytes(),
                  c.stored);
        EXPECT_EQ(info.UserComment(), c.text);
    }
    TExifInfo jis;
    jis.WriteUserComment(u"x", ucJIS);
    jis.SetUserComment(u"日本");
    EXPECT_EQ(jis.UserCommentStyle(), ucJIS) << "the setter keeps the character code";
    TExifInfo none;
    // With no earlier comment to take a code from, plain ASCII text is stored with an undefined
    // code.
    none.SetUserComment(u"abc");
    EXPECT_EQ(none.UserCommentStyle(), ucUndefined);
    TExifInfo refused;
    test::Recorder r;
    r.suppress = true;
    r.Attach(refused);
    // A character code named by the caller is not replaced by one that would fit: the call reports
    // -4 and leaves no entry behind.
    refused.WriteUserComment(u"日本", ucAscii);
    EXPECT_EQ(r.codes, std::vector<int32_t>{-4});
    EXPECT_FALSE(refused.TagExists(0x9286, eiExif));
}

// A text the code page cannot hold is refused as characters from 256 up are, never written with
// "?" in its place; a comment beyond ASCII goes as Unicode.
TEST(Setters, TextsTheCodePageCannotHoldAreRefused) {
    struct Case {
        String text;
        bool written;
    } cases[] = {
        {u"Zoe Angstrom (c)", true},
        {u"撮影者", true},                               // the Japanese code page holds it
        {u"Zo\u00eb \u00c5ngstr\u00f6m \u00a9", false},  // below 256, but not in code page 932
        {u"\u00e9t\u00e9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        TExifInfo info;
        test::Recorder r;
        r.suppress = true;
        r.Attach(info);
        info.SetModel(c.text);
        // A refused text must not leave an empty Model entry, so the entry's existence is checked
        // as well as the code.
        EXPECT_EQ(info.TagExists(0x0110, eiTIFF), c.written);
        EXPECT_EQ(r.codes, c.written ? std::vector<int32_t>{} : std::vector<int32_t>{-4});
        if (c.written) {
            EXPECT_EQ(info.Model(), c.text);
        }
    }
    TExifInfo comment;
    // Here no code is given and no comment exists yet, so the setter is free to choose one that
    // holds the text.
    comment.SetUserComment(u"日本語のコメント");
    EXPECT_EQ(comment.UserCommentStyle(), ucUnicode);
    EXPECT_EQ(comment.UserComment(), u"日本語のコメント");
    comment.SetUserComment(u"plain");
    EXPECT_EQ(comment.UserCommentStyle(), ucUnicode) << "an ASCII comment keeps the block's code";
}

// A Nikon note ("Nikon\0", version 2, a TIFF header of its own) whose preview directory lies past
// the size its entry states: the bytes it reaches are kept with the note, and a written block still
// has them where the note's offsets find them.
TEST(NikonNotes, KeepTheDirectoriesTheyReachPastTheirSize) {
    // The note: its header, one entry pointing at a directory (patched below), no next.
    Bytes note = test::FromString("Nikon\0\x02\x10\0\0II*\0\x08\0\0\0"s);
    // The pointer's value is in the last 8 bytes together with the link, both 0 for now. The note
    // is 10 + 8 + 18 = 36 bytes long, and its entry states just that.
    note = note + Bytes{1, 0, 0x11, 0, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The preview directory, after the block: one entry, no next.
    const Bytes preview = {1, 0, 0x01, 0x02, 4, 0, 1, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0};
    test::TiffBuilder b;
    b.ifd0 = {Entry::Ascii(0x010F, "NIKON")};
    b.exif = {Entry::Undefined(0x927C, note)};
    b.trailer = preview;
    Bytes tiff = b.Build();
    const test::TempDir dir;
    const std::string file = dir.File("nikon.jpg");
    test::WriteFile(file, test::JpegWithExif(tiff));
    uint32_t noteOffset = 0;
    {
        // The file is written once with the pointer still 0, only to learn where the note lands.
        // Patching four bytes moves nothing, so the offset also holds for the final file.
        TExifInfo probe;
        probe.SetImageFileName(file);
        noteOffset = probe.Entrys().Find(0x927C, eiExif)->Offset();
    }
    // The pointer, counted from the note's own TIFF header, set to the trailer.
    const uint32_t pointer = b.TrailerOffset() - (noteOffset + 10);
    // The pointer field follows the note's own 10-byte header, its 8-byte TIFF header, the 2-byte
    // count and the 8 bytes of tag, type and count.
    for (int k = 0; k < 4; ++k)
        tiff[noteOffset + 10 + 8 + 2 + 8 + k] = static_cast<uint8_t>(pointer >> (8 * k));
    test::WriteFile(file, test::JpegWithExif(tiff));
    const auto noteBytes = [](const TExifInfo& info) {
        return std::get<std::unique_ptr<TMemoryStream>>(info.Entrys().Find(0x927C, eiExif)->Data(0))->Bytes();
    };
    // The pointer counts from the TIFF header inside the note, 10 bytes in. The size is compared
    // first, since a note cut to its stated 36 bytes would end before the directory and the
    // iterators would run past it.
    const auto previewIn = [&](const Bytes& bytes) {
        return bytes.size() >= 10 + pointer + preview.size() &&
               Bytes(bytes.begin() + 10 + pointer, bytes.begin() + 10 + pointer + preview.size()) == preview;
    };
    TExifInfo info;
    info.SetImageFileName(file);
    ASSERT_TRUE(previewIn(noteBytes(info))) << "kept with the note when read";
    // Adding an artist changes the layout around the note, so the write cannot get by with copying
    // the old block.
    info.SetArtist(u"Someone");
    ASSERT_TRUE(info.WriteExif(file, false));
    TExifInfo after;
    after.SetImageFileName(file);
    EXPECT_EQ(after.Artist(), u"Someone");
    const Bytes written = noteBytes(after);
    EXPECT_TRUE(previewIn(written)) << "where the note's offsets find it after a write";
}

TEST(Setters, MakerNote) {
    TExifInfo info;
    TMemoryStream twenty(Bytes(20, 7));
    EXPECT_EQ(info.WriteToMakerNote(twenty, 0), 20);
    // The second note is shorter on purpose: bytes left from the first would make the copy below
    // longer than 10.
    TMemoryStream ten(Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(info.WriteToMakerNote(ten, 0), 10);
    TMemoryStream out(Bytes{0xAA});
    // The copy starts at the stream's position, so the byte already there stays in front of the
    // note.
    out.SetPosition(1);
    EXPECT_EQ(info.CopyFromMakerNote(out), 10);
    EXPECT_EQ(out.Bytes(), (Bytes{0xAA, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    TExifInfo none;
    test::Recorder r;
    r.suppress = true;
    r.Attach(none);
    // With no maker note nothing is copied: the result is 0 and the missing entry is reported as
    // -7.
    EXPECT_EQ(none.CopyFromMakerNote(out), 0);
    EXPECT_EQ(r.codes, std::vector<int32_t>{-7});
}

// ---- WriteExif ----

class Writing : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        test::WriteFile(dir.File(name), bytes);
        return dir.File(name);
    }
    // The smallest block that still uses two directories: the exposure time can be read back only
    // if the Exif pointer was written correctly.
    static TiffBuilder Camera(bool big = false) {
        TiffBuilder b(big);
        b.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Short(0x0112, {1})};
        b.exif = {Entry::Rational(0x829A, {{1, 250}})};
        return b;
    }
    test::TempDir dir;
};

TEST_F(Writing, TheExifSegmentIsReplacedAndEverythingElseKept) {
    const Bytes picture = Picture(64, 48);
    const Bytes app0 = test::Segment(0xFFE0, test::FromString("JFIF\0\1\1\0\0\1\0\1\0\0"s));
    // XMP uses the same APP1 marker as EXIF and differs only in its identifier, so a writer that
    // goes by the marker alone would overwrite it.
    const Bytes xmp = test::Segment(0xFFE1, test::FromString("http://ns.adobe.com/xap/1.0/\0<x/>"s));
    const Bytes com = test::Segment(0xFFFE, test::FromString("a comment"s));
    const Bytes icc = test::Segment(0xFFE2, test::FromString("ICC_PROFILE\0\1\1"s) + Bytes(128, 0));
    const Bytes dqt = test::Segment(0xFFDB, Bytes(65, 1));
    const Bytes rest(picture.begin() + 2, picture.end());
    TiffBuilder b = Camera();
    const Bytes oldTiff = b.Build();
    const Bytes exifSegment = test::Segment(0xFFE1, test::FromString("Exif\0\0"s) + oldTiff);
    // An existing EXIF segment is replaced where it stands, whatever comes before it. Without one
    // the new segment goes directly after SOI, ahead of APP0.
    struct Case {
        const char* name;
        Bytes file;
        Bytes before, after;  // what must stand before and after the new segment
    } cases[] = {
        {"App0ThenApp1", Bytes{0xFF, 0xD8} + app0 + exifSegment + rest, Bytes{0xFF, 0xD8} + app0, rest},
        {"App1First", Bytes{0xFF, 0xD8} + exifSegment + app0 + rest, Bytes{0xFF, 0xD8}, app0 + rest},
        {"NoApp1", Bytes{0xFF, 0xD8} + app0 + rest, Bytes{0xFF, 0xD8}, app0 + rest},
        {"XmpBeforeExif", Bytes{0xFF, 0xD8} + xmp + exifSegment + rest, Bytes{0xFF, 0xD8} + xmp, rest},
        {"CommentFirst", Bytes{0xFF, 0xD8} + com + exifSegment + rest, Bytes{0xFF, 0xD8} + com, rest},
        {"IccProfileFirst", Bytes{0xFF, 0xD8} + icc + app0 + exifSegment + rest,
         Bytes{0xFF, 0xD8} + icc + app0, rest},
        {"QuantisationTableFirst", Bytes{0xFF, 0xD8} + dqt + exifSegment + rest, Bytes{0xFF, 0xD8} + dqt,
         rest},
    };
    for (const Case& c : cases) {
        const std::string f = Write("w.jpg", c.file);
        TiffBuilder source = Camera();
        // The engine's data comes from a block in memory and not from the file written to, so the
        // test also covers putting one picture's data into another.
        auto info = test::ReadEngine(source);
        info->SetArtist(u"Someone");
        ASSERT_TRUE(info->WriteExif(f, false)) << c.name;
        const Bytes out = test::ReadFile(f);
        ASSERT_GT(out.size(), c.before.size() + 4) << c.name;
        EXPECT_TRUE(std::equal(c.before.begin(), c.before.end(), out.begin())) << c.name;
        const size_t seg = c.before.size();
        EXPECT_EQ(out[seg], 0xFF);
        EXPECT_EQ(out[seg + 1], 0xE1);
        // The length field counts itself but not the marker, so the next segment starts at seg + 2
        // + length.
        const size_t length = (out[seg + 2] << 8) | out[seg + 3];
        EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(seg + 2 + length), out.end()), c.after)
            << c.name;
        // These 14 bytes are the 6-byte identifier and the 8-byte TIFF header, whose first
        // directory follows at offset 8.
        EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(seg + 4),
                        out.begin() + static_cast<std::ptrdiff_t>(seg + 18)),
                  test::FromString("Exif\0\0II*\0\x08\0\0\0"s))
            << c.name;
        TExifInfo back;
        back.SetImageFileName(f);
        EXPECT_EQ(back.Artist(), u"Someone") << c.name;
        EXPECT_EQ(back.ExposureTime().Text(), u"1/250") << c.name;
        EXPECT_EQ(back.JpegWidth(), 64) << "the frame walk lands on the segment after the new one";
        EXPECT_EQ(back.ThmEntrys().Count(), 0) << c.name;
        EXPECT_EQ(test::ExifSegments(out), 1u) << c.name;
    }
}

TEST_F(Writing, ExactlyOneExifBlockAfterWritingByExiftoolsWordToo) {
    if (!test::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is needed (scripts/deps.sh installs it)";
    const Bytes picture = Picture(64, 48);
    const Bytes rest(picture.begin() + 2, picture.end());
    const Bytes exifSegment = test::Segment(0xFFE1, test::FromString("Exif\0\0"s) + Camera().Build());
    const Bytes com = test::Segment(0xFFFE, test::FromString("a comment"s));
    // exiftool's warnings, but for the tags a camera writes that these small blocks lack.
    auto warnings = [](const std::string& f) {
        std::set<std::string> found;
        // The line starting with "Validate" is left out as well: it is a summary and counts the
        // warnings that are ignored here.
        std::istringstream lines(test::Run({"exiftool", "-validate", "-warning", "-error", "-a", f}).out);
        for (std::string line; std::getline(lines, line);)
            if (line.find("Missing required") == std::string::npos && line.rfind("Validate", 0) != 0)
                found.insert(line);
        return found;
    };
    // One file has a block to replace and the other has none, so both replacing and inserting are
    // checked.
    for (const Bytes& file : {Bytes{0xFF, 0xD8} + com + exifSegment + rest, Bytes{0xFF, 0xD8} + com + rest}) {
        const std::string f = Write("v.jpg", file);
        // The warnings have to be taken before the write, because the file is overwritten in
        // place. Comparing with them allows what the picture itself brings along.
        const std::set<std::string> before = warnings(f);
        TExifInfo info;
        info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
        info.SetImageFileName(f);
        info.SetArtist(u"Someone");
        ASSERT_TRUE(info.WriteExif(f, true));
        EXPECT_EQ(test::ExifSegments(test::ReadFile(f)), 1u);
        EXPECT_EQ(warnings(f), before);
    }
}

TEST_F(Writing, ADamagedSegmentLengthIsRefusedAndTheFileLeftAsItWas) {
    const Bytes picture = Picture(64, 48);
    const Bytes rest(picture.begin() + 2, picture.end());
    const Bytes tiff = Camera().Build();
    // The length counts its own 2 bytes and the 6 of the identifier, so an EXIF segment needs at
    // least 8. The values up to 7 are too short in different ways, and 0xFFFF reaches past the end
    // of this small file.
    for (const uint16_t length : {0, 1, 2, 7, 0xFFFF}) {
        // The segment's own length field, then its identifier and block as they stand.
        const Bytes file =
            Bytes{0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)} +
            test::FromString("Exif\0\0"s) + tiff + rest;
        const std::string f = Write("len.jpg", file);
        TiffBuilder source = Camera();
        auto info = test::ReadEngine(source);
        try {
            info->WriteExif(f, false);
            ADD_FAILURE() << "no refusal for length " << length;
        } catch (const EExifError& e) {
            EXPECT_EQ(e.Message(), u"TExifInfo: 有効な画像ファイルではありません") << length;
        }
        EXPECT_EQ(test::ReadFile(f), file) << length;
    }
}

TEST_F(Writing, AValueHeldInAFormItsTypeDoesNotDescribeIsRefused) {
    // Written as they are held, these would put more bytes than their entries reserve and shift
    // every offset after them.
    const Bytes picture = Picture(32, 32);
    // Both places a value can stand are tried: in the entry's own four bytes, and out of line
    // after the directory.
    for (const bool inline_ : {true, false}) {
        const std::string f = Write("shift.jpg", picture);
        TExifInfo info;
        info.SetMake(u"Canon");
        TEntryItem& odd = info.Entrys().AddTag(0x0131);
        if (inline_) {
            odd.AddData(AnsiString("abcdef"), ftByte);  // one BYTE value of six bytes
        } else {
            odd.AddData(uint64_t{1}, ftLong);
            odd.AddData(AnsiString("abcdefgh"), ftLong);  // two LONGs reserve 8 bytes, 12 written
        }
        EXPECT_THROW(info.WriteExif(f, false), EExifError) << inline_;
        // The refusal has to come before the destination is touched, so the picture must be
        // unchanged.
        EXPECT_EQ(test::ReadFile(f), picture) << inline_;
    }
}

TEST_F(Writing, AFormerUncompressedThumbnailLeavesNothingBehind) {
    const std::string f = Write("strips.jpg", Picture(64, 48));
    TExifInfo info;
    info.SetMake(u"Canon");
    TEntryItems& thm = info.ThmEntrys();
    // These describe an uncompressed 80 x 60 picture in one strip: 80 * 60 * 3 = 14,400 bytes.
    // Left beside the JPEG entries, they would point readers at data that is not in the new block.
    const std::pair<uint16_t, uint64_t> strips[] = {{0x0100, 80},    {0x0101, 60},  {0x0102, 8}, {0x0103, 1},
                                                    {0x0106, 2},     {0x0111, 500}, {0x0115, 3}, {0x0116, 60},
                                                    {0x0117, 14400}, {0x011C, 1}};
    for (const auto& [tag, value] : strips)
        thm.AddTag(tag).AddData(value, tag == 0x0111 || tag == 0x0117 ? ftLong : ftShort);
    ASSERT_TRUE(info.WriteExif(f, true));
    TExifInfo back;
    back.SetImageFileName(f);
    std::vector<uint16_t> tags;
    // Only IFD1's own entries are compared, sorted so that the order of the list does not matter.
    // What stays is the compression, now 6, the resolution and the JPEG's offset and length.
    for (int32_t i = 0; i < back.ThmEntrys().Count(); ++i)
        if (back.ThmEntrys()[i].IFDNumber() == eiTIFF) tags.push_back(back.ThmEntrys()[i].Tag());
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<uint16_t>{0x0103, 0x011A, 0x011B, 0x0128, 0x0201, 0x0202}));
    EXPECT_EQ(back.ThmCompression(), 6);
}

TEST_F(Writing, ByteOrdersOfTheHeader) {
    struct Case {
        // A function builds the engine for each case when its turn comes. One that read a block
        // keeps that block's byte order, and one that read nothing writes little-endian.
        std::function<std::unique_ptr<TExifInfo>()> engine;
        Bytes header;
    } cases[] = {
        {[] {
             TiffBuilder b = Camera(true);
             return test::ReadEngine(b);
         },
         test::FromString("MM\0*\0\0\0\x08"s)},
        {[] {
             TiffBuilder b = Camera(false);
             return test::ReadEngine(b);
         },
         test::FromString("II*\0\x08\0\0\0"s)},
        {[] { return std::make_unique<TExifInfo>(); }, test::FromString("II*\0\x08\0\0\0"s)},
    };
    for (const Case& c : cases) {
        const std::string f = Write("o.jpg", Picture(32, 32));
        auto info = c.engine();
        info->SetSoftware(u"Tarvelo");
        ASSERT_TRUE(info->WriteExif(f, false));
        const Bytes out = test::ReadFile(f);
        // The header is at 12: SOI 2, marker 2, length 2 and identifier 6. This holds because the
        // picture has no EXIF segment, so the new one comes right after SOI.
        EXPECT_EQ(Bytes(out.begin() + 12, out.begin() + 20), c.header);
        TExifInfo back;
        back.SetImageFileName(f);
        EXPECT_EQ(back.Software(), u"Tarvelo");
    }
}

TEST_F(Writing, AThumbnailIsMadeFromTheDestinationsPicture) {
    const std::string f = Write("t.jpg", Picture(640, 480));
    TExifInfo info;
    info.SetMake(u"Canon");
    ASSERT_TRUE(info.WriteExif(f, true));
    TExifInfo back;
    back.SetImageFileName(f);
    EXPECT_EQ(back.ThmCompression(), 6);
    const uint32_t offset = back.ThmJPEGInterchangeFormat(), size = back.ThmJPEGInterchangeFormatLength();
    const Bytes out = test::ReadFile(f);
    // The entry's offset is relative to the TIFF header, while out is the whole file. The four
    // checks below look for SOI and EOI exactly at the ends given by offset and length.
    const size_t at = static_cast<size_t>(back.OffsetCardinalPoint()) + offset;
    EXPECT_EQ(out[at], 0xFF);
    EXPECT_EQ(out[at + 1], 0xD8);
    EXPECT_EQ(out[at + size - 2], 0xFF);
    EXPECT_EQ(out[at + size - 1], 0xD9);
    TJPEGImage thumb;
    back.GetThumbnail(thumb);
    EXPECT_EQ(thumb.Width(), 160);
    EXPECT_EQ(thumb.Height(), 120);
    const size_t length = (out[4] << 8) | out[5];
    // The 16 bytes are the length field (2), the identifier (6) and the TIFF header (8).
    // LayoutSize takes the offset at which its directories start, so IFD1's argument is 8 plus the
    // size of everything in front of it; a different start could change the padding.
    EXPECT_EQ(length, 16 + info.Entrys().LayoutSize(8) +
                          info.ThmEntrys().LayoutSize(8 + info.Entrys().LayoutSize(8)) + size);
    // The length field is at position 4 of the file, so the segment ends at 4 + length. Nothing
    // may follow the thumbnail inside it.
    EXPECT_EQ(at + size, 4 + length) << "the thumbnail ends the segment";
    // Written again without a thumbnail: no IFD1, IFD0's link 0.
    ASSERT_TRUE(back.WriteExif(f, false));
    TExifInfo again;
    again.SetImageFileName(f);
    // The engine read a thumbnail from the file, and writing with false must still leave it out.
    EXPECT_EQ(again.ThmEntrys().Count(), 0);
}

TEST_F(Writing, ThumbnailEntriesOfAnyFormerShapeAreRewritten) {
    // A thumbnail length entry that is a LONG without values, and an offset entry that is ASCII.
    const std::string f = Write("shape.jpg", Picture(64, 48));
    TExifInfo info;
    info.ThmEntrys().AddTag(0x0202).AddData(uint64_t{1}, ftLong);
    info.ThmEntrys()[0].Clear();
    info.ThmEntrys().AddTag(0x0201).SetStringData(u"text");
    info.ThmEntrys().AddTag(0x0103).AddData(uint64_t{1}, ftShort);
    ASSERT_TRUE(info.WriteExif(f, true));
    TExifInfo back;
    back.SetImageFileName(f);
    EXPECT_EQ(back.ThmCompression(), 6);
    TJPEGImage thumb;
    back.GetThumbnail(thumb);
    // The picture is smaller than 160 x 120, so the thumbnail keeps its size and is not enlarged.
    EXPECT_EQ(thumb.Width(), 64);
    EXPECT_EQ(back.ThmJPEGInterchangeFormatLength(), thumb.Data().size());
}

TEST_F(Writing, MissingPointersAreAddedAndEmptyEnginesStillWriteAReadableBlock) {
    const std::string f = Write("p.jpg", Picture(32, 32));
    TExifInfo info;
    info.SetDateTimeOriginalText(u"2012:05:06 07:08:09");  // an Exif entry, nothing pointing at it
    // The writer has to add the Exif pointer to IFD0 itself; without it the date would be in the
    // file but no reader would reach it.
    ASSERT_TRUE(info.WriteExif(f, false));
    TExifInfo back;
    back.SetImageFileName(f);
    EXPECT_EQ(back.DateTimeOriginalText(), u"2012:05:06 07:08:09");
    TExifInfo empty;
    // This writes over the block from above, so an IFD0 without entries must still be valid and
    // lead to IFD1 through its link.
    ASSERT_TRUE(empty.WriteExif(f, true));
    TExifInfo emptyBack;
    emptyBack.SetImageFileName(f);
    EXPECT_EQ(emptyBack.Entrys().Count(), 0);
    EXPECT_EQ(emptyBack.ThmCompression(), 6);
}

TEST_F(Writing, RefusalsLeaveTheFileAsItWas) {
    TExifInfo info;
    info.SetMake(u"Canon");
    // A missing file gives false and no exception, and must not be created. A file that is there
    // but is no JPEG raises EExifError instead.
    EXPECT_FALSE(info.WriteExif(dir.File("missing.jpg"), false));
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.jpg")));
    const Bytes text = test::FromString("not a picture at all");
    const std::string t = Write("text.jpg", text);
    try {
        info.WriteExif(t, false);
        ADD_FAILURE() << "no exception";
    } catch (const EExifError& e) {
        EXPECT_EQ(e.Message(), u"TExifInfo: 有効な画像ファイルではありません");
    }
    EXPECT_EQ(test::ReadFile(t), text);
    // A block that cannot fit one APP1 segment.
    const Bytes picture = Picture(64, 48);
    const std::string big = Write("big.jpg", picture);
    TExifInfo huge;
    // A segment states its length in 16 bits, at most 65,535, so 70,000 bytes cannot fit even
    // without a thumbnail.
    TMemoryStream block(Bytes(70000, 1));
    huge.WriteToMakerNote(block, 0);
    try {
        huge.WriteExif(big, false);
        ADD_FAILURE() << "no exception";
    } catch (const EExifError& e) {
        EXPECT_EQ(e.Message(), u"TExifInfo: Exifデータが大きすぎます");
    }
    EXPECT_EQ(test::ReadFile(big), picture);
    // The two files are text.jpg and big.jpg. A third would be a temporary file left from a
    // refused write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "nothing left behind";
}

TEST_F(Writing, AThumbnailThatWouldOverflowTheSegmentIsLeftOut) {
    const std::string f = Write("n.jpg", Picture(640, 480));
    TExifInfo info;
    // The note alone fits, but leaves only 535 of 65,535 bytes for headers, directories and
    // thumbnail together. The write goes through without the thumbnail instead of failing.
    TMemoryStream block(Bytes(65000, 1));
    info.WriteToMakerNote(block, 0);
    ASSERT_TRUE(info.WriteExif(f, true));
    TExifInfo back;
    back.SetImageFileName(f);
    EXPECT_EQ(back.ThmEntrys().Count(), 0);
    EXPECT_EQ(info.ThmEntrys().Count(), 0) << "the thumbnail entries as they were";
    // The entry's 12 bytes and the 65,000 of its value, so the note was written whole.
    EXPECT_EQ(back.Entrys().Find(0x927C, eiExif)->EntrySize(), 65012u);
}

// A Canon maker note: a directory whose two texts are found by offsets from the TIFF header, as
// Canon's are; `at` is the note's own offset, where it must stay for them to be found.
Bytes CanonNote(uint32_t at) {
    Bytes note;
    // Both helpers write the low byte first, so the note fits only a little-endian block.
    auto put16 = [&](uint16_t v) {
        note.push_back(static_cast<uint8_t>(v)), note.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v) { put16(static_cast<uint16_t>(v)), put16(static_cast<uint16_t>(v >> 16)); };
    // Two entries take 2 + 2 * 12 + 4 = 30 bytes, so the first text starts 30 bytes into the note
    // and the second, 20 bytes later, at 50. Both are ASCII with a count of 20.
    put16(2);
    put16(0x0006), put16(2), put32(20), put32(at + 30);  // CanonImageType
    put16(0x0007), put16(2), put32(20), put32(at + 50);  // CanonFirmwareVersion
    put32(0);
    // The explicit length of 20 keeps the closing NULs, which a plain C string would lose: 17
    // letters and 3 NULs, then 13 and 7.
    const std::string type("TARVELO TEST TYPE\0\0\0", 20), firmware("Firmware 1.23\0\0\0\0\0\0\0", 20);
    return note + test::FromString(type) + test::FromString(firmware);
}

class MakerNotes : public Writing {
  protected:
    // A Canon picture whose maker note follows `before` (Exif entries whose data comes first).
    std::string CanonFile(const std::vector<Entry>& before) {
        TiffBuilder b;
        b.ifd0 = {Entry::Ascii(0x010F, "Canon"), Entry::Ascii(0x0110, "Canon EOS 40D")};
        b.exif = before;
        b.exif.push_back(Entry::Undefined(0x927C, CanonNote(0)));
        // The note's texts need its final offset, which is known only after building. A first file
        // with a note for offset 0 shows where it lands, and since the second note has the same
        // size, it lands there too.
        const std::string probe = Write("probe.jpg", WithExif(Picture(640, 480), b.Build()));
        TExifInfo read;
        read.SetImageFileName(probe);
        noteOffset = read.Entrys().Find(0x927C, eiExif)->Offset();
        b.exif.back() = Entry::Undefined(0x927C, CanonNote(noteOffset));
        return Write("canon.jpg", WithExif(Picture(640, 480), b.Build()));
    }
    // What exiftool reads from the maker note.
    static std::string CanonFields(const std::string& f) {
        // -s3 prints the bare values, one to a line in the order asked for. They are right only
        // while the note is at the offset it was made for, so the texts show whether it moved.
        return test::Run({"exiftool", "-s3", "-Canon:CanonImageType", "-Canon:CanonFirmwareVersion", f}).out;
    }
    static uint32_t NoteOffsetIn(const std::string& f) {
        TExifInfo back;
        back.SetImageFileName(f);
        return back.Entrys().Find(0x927C, eiExif)->Offset();
    }
    void SetUp() override {
        if (!test::HaveProgram("exiftool"))
            GTEST_SKIP() << "exiftool is needed (scripts/deps.sh installs it)";
    }
    // Set by CanonFile, so a test must call that before comparing offsets.
    uint32_t noteOffset = 0;
    const std::string kFields = "TARVELO TEST TYPE\nFirmware 1.23\n";
};

TEST_F(MakerNotes, TheNoteKeepsItsOffsetWhenTheBlockAroundItChanges) {
    const std::string f = CanonFile({Entry::Rational(0x829A, {{1, 250}})});
    // Shows that the note is readable to begin with, so a difference after the write comes from
    // the write.
    ASSERT_EQ(CanonFields(f), kFields);
    TExifInfo info;
    info.SetImageFileName(f);
    // The new entry takes 12 bytes and its text 34 with the NUL, so laying the block out in plain
    // order would push the note 46 bytes further.
    info.SetArtist(u"Someone whose name moves the data");
    ASSERT_TRUE(info.WriteExif(f, false));
    EXPECT_EQ(NoteOffsetIn(f), noteOffset);
    EXPECT_EQ(CanonFields(f), kFields);
}

TEST_F(MakerNotes, TheThumbnailIsGivenUpBeforeTheNotesOffset) {
    const std::string f = CanonFile({Entry::Rational(0x829A, {{1, 250}})});
    TExifInfo info;
    info.SetImageFileName(f);
    info.SetArtist(u"Someone whose name moves the data");
    // Room for the block with its note in place, none for a thumbnail as well.
    info.Entrys().AddTag(0xA420).AddData(std::make_unique<TMemoryStream>(Bytes(64000, 7)), ftUndefined);
    // AddTag appends and leaves the entry in IFD0, so the last one is moved to the Exif directory
    // here.
    info.Entrys()[info.Entrys().Count() - 1].SetIFD(eiExif);
    ASSERT_TRUE(info.WriteExif(f, true));
    TExifInfo back;
    back.SetImageFileName(f);
    EXPECT_EQ(back.ThmEntrys().Count(), 0);
    // The thumbnail is missing while the note is at its old offset: when both cannot be had, the
    // note's place comes first.
    EXPECT_EQ(NoteOffsetIn(f), noteOffset);
    EXPECT_EQ(CanonFields(f), kFields);
}

TEST_F(MakerNotes, TheNoteMovesOnlyWhenTheBlockCannotBeWrittenAroundIt) {
    // 30 000 bytes before the note; replaced by 40 000 that cannot fit the gap they leave.
    const std::string f = CanonFile({Entry::Undefined(0x9000, Bytes(30000, 1))});
    TExifInfo info;
    info.SetImageFileName(f);
    // The note lies a little past 30,000. Put before it, the new 40,000 bytes do not fit, and put
    // after it they would end past 70,000, beyond the 65,535 a segment can state. Only moving the
    // note is left.
    info.Entrys().Delete(info.Entrys().IndexOfTag(0x9000, eiExif));
    info.Entrys().AddTag(0xA420).AddData(std::make_unique<TMemoryStream>(Bytes(40000, 7)), ftUndefined);
    info.Entrys()[info.Entrys().Count() - 1].SetIFD(eiExif);
    ASSERT_TRUE(info.WriteExif(f, true));
    EXPECT_NE(NoteOffsetIn(f), noteOffset);
    TExifInfo back;
    back.SetImageFileName(f);
    EXPECT_EQ(back.ThmCompression(), 6) << "with the note moved there is room for the thumbnail";
    // The note is kept whole, so its directory is still found; but its texts are found by offsets
    // from the TIFF header, which now name other bytes: the reason moving it is the last resort.
    TMemoryStream note;
    back.CopyFromMakerNote(note);
    EXPECT_EQ(note.Bytes(), CanonNote(noteOffset));
    const std::string fields = CanonFields(f);
    EXPECT_EQ(std::count(fields.begin(), fields.end(), '\n'), 2) << fields;
    EXPECT_NE(fields, kFields);
}

TEST_F(Writing, AWriteThatFailsMidwayLeavesTheOldFileByteForByte) {
    const Bytes original = WithExif(Picture(1200, 900), Camera().Build());
    // The picture has to be much larger than the 4096 bytes allowed below, or the write would not
    // fail.
    ASSERT_GT(original.size(), 20000u);
    const std::string f = Write("keep.jpg", original);
    ::chmod(f.c_str(), 0640);
    TExifInfo info;
    info.SetImageFileName(f);
    info.SetArtist(u"Someone");
    // The file system refuses every byte past 4 KiB: the new file cannot be written whole.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default the signal for exceeding the limit ends the process. Ignored, it lets the write
    // call fail instead, which the engine turns into EWriteError.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // Only the soft limit is lowered, so an ordinary process may raise it again afterwards.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool failed = false;
    try {
        info.WriteExif(f, false);
    } catch (const EWriteError&) {
        // Only a flag is set here: the checks wait until the limit is lifted, since it also
        // applies to anything the test program writes to files.
        failed = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(test::ReadFile(f), original);
    // The one file is keep.jpg, so the partly written new file has been removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "nothing left behind";
    // And when it succeeds, the permission bits stay.
    ASSERT_TRUE(info.WriteExif(f, false));
    struct stat st {};
    ::stat(f.c_str(), &st);
    // The mask drops the file type bits. 0640 was set at the top, and a newly created file would
    // not necessarily have it.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Through a link the file is rewritten and the link stays a link.
    const std::string link = dir.File("link.jpg");
    ASSERT_EQ(::symlink(f.c_str(), link.c_str()), 0);
    ASSERT_TRUE(info.WriteExif(link, false));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(Writing, ThirdPartyFilesRoundTrip) {
    if (!test::HaveProgram("convert") || !test::HaveProgram("exiftool") || !test::HaveProgram("exiv2"))
        GTEST_SKIP() << "ImageMagick, exiftool and exiv2 are needed (scripts/deps.sh installs them)";
    // The two sets differ in what they exercise: the first fills the GPS and Interoperability
    // directories in little-endian, the second adds a negative rational and an XMP title in
    // big-endian that must survive the write.
    const std::vector<std::vector<std::string>> taggings = {
        {"-ExifByteOrder=Little-endian", "-Make=Tarvelo", "-Model=M1", "-Artist=Someone", "-ISO=200",
         "-DateTimeOriginal=2013:05:01 12:30:45", "-ExposureTime=1/250", "-FNumber=2.8", "-UserComment=hello",
         "-GPSLatitude=35.6585833", "-GPSLatitudeRef=N", "-GPSLongitude=139.7454333", "-GPSLongitudeRef=E",
         "-InteropIndex=R98"},
        {"-ExifByteOrder=Big-endian", "-Make=Tarvelo", "-Software=Tarvelo 1", "-Copyright=(C) Someone",
         "-ExposureCompensation=-1/3", "-GPSAltitude=120", "-GPSAltitudeRef=0", "-XMP:Title=Kept"},
    };
    int index = 0;
    for (const auto& tags : taggings) {
        const std::string f = dir.File("peer" + std::to_string(index++) + ".jpg");
        ASSERT_EQ(test::Run({"convert", "-size", "320x240", "plasma:fractal", "-quality", "85", f}).status,
                  0);
        std::vector<std::string> args = {"exiftool", "-q", "-overwrite_original"};
        args.insert(args.end(), tags.begin(), tags.end());
        args.push_back(f);
        ASSERT_EQ(test::Run(args).status, 0);
        // Both rounds read the same source f and write to copy.jpg, so the second does not build
        // on the first.
        for (bool thumbnail : {false, true}) {
            const auto report = test::CheckRoundTrip(f, dir.File("copy.jpg"), thumbnail);
            ASSERT_TRUE(report.readable);
            EXPECT_EQ(report.problems, std::vector<std::string>{}) << f << (thumbnail ? " with" : " without");
        }
        // Tags set here read back by exiftool.
        const auto set = test::CheckRoundTrip(f, dir.File("set.jpg"), true, [](TExifInfo& i) {
            i.SetArtist(u"Tarvelo Artist");
            i.WriteUserComment(u"コメント", ucUnicode);
            i.SetDateTimeOriginalText(u"2020:02:03 04:05:06");
        });
        EXPECT_EQ(set.problems, std::vector<std::string>{});
        // Three times -s prints only the values, in the order of the options. The artist, the
        // Unicode comment and the date are thus checked by a reader other than the engine, in both
        // byte orders.
        const test::RunResult r = test::Run({"exiftool", "-s", "-s", "-s", "-Artist", "-UserComment",
                                             "-DateTimeOriginal", dir.File("set.jpg")});
        EXPECT_EQ(r.out, "Tarvelo Artist\nコメント\n2020:02:03 04:05:06\n");
    }
}

}  // namespace
}  // namespace tarvelo
