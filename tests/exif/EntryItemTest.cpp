// Directory entries, entry collections and rationals.
#include <gtest/gtest.h>

#include "exif/EntryItem.h"
#include "exif/ExifInfo.h"
#include "exif/ExifRational.h"
#include "rtl/Exceptions.h"
#include "support/ExifBuilder.h"

namespace tarvelo {
namespace {

using test::Bytes;
using test::Entry;
using test::TiffBuilder;
using namespace std::string_literals;

// A TExifInfo whose byte order a test can set.
class OrderedInfo : public TExifInfo {
  public:
    // Has to be called before entries are loaded, because they take their byte order from the
    // engine.
    void SetOrder(uint16_t order) { SetByteOrder(order); }
};

// Reads the IFD0 entries of a TIFF block built by the builder, through a real engine (for its
// byte order), with the block at position `at` of the stream.
struct LoadedDirectory {
    OrderedInfo info;
    TMemoryStream stream;
    std::vector<int64_t> after;  // stream position after each LoadFromStream

    explicit LoadedDirectory(TiffBuilder& b, int64_t at = 0) {
        const Bytes tiff = b.Build();
        // Filler in front of the block makes positions in the stream differ from offsets in the
        // TIFF data. The cardinal point set next is what bridges the two.
        stream = TMemoryStream(Bytes(static_cast<size_t>(at), 0xEE) + tiff);
        info.Entrys().SetCardinalPoint(at);
        // The mark is two equal letters, II (0x4949) or MM (0x4D4D), so combining the bytes low
        // first gives the right value for either order.
        info.SetOrder(static_cast<uint16_t>(tiff[0] | (tiff[1] << 8)));
        // Skips the 8-byte TIFF header and the 2-byte entry count.
        stream.SetPosition(at + 10);
        for (size_t i = 0; i < b.ifd0.size(); ++i) {
            // Entries are read back to back without repositioning, so each load has to return to
            // the end of its own 12-byte record, even after fetching a value stored elsewhere.
            info.Entrys().Add().LoadFromStream(stream);
            after.push_back(stream.Position());
        }
    }
};

TEST(EntryLoad, InlineShortLayoutInBothOrders) {
    for (bool big : {false, true}) {
        TiffBuilder b(big);
        b.ifd0 = {Entry::Short(0x0112, {0x0102}), Entry::Long(0x0100, {7})};
        const Bytes tiff = b.Build();
        // Value field of entry 0 starts at 8 + 2 + 8.
        const Bytes field(tiff.begin() + 18, tiff.begin() + 22);
        // A SHORT fills the first two bytes of the four-byte field in either order. Reading the
        // field as one LONG would give the wrong number for big-endian data.
        EXPECT_EQ(field, big ? (Bytes{1, 2, 0, 0}) : (Bytes{2, 1, 0, 0}));
        LoadedDirectory d(b);
        EXPECT_EQ(d.info.Entrys()[0].GetUShortData(0), 0x0102);
        EXPECT_EQ(d.info.Entrys()[1].GetULongData(0), 7u);
        // 10 for the header and count, plus one 12-byte entry.
        EXPECT_EQ(d.after[0], 22) << "the stream stands on the next entry";
    }
}

TEST(EntryLoad, ValuesOfEveryTypeAndTheirForms) {
    TiffBuilder b(true);
    b.ifd0 = {Entry::Byte(1, {1, 2, 255}),
              Entry::Ascii(2, "Canon"),
              Entry::Short(3, {1, 65535, 3}),
              Entry::Long(4, {0xFFFFFFFF, 2}),
              Entry::Rational(5, {{1, 250}, {0x80000000LL, 1}}),
              Entry::SRational(10, {{-1, 3}}),
              Entry::Undefined(7, {0, 1, 2, 3, 4, 5}),
              Entry::Field(8, 8, 2, 0xFFFE0002),    // SSHORT -2, 2
              Entry::Field(11, 11, 1, 0x3FC00000),  // FLOAT 1.5
              Entry::Ascii(12, "ab")};
    // Loading at position 5 makes the out-of-line values depend on the cardinal point; with
    // offsets taken from the start of the stream they would be read five bytes too early.
    LoadedDirectory d(b, 5);
    const TEntryItems& e = d.info.Entrys();
    EXPECT_EQ(e[0].DataCount(), 3);
    EXPECT_EQ(e[0].GetUByteData(2), 255);
    // Text counts as a single value whatever its length, whereas the three BYTEs above count as
    // three.
    EXPECT_EQ(e[1].DataCount(), 1);
    EXPECT_EQ(e[1].GetStringData(), u"Canon");
    EXPECT_NE(e[1].Offset(), 0u) << "six bytes lie out of line";
    EXPECT_EQ(e[2].GetUShortData(1), 65535);
    EXPECT_EQ(e[3].GetULongData(0), 0xFFFFFFFFu);
    // Both halves of a rational are packed into one uint64_t and taken apart by the two helper
    // functions.
    const uint64_t r1 = std::get<uint64_t>(e[4].Data(1));
    EXPECT_EQ(RationalNamerator(r1), INT32_MIN) << "a numerator of 2^31 reads negative";
    EXPECT_EQ(RationalDenominator(std::get<uint64_t>(e[4].Data(0))), 250);
    EXPECT_EQ(RationalNamerator(std::get<uint64_t>(e[5].Data(0))), -1);
    const auto& block = std::get<std::unique_ptr<TMemoryStream>>(e[6].Data(0));
    EXPECT_EQ(block->Bytes(), (Bytes{0, 1, 2, 3, 4, 5}));
    // The block is handed over rewound, ready to be read from its start.
    EXPECT_EQ(block->Position(), 0);
    // Numbers of every width are held in a uint64_t, so the caller narrows to the stored width to
    // get the sign back: the low 16 bits 0xFFFE are -2.
    EXPECT_EQ(static_cast<int16_t>(std::get<uint64_t>(e[7].Data(0))), -2);
    // A FLOAT is held as its bit pattern, not as a converted number, hence the bit_cast.
    EXPECT_EQ(std::bit_cast<float>(static_cast<uint32_t>(std::get<uint64_t>(e[8].Data(0)))), 1.5f);
    EXPECT_EQ(e[9].Offset(), 0u) << "three bytes with the zero byte are inline";
    EXPECT_EQ(e[9].GetStringData(), u"ab");
}

// The typed getters return zero or empty text on a mismatch, so callers can probe an entry without
// checking it first. Data and Items are strict and throw on a bad index.
TEST(EntryLoad, TypedAccessorsGiveZeroForAnotherTypeOrIndex) {
    TiffBuilder b;
    b.ifd0 = {Entry::Long(1, {5}), Entry::Short(2, {6})};
    LoadedDirectory d(b);
    const TEntryItems& e = d.info.Entrys();
    EXPECT_EQ(e[0].GetUShortData(0), 0);
    EXPECT_EQ(e[0].GetULongData(1), 0u);
    EXPECT_EQ(e[0].GetULongData(-1), 0u);
    EXPECT_EQ(e[1].GetUByteData(0), 0);
    EXPECT_EQ(e[1].GetStringData(), u"");
    EXPECT_THROW(e[0].Data(1), EListIndexError);
    EXPECT_THROW(e.Items(2), EListIndexError);
}

TEST(EntryLoad, AsciiWithoutZeroByteAndWithZeroCount) {
    TiffBuilder b;
    Entry noZero;
    // Built by hand so that the count covers six characters and no terminator; all six must
    // survive.
    noZero.tag = 1, noZero.type = 2, noZero.count = 6, noZero.raw = test::FromString("abcdef");
    b.ifd0 = {noZero, Entry::Field(2, 2, 0, 0)};
    LoadedDirectory d(b);
    EXPECT_EQ(d.info.Entrys()[0].GetStringData(), u"abcdef");
    EXPECT_EQ(d.info.Entrys()[1].DataCount(), 0);
    EXPECT_EQ(d.info.Entrys()[1].GetStringData(), u"");
    EXPECT_EQ(d.info.Entrys()[1].EntrySize(), 12u);
}

TEST(EntryLoad, UserCommentStoredAsAsciiIsHeldAsUndefinedInTheExifDirectoryOnly) {
    for (TExifIFD ifd : {eiExif, eiTIFF}) {
        TiffBuilder b;
        b.ifd0 = {Entry::Ascii(tags::UserComment.tag, "ASCII\0\0\0hello"s)};
        OrderedInfo info;
        info.SetOrder(kLittleEndian);
        TMemoryStream s(b.Build());
        s.SetPosition(10);
        TEntryItem& item = info.Entrys().Add();
        // The directory kind must be set before loading, since it decides how this tag is held.
        // That is why the test does not use LoadedDirectory, which loads each entry as soon as it
        // is added.
        item.SetIFD(ifd);
        item.LoadFromStream(s);
        if (ifd == eiExif) {
            EXPECT_EQ(item.Format(), ftUndefined);
            EXPECT_EQ(item.DataCount(), 1);
            // 8 bytes of character code prefix, 5 of text and the terminating zero.
            EXPECT_EQ(std::get<std::unique_ptr<TMemoryStream>>(item.Data(0))->Size(), 14);
        } else {
            EXPECT_EQ(item.Format(), ftAscii);
            // Held as text, the value ends at the first zero byte, so the comment after the prefix
            // is not visible.
            EXPECT_EQ(item.GetStringData(), u"ASCII");
        }
    }
}

TEST(EntryLoad, UnknownTypeCodesHoldNothingAndKeepTheWalkInStep) {
    // 0x0081 would become the known code 1 under a 0x7F mask, and still has to count as unknown
    // here. The count of 1000 and the value field must not be followed as an offset, or the next
    // entry would be lost.
    for (uint16_t type : {0, 13, 0x0081, 0xFF0D}) {
        TiffBuilder b;
        b.ifd0 = {Entry::Field(1, type, 1000, 0x12345678), Entry::Short(2, {9})};
        LoadedDirectory d(b);
        const TEntryItems& e = d.info.Entrys();
        EXPECT_EQ(e[0].DataCount(), 0) << type;
        EXPECT_EQ(e[0].EntrySize(), 12u) << type;
        EXPECT_EQ(d.after[0], 22) << type;
        EXPECT_EQ(e[1].GetUShortData(0), 9) << type;
    }
}

TEST(EntryLoad, ValuesBeyondTheStreamFailBeforeAnythingIsAllocated) {
    // Counts that would ask for gigabytes: each must fail with the read error at once.
    for (uint16_t type : {1, 2, 3, 5, 7, 12}) {
        TiffBuilder b;
        b.ifd0 = {Entry::Field(1, type, 0x7FFFFFFF, 8)};
        OrderedInfo info;
        info.SetOrder(kLittleEndian);
        TMemoryStream s(b.Build());
        s.SetPosition(10);
        TEntryItem& item = info.Entrys().Add();
        EXPECT_THROW(item.LoadFromStream(s), EReadError) << type;
        // After the failure the entry stays in the collection but holds no partial value.
        EXPECT_EQ(item.DataCount(), 0);
    }
}

// An entry costs 12 bytes, plus its value when that exceeds four bytes, rounded up to an even
// length. Five UNDEFINED bytes thus take 12 + 6 = 18, and one rational 12 + 8 = 20.
TEST(EntrySize, SizesByTypeAndCount) {
    struct Case {
        Entry entry;
        uint32_t size;
    } cases[] = {
        {Entry::Ascii(1, "abc"), 12},    // 4 bytes inline
        {Entry::Ascii(1, "abcde"), 18},  // 6 bytes out of line
        {Entry::Short(1, {1, 2}), 12},       {Entry::Short(1, {1, 2, 3}), 18},
        {Entry::Rational(1, {{1, 2}}), 20},  {Entry::Undefined(1, Bytes(4)), 12},
        {Entry::Undefined(1, Bytes(5)), 18},  // padded to a word
        {Entry::Undefined(1, {}), 12},
    };
    for (const Case& c : cases) {
        TiffBuilder b;
        b.ifd0 = {c.entry};
        LoadedDirectory d(b);
        EXPECT_EQ(d.info.Entrys()[0].EntrySize(), c.size) << c.entry.type << "/" << c.entry.count;
    }
    TEntryItems items;
    EXPECT_EQ(items.AddTag(5).EntrySize(), 12u) << "a fresh entry";
}

TEST(EntryItems, LookupsAndSizes) {
    TEntryItems items;
    items.AddTag(0x010F).SetStringData(u"A");
    TEntryItem& second = items.AddTag(0x010F);
    second.SetStringData(u"B");
    TEntryItem& exif = items.AddTag(0x9000);
    exif.SetIFD(eiExif);
    exif.AddData(uint64_t{3}, ftShort);
    EXPECT_EQ(items.IndexOfTag(0x010F, eiTIFF), 0) << "first match";
    EXPECT_EQ(items.IndexOfTag(0x010F, eiExif), -1) << "another kind";
    EXPECT_EQ(items.IndexOfTag(0x9000, eiExif), 2);
    EXPECT_EQ(items.IFDEntryCount(eiTIFF), 2);
    // One 12-byte entry plus 6 bytes of directory overhead: the 2-byte count and the 4-byte link
    // to the next directory.
    EXPECT_EQ(items.IFDSize(eiExif), 18u);
    // A directory without entries takes no space at all, not even the 6 bytes of overhead.
    EXPECT_EQ(items.IFDSize(eiGPS), 0u);
    // The Exif directory's 18 and the TIFF directory's 2 * 12 + 6 = 30; both one-letter strings
    // fit inline.
    EXPECT_EQ(items.DataSize(), 18u + 30u);
    EXPECT_EQ(TEntryItems().DataSize(), 0u);

    // An existing tag is overwritten at its first match. A tag missing from the given directory is
    // appended, which is why the GPS entry below lands at index 3.
    items.SetStringTag(0x010F, eiTIFF, u"C");
    EXPECT_EQ(items[0].GetStringData(), u"C");
    items.SetStringTag(0x0110, eiGPS, u"D");
    EXPECT_EQ(items.IndexOfTag(0x0110, eiGPS), 3);
}

TEST(EntryItems, AssignMakesADeepCopy) {
    TEntryItems a;
    a.SetCardinalPoint(12);
    TEntryItem& u = a.AddTag(0x927C);
    u.AddData(std::make_unique<TMemoryStream>(Bytes{1, 2, 3}), ftUndefined);
    a.AddTag(0x010F).SetStringData(u"Make");
    TEntryItems b;
    b.Assign(a);
    EXPECT_EQ(b.CardinalPoint(), 12);
    ASSERT_EQ(b.Count(), 2);
    auto& copy = std::get<std::unique_ptr<TMemoryStream>>(b[0].Data(0));
    auto& original = std::get<std::unique_ptr<TMemoryStream>>(a[0].Data(0));
    // Each entry owns its block through a unique_ptr, so a copy needs a stream of its own with
    // equal bytes.
    EXPECT_NE(copy.get(), original.get());
    EXPECT_EQ(copy->Bytes(), original->Bytes());
    a[1].SetStringData(u"Changed");
    EXPECT_EQ(b[1].GetStringData(), u"Make");
    // A copied entry must refer to its new collection; pointing back to the source would tie it to
    // that object's lifetime and settings.
    EXPECT_EQ(b[1].Collection(), &b);
}

TEST(EntryItem, SetULongDataTurnsAnEntryIntoALong) {
    TEntryItems items;
    TEntryItem& e = items.AddTag(1);
    e.SetStringData(u"text");
    // Writing index 2 of a text entry drops the text, makes the entry a LONG and creates values 0
    // to 2, with the unwritten ones zero. Only this change of type sizes the entry; once it is a
    // LONG, the index must already exist.
    e.SetULongData(2, 7);
    EXPECT_EQ(e.Format(), ftLong);
    EXPECT_EQ(e.DataCount(), 3);
    EXPECT_EQ(e.GetULongData(0), 0u);
    EXPECT_EQ(e.GetULongData(2), 7u);
    e.SetULongData(0, 9);
    EXPECT_EQ(e.GetULongData(0), 9u);
    EXPECT_THROW(e.SetULongData(3, 1), EListIndexError) << "an existing LONG does not grow";
    e.DeleteData(0);
    EXPECT_EQ(e.DataCount(), 2);
    e.Clear();
    EXPECT_EQ(e.DataCount(), 0);
}

// The sign is worked out from both parts and written once, in front, so -1/-3 gives 1/3. Negating
// INT32_MIN needs more than 32 bits, which the rows with 2147483648 check.
TEST(Rational, TextAndValue) {
    struct Case {
        int32_t n, d;
        const char16_t* text;
    } cases[] = {
        {1, 250, u"1/250"},
        {-1, 3, u"-1/3"},
        {1, -3, u"-1/3"},
        {-1, -3, u"1/3"},
        {0, 0, u"0/0"},
        {1, -60, u"-1/60"},
        {INT32_MIN, 1, u"-2147483648/1"},
        {INT32_MIN, INT32_MIN, u"2147483648/2147483648"},
        {5, INT32_MIN, u"-5/2147483648"},
    };
    for (const Case& c : cases) {
        TExifRational r;
        r.SetValues(c.n, c.d);
        EXPECT_EQ(r.Text(), c.text) << c.n << "/" << c.d;
    }
    TExifRational r;
    r.AssignData(MakeRational(309, 10));
    EXPECT_DOUBLE_EQ(r.Value(), 30.9);
    r.SetValues(1, 0);
    // A zero denominator still gives text, and only asking for the value fails: 1/0 and 0/0 raise
    // different exceptions.
    EXPECT_THROW(r.Value(), EZeroDivide);
    r.SetValues(0, 0);
    EXPECT_THROW(r.Value(), EInvalidOp);
    TExifRational copy;
    copy.Assign(r);
    EXPECT_EQ(copy.Text(), u"0/0");
}

}  // namespace
}  // namespace tarvelo
