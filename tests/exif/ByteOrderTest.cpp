/*
 * Checks the helpers that move integers, floating-point numbers and text between byte streams and
 * C++ values, together with a format size table and two small predicates. The reader tests put
 * literal bytes in a memory stream, call a reader and compare the value, and some also check the
 * stream position. Readers advance the stream, so a test that reads the same bytes again has to
 * rewind first. The writer tests run the other way and compare the bytes produced. The ANSI code
 * page is state outside the streams; one test switches it and puts CP_SHIFT_JIS back.
 */
#include <gtest/gtest.h>

#include "exif/ByteOrder.h"
#include "exif/ExifTypes.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "support/ExifBuilder.h"

namespace tarvelo {
namespace {

using test::Bytes;

TMemoryStream StreamOf(const Bytes& b) {
    return TMemoryStream(b);
}

// Signed and unsigned readers must agree on the bits and differ only in interpretation. FF FE FF
// FF read big-endian is 0xFFFEFFFF, which as a signed value is 0xFFFEFFFF - 2^32 = -65537.
TEST(ValueReaders, IntegersInEitherOrder) {
    struct Case {
        Bytes bytes;
        uint16_t order;
        uint16_t u16;
        int16_t s16;
        uint32_t u32;
        int32_t s32;
    } cases[] = {
        {{0x01, 0x02, 0x03, 0x04}, kLittleEndian, 0x0201, 0x0201, 0x04030201, 0x04030201},
        {{0x01, 0x02, 0x03, 0x04}, kBigEndian, 0x0102, 0x0102, 0x01020304, 0x01020304},
        // Any mark other than "II" reads big-endian.
        {{0xFF, 0xFE, 0xFF, 0xFF}, 0x0000, 0xFFFE, -2, 0xFFFEFFFF, -65537},
        {{0xFE, 0xFF, 0xFF, 0xFF}, kLittleEndian, 0xFFFE, -2, 0xFFFFFFFE, -2},
    };
    for (const Case& c : cases) {
        auto s = StreamOf(c.bytes);
        EXPECT_EQ(ReadUShort(s, c.order), c.u16);
        s.SetPosition(0);
        EXPECT_EQ(ReadSShort(s, c.order), c.s16);
        s.SetPosition(0);
        EXPECT_EQ(ReadULong(s, c.order), c.u32);
        s.SetPosition(0);
        EXPECT_EQ(ReadSLong(s, c.order), c.s32);
        // The last read began at 0, so position 4 shows that a LONG takes exactly four bytes.
        EXPECT_EQ(s.Position(), 4);
    }
}

// 1.0 and 1.5 have exact binary forms, so plain equality is sound here.
TEST(ValueReaders, FloatingPoint) {
    auto be = StreamOf({0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ReadDouble(be, kBigEndian), 1.0);
    auto le = StreamOf({0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    EXPECT_EQ(ReadDouble(le, kLittleEndian), 1.0);
    auto f = StreamOf({0x3F, 0xC0, 0, 0});
    EXPECT_EQ(ReadFloat(f, kBigEndian), 1.5f);
}

TEST(ValueReaders, FailAtTheEndOfTheStream) {
    auto s = StreamOf({1, 2, 3});
    EXPECT_THROW(ReadULong(s, kLittleEndian), EReadError);
    // The position is set explicitly before each read, so the test does not depend on where a
    // failed read leaves the stream. From 2, only one byte is left for a two-byte value.
    s.SetPosition(2);
    EXPECT_THROW(ReadUShort(s, kBigEndian), EReadError);
    s.SetPosition(0);
    EXPECT_THROW(ReadDouble(s, kBigEndian), EReadError);
}

TEST(ValueWriters, ByteOrderRulesDifferBetweenShortAndLong) {
    struct Case {
        uint16_t order;
        Bytes u16, u32;
    } cases[] = {
        {kLittleEndian, {1, 0}, {1, 0, 0, 0}},
        {kBigEndian, {0, 1}, {0, 0, 0, 1}},
        // An unknown mark: WriteUShort writes big-endian, WriteULong little-endian.
        {0x0000, {0, 1}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TMemoryStream s;
        WriteUShort(s, 1, c.order);
        EXPECT_EQ(s.Bytes(), c.u16) << c.order;
        TMemoryStream l;
        WriteULong(l, 1, c.order);
        EXPECT_EQ(l.Bytes(), c.u32) << c.order;
    }
}

// The array index is the format code. 0x83 & 0x7F is 3, hence 2 bytes, while 0x7F passes the mask
// unchanged and lies beyond the last known code, 12, hence 0.
TEST(FormatSizeTable, SizesAndMasking) {
    const uint32_t expected[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    for (uint8_t code = 0; code < 13; ++code) EXPECT_EQ(FormatSize(code), expected[code]) << int(code);
    EXPECT_EQ(FormatSize(0x83), 2u) << "masked with 0x7F";
    EXPECT_EQ(FormatSize(13), 0u);
    EXPECT_EQ(FormatSize(0x7F), 0u);
}

// Both range ends are inclusive. The text check goes by code unit: ÿ is U+00FF and still fits in a
// byte, Ÿ is U+0178 and does not.
TEST(Tests, ValueInRangeAndSingleByteText) {
    EXPECT_TRUE(ValueInRange(0, 0, 2));
    EXPECT_TRUE(ValueInRange(2, 0, 2));
    EXPECT_FALSE(ValueInRange(3, 0, 2));
    EXPECT_FALSE(ValueInRange(-1, 0, 2));
    EXPECT_TRUE(IsSingleByteText(u""));
    EXPECT_TRUE(IsSingleByteText(u"ÿ café"));
    EXPECT_FALSE(IsSingleByteText(u"カメラ"));
    EXPECT_FALSE(IsSingleByteText(u"Ÿ"));
}

TEST(TextReaders, UnicodeWithAndWithoutByteOrderMark) {
    // The last case has no mark and is read big-endian, so 00 41 gives "A".
    const Bytes cases[] = {{0xFF, 0xFE, 0x41, 0x00}, {0xFE, 0xFF, 0x00, 0x41}, {0x00, 0x41}};
    for (const Bytes& b : cases) {
        auto s = StreamOf(b);
        EXPECT_EQ(ReadUnicodeText(s), u"A");
    }
    auto zeros = StreamOf({0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00});
    // The explicit length is needed because a plain literal would end at its first zero unit.
    EXPECT_EQ(ReadUnicodeText(zeros), String(u"A\0", 2)) << "zero units are kept";
    auto odd = StreamOf({0xFF, 0xFE, 0x41, 0x00, 0x42});
    EXPECT_THROW(ReadUnicodeText(odd), EReadError);
    auto one = StreamOf({0x41});
    EXPECT_THROW(ReadUnicodeText(one), EReadError);
}

TEST(TextReaders, AnsiKeepsZeroBytesAndJisStopsAtTheFirst) {
    // 0x93 0xFA is one double-byte character, so four bytes become three units, the zero among
    // them.
    auto ansi = StreamOf({'a', 0, 0x93, 0xFA});
    EXPECT_EQ(ReadAnsiText(ansi), String(u"a\0日", 3));
    auto jis = StreamOf(test::FromString("\x1B$BF|K\\\x1B(B") + Bytes{0, 'x'});
    EXPECT_EQ(ReadJisText(jis), u"日本");
    EXPECT_EQ(jis.Remaining(), 0) << "every byte is consumed";
}

TEST(TextReaders, AsciiEntriesAreUtf8ThenJapaneseThenWestern) {
    struct Case {
        const char* bytes;
        std::u16string text;
    };
    // The order of attempts matters: in code page 932 the bytes C3 A9 would also decode cleanly,
    // as two half-width katakana, so UTF-8 has to be tried before it.
    const Case cases[] = {
        {"Canon", u"Canon"},
        {"(C)Hendrik W\xF6rdehoff", u"(C)Hendrik Wördehoff"},  // 932: a user-defined character
        {"M\xFCller", u"Müller"},                              // 932: a lead byte without its pair
        {"Caf\xE9", u"Café"},                                  // 932: a lead byte at the end
        {"\x93\xFA\x96\x7B\x82\xCC\x8E\xCA\x90\x5E", u"日本の写真"},
        {"\x83\x4A\x83\x81\x83\x89", u"カメラ"},
        {"\xB6\xD2\xD7", u"ｶﾒﾗ"},  // half-width katakana decode cleanly: 932 they stay
        {"Caf\xC3\xA9", u"Café"},  // UTF-8 first
    };
    for (const Case& c : cases) EXPECT_EQ(ExifAsciiText(c.bytes), c.text) << c.bytes;
    // Another ANSI code page is read as it is, with no second guess.
    SetAnsiCodePage(CP_WINDOWS_1252);
    EXPECT_EQ(ExifAsciiText("W\xF6rdehoff"), u"Wördehoff");
    // The setting outlasts this test, so it is put back for later tests. EXPECT_EQ does not return
    // on failure, so this line is still reached after a mismatch.
    SetAnsiCodePage(CP_SHIFT_JIS);
}

TEST(TextWriters, UnicodeAndJis) {
    TMemoryStream u;
    WriteUnicodeText(u, u"A");
    EXPECT_EQ(u.Bytes(), (Bytes{0xFF, 0xFE, 0x41, 0x00}));
    TMemoryStream j;
    WriteJisText(j, u"日本");
    EXPECT_EQ(j.Bytes(), test::FromString("\x1B$BF|K\\\x1B(B"));
    // Writing leaves the stream at its end, so the round trip needs a rewind.
    j.SetPosition(0);
    EXPECT_EQ(ReadJisText(j), u"日本");
}

}  // namespace
}  // namespace tarvelo
