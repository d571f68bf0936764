#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace tarvelo {
namespace {

TEST(Utf, RoundTripsEveryPlane) {
    // Sequences of one, two, three and four bytes; the last becomes a surrogate pair, so five
    // characters take six units.
    const std::string utf8 = "A\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80";  // A é 日本 😀
    const String text = FromUtf8(utf8);
    EXPECT_EQ(text, u"Aé日本😀");
    EXPECT_EQ(ToUtf8(text), utf8);
}

TEST(Utf, InvalidInputBecomesReplacementCharacters) {
    // The literal is split because "\xFFb" would be read as one longer hex escape.
    EXPECT_EQ(FromUtf8("a\xFF"
                       "b"),
              u"a\uFFFDb");
    // Each byte that cannot be used gives its own replacement: two bytes, two characters.
    EXPECT_EQ(FromUtf8("\xE6\x97"), u"\uFFFD\uFFFD");  // truncated sequence
    EXPECT_EQ(FromUtf8("\xC0\x80"), u"\uFFFD\uFFFD");  // overlong NUL
    EXPECT_EQ(ToUtf8(String(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Utf, AppendingKeepsWhatWasThereAndHandlesTheWidestUnits) {
    std::string out = "label=";
    AppendUtf8(out, u"日本");
    AppendUtf8(out, u"");
    // Three bytes per unit is the most UTF-8 can need, 9 for these 3 units; a proper pair takes
    // only 4 bytes for 2.
    AppendUtf8(out, String(3, char16_t(0xDFFF)));  // lone low surrogates: three bytes each
    AppendUtf8(out, u"😀x");
    EXPECT_EQ(out, "label=\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\x98\x80x");
}

// File names as bytes: whatever the bytes, text and back gives them again; valid UTF-8 reads as
// its characters, every other byte as its escape; shown, an escape is U+FFFD.
TEST(FileNameText, AnyBytesComeBackFromTheirText) {
    const struct {
        const char* name;
        std::string bytes;
        String text;
    } cases[] = {
        {"ASCII", "IMG_0001.JPG", u"IMG_0001.JPG"},
        {"UTF-8", "\xE5\x86\x99\xE7\x9C\x9F.jpg", u"写真.jpg"},
        {"Latin-1", "caf\xE9.jpg", u"caf\xDCE9.jpg"},
        // Two of its bytes happen to be a valid UTF-8 character: read as that, and still given back.
        {"Shift-JIS", "\x8E\xCA\x90\x5E.jpg", u"\xDC8E\u0290^.jpg"},
        {"a truncated sequence", "\xE6\x97", u"\xDCE6\xDC97"},
        {"an overlong form", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"an encoded surrogate", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
        {"a pair, then a stray byte", "\xF0\x9F\x98\x80\xFF", u"😀\xDCFF"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileNameText(c.bytes), c.text);
        EXPECT_EQ(FileNameBytes(FileNameText(c.bytes)), c.bytes);
    }
    // Every byte, and every pair of bytes, around a valid character.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const std::string bytes = std::string(1, char(a)) + char(b) + "\xE6\x97\xA5" + char(a);
            ASSERT_EQ(FileNameBytes(FileNameText(bytes)), bytes) << a << " " << b;
        }
    EXPECT_EQ(ShownFileName(FileNameText("caf\xE9.jpg")), u"caf\uFFFD.jpg");
    EXPECT_EQ(ShownFileName(u"写真.jpg"), u"写真.jpg");
}

struct CodePageCase {
    // GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
    // struct.
    friend void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    int codePage;
    std::string bytes;
    String text;
};

class CodePages : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CodePages, DecodeAndEncode) {
    const auto& c = GetParam();
    EXPECT_EQ(CodePageToUnicode(c.bytes, c.codePage), c.text);
    EXPECT_EQ(UnicodeToCodePage(c.text, c.codePage), c.bytes);
}

// The explicit lengths keep what follows the NUL: 5 letters, the NUL and x make 7. In the Jis case
// ESC $B switches to two-byte characters and ESC (B back to ASCII; text that is ASCII throughout
// gets no escapes.
INSTANTIATE_TEST_SUITE_P(
    Text, CodePages,
    ::testing::Values(CodePageCase{"Ascii", CP_ACP, std::string("Canon\0x", 7), String(u"Canon\0x", 7)},
                      CodePageCase{"ShiftJis", CP_SHIFT_JIS, "\x93\xFA\x96\x7B", u"日本"},
                      CodePageCase{"ShiftJisHalfwidthKana", CP_SHIFT_JIS, "\xB1", u"ｱ"},
                      CodePageCase{"Jis", CP_ISO2022JP, "\x1B$BF|K\\\x1B(B", u"日本"},
                      CodePageCase{"JisAsciiOnly", CP_ISO2022JP, "abc", u"abc"}),
    [](const auto& info) { return info.param.name; });

TEST(CodePages, UndecodableBytesBecomeReplacementCharacters) {
    EXPECT_EQ(CodePageToUnicode("a\x81", CP_SHIFT_JIS), u"a\uFFFD");  // lead byte without trail
    // Only the z is checked: a bad byte must not swallow the character after it.
    EXPECT_EQ(CodePageToUnicode("\xA0z", CP_SHIFT_JIS).back(), u'z');
}

TEST(CodePages, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(UnicodeToCodePage(u"a€b", CP_SHIFT_JIS), "a?b");
    // In ISO-2022-JP the '?' stands in ASCII even between shifted characters.
    EXPECT_EQ(CodePageToUnicode(UnicodeToCodePage(u"日€本", CP_ISO2022JP), CP_ISO2022JP), u"日?本");
}

TEST(CodePages, AnsiCodePageIsASetting) {
    EXPECT_EQ(AnsiCodePage(), CP_SHIFT_JIS);
    // The setting outlasts this test, so it is put back below; otherwise a repeated run would fail
    // at the first check. 0xE9 shows the change, being é in 1252 but a lead byte in Shift-JIS.
    SetAnsiCodePage(1252);
    EXPECT_EQ(CodePageToUnicode("\xE9", CP_ACP), u"é");
    SetAnsiCodePage(CP_SHIFT_JIS);
    EXPECT_EQ(CodePageToUnicode("\x93\xFA", CP_ACP), u"日");
}

TEST(Text, TrimRemovesSpacesAndControlCharacters) {
    EXPECT_EQ(Trim(u"  \t 35.5 \n"), u"35.5");
    EXPECT_EQ(Trim(u"   "), u"");
    // Units far above the space must not be taken for blanks or control characters.
    EXPECT_EQ(Trim(u"日本"), u"日本");
}

TEST(Exceptions, MessagesAreKeptInBothForms) {
    const EListIndexError e(7);
    EXPECT_EQ(e.Message(), u"リストのインデックスが範囲を超えています (7)");
    // what() carries the same message in UTF-8, for code that knows only std::exception.
    EXPECT_EQ(std::string(e.what()), ToUtf8(e.Message()));
    EXPECT_EQ(EReadError().Message(), u"ストリームの読み込みエラー");
}

}  // namespace
}  // namespace tarvelo
