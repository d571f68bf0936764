// UTF-16 text and conversions between it, UTF-8 and 8-bit code pages.
#pragma once

#include <string>
#include <string_view>

namespace tarvelo {

using String = std::u16string;
using AnsiString = std::string;  // 8-bit text in some code page

// UTF-16 <-> UTF-8. Unpaired surrogates become U+FFFD; invalid UTF-8 sequences become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// The same, appended to `out`.
void AppendUtf8(std::string& out, std::u16string_view text);
String FromUtf8(std::string_view text);

// A file name's bytes as UTF-16 and back, without loss: valid UTF-8 reads as its characters, and
// every other byte as a lone low surrogate (U+DC80 to U+DCFF, as Python's "surrogateescape"),
// which FileNameBytes turns back into that byte. Linux names are bytes, and a card written by
// another system can hold names in Latin-1 or Shift-JIS that must still be opened by their name.
String FileNameText(std::string_view bytes);
std::string FileNameBytes(std::u16string_view text);
// Such a name as it is shown to a person: the bytes that are no UTF-8 as U+FFFD.
String ShownFileName(std::u16string_view text);

// Windows code page numbers used by the engine.
constexpr int CP_ACP = 0;              // the configured ANSI code page (see SetAnsiCodePage)
constexpr int CP_SHIFT_JIS = 932;      // Japanese ANSI code page, the default
constexpr int CP_ISO2022JP = 50220;    // ISO-2022-JP ("JIS")
constexpr int CP_WINDOWS_1252 = 1252;  // Western European ANSI code page
constexpr int CP_UTF8 = 65001;

// The code page that CP_ACP stands for; 932 unless changed. A Japanese Windows system's ANSI code page.
int AnsiCodePage();
void SetAnsiCodePage(int codePage);

// 8-bit text in the code page -> UTF-16. Bytes that do not decode become U+FFFD; zero bytes
// become NUL characters.
String CodePageToUnicode(std::string_view bytes, int codePage = CP_ACP);
// True when the bytes are valid UTF-8 (shortest forms, no surrogates) with at least one character
// of two or more bytes: plain ASCII and single-byte code pages are not taken for it.
bool IsMultiByteUtf8(std::string_view bytes);
// UTF-16 -> 8-bit text in the code page. Characters the code page cannot hold become '?'.
AnsiString UnicodeToCodePage(std::u16string_view text, int codePage = CP_ACP);

// Removes leading and trailing characters up to U+0020 (spaces and control characters).
String Trim(std::u16string_view text);

}  // namespace tarvelo
