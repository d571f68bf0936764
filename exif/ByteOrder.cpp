/*
 * Turns stream bytes into numbers and text, and back, in a byte order given on each call. The
 * numeric readers rest on one template that assembles an unsigned value byte by byte, so the
 * result does not depend on the machine's own order; signed and floating-point readers reinterpret
 * those bits. The text readers take all that remains in the stream, so callers must hand them a
 * stream that ends where the text does.
 */
#include "ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ExifTypes.h"
#include "rtl/Exceptions.h"

namespace tarvelo {

namespace {

// Reads N bytes and shifts each to its place. Bytes 12 34 give 0x3412 in little-endian order and
// 0x1234 otherwise.
template <int N>
uint64_t ReadOrdered(TStream& stream, bool littleEndian) {
    uint8_t b[N];
    stream.ReadBuffer(b, N);
    uint64_t v = 0;
    for (int i = 0; i < N; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * (littleEndian ? i : N - 1 - i));
    return v;
}

}  // namespace

uint16_t ReadUShort(TStream& stream, uint16_t byteOrder) {
    return static_cast<uint16_t>(ReadOrdered<2>(stream, byteOrder == kLittleEndian));
}

int16_t ReadSShort(TStream& stream, uint16_t byteOrder) {
    // The cast reinterprets the 16 bits, so 0xFFFF becomes -1.
    return static_cast<int16_t>(ReadUShort(stream, byteOrder));
}

uint32_t ReadULong(TStream& stream, uint16_t byteOrder) {
    return static_cast<uint32_t>(ReadOrdered<4>(stream, byteOrder == kLittleEndian));
}

int32_t ReadSLong(TStream& stream, uint16_t byteOrder) {
    return static_cast<int32_t>(ReadULong(stream, byteOrder));
}

float ReadFloat(TStream& stream, uint16_t byteOrder) {
    // Keeps the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, not
    // 1065353216.0.
    return std::bit_cast<float>(ReadULong(stream, byteOrder));
}

double ReadDouble(TStream& stream, uint16_t byteOrder) {
    return std::bit_cast<double>(ReadOrdered<8>(stream, byteOrder == kLittleEndian));
}

void WriteUShort(TStream& stream, uint16_t value, uint16_t byteOrder) {
    const uint8_t lo = value & 0xFF, hi = value >> 8;
    const uint8_t b[2] = {byteOrder == kLittleEndian ? lo : hi, byteOrder == kLittleEndian ? hi : lo};
    stream.WriteBuffer(b, 2);
}

void WriteULong(TStream& stream, uint32_t value, uint16_t byteOrder) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) {
        // For 0x11223344, big-endian shifts of 24, 16, 8 and 0 give 11 22 33 44; the other branch
        // gives 44 33 22 11.
        const int shift = byteOrder == kBigEndian ? 8 * (3 - i) : 8 * i;
        b[i] = static_cast<uint8_t>(value >> shift);
    }
    stream.WriteBuffer(b, 4);
}

bool ValueInRange(int32_t value, int32_t minimum, int32_t maximum) {
    return minimum <= value && value <= maximum;
}

bool IsSingleByteText(const String& text) {
    for (char16_t c : text)
        if (c >= 256) return false;
    return true;
}

namespace {
AnsiString ReadRest(TStream& stream) {
    AnsiString bytes(static_cast<size_t>(stream.Remaining()), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}
}  // namespace

String ReadAnsiText(TStream& stream) {
    return CodePageToUnicode(ReadRest(stream), CP_ACP);
}

String ReadJisText(TStream& stream) {
    AnsiString bytes = ReadRest(stream);
    const size_t zero = bytes.find('\0');
    // Cut before conversion, so padding after the first zero never reaches the decoder.
    if (zero != AnsiString::npos) bytes.resize(zero);
    return CodePageToUnicode(bytes, CP_ISO2022JP);
}

String ExifAsciiText(std::string_view bytes) {
    // Tested first, because the code page conversion below would turn multi-byte UTF-8 into wrong
    // characters. Plain ASCII fails this test and goes through the code page.
    if (IsMultiByteUtf8(bytes)) return FromUtf8(bytes);
    String text = CodePageToUnicode(bytes, CP_ACP);
    // European cameras and programs write Latin letters in Windows-1252 ("W\xF6rdehoff"). Code page
    // 932 reads such bytes as characters of its user-defined area, or cannot read them at all;
    // Japanese text never gives either, so such text is read as Windows-1252 instead.
    const auto notJapanese = [](char16_t c) { return c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF); };
    if (AnsiCodePage() == CP_SHIFT_JIS && std::any_of(text.begin(), text.end(), notJapanese))
        return CodePageToUnicode(bytes, CP_WINDOWS_1252);
    return text;
}

String ReadUnicodeText(TStream& stream, uint16_t order) {
    // The mark is read high byte first whatever the given order, so bytes FF FE show up as 0xFFFE
    // and mean little-endian.
    const uint16_t mark = ReadUShort(stream, kBigEndian);
    if (mark == 0xFFFE) {
        order = kLittleEndian;
    } else if (mark == 0xFEFF) {
        order = kBigEndian;
    } else {
        // These two bytes are text, not a mark, so step back to read them again in the caller's
        // order.
        stream.Seek(-2, TSeekOrigin::soCurrent);
    }
    String text;
    text.reserve(static_cast<size_t>(stream.Remaining() / 2));
    while (stream.Position() < stream.Size()) text += static_cast<char16_t>(ReadUShort(stream, order));
    return text;
}

void WriteJisText(TStream& stream, const String& text) {
    // Through the ANSI code page first, so that exactly what it can hold is written.
    const String ansi = CodePageToUnicode(UnicodeToCodePage(text, CP_ACP), CP_ACP);
    // Characters missing from the ANSI code page were already replaced in the round trip above, so
    // they are not written even where ISO-2022-JP could hold them.
    const AnsiString jis = UnicodeToCodePage(ansi, CP_ISO2022JP);
    stream.WriteBuffer(jis.data(), static_cast<int64_t>(jis.size()));
}

void WriteUnicodeText(TStream& stream, const String& text) {
    std::string bytes = "\xFF\xFE";
    // Low byte first to match the mark: U+3042 is appended as 42 30.
    for (char16_t c : text) bytes += static_cast<char>(c & 0xFF), bytes += static_cast<char>(c >> 8);
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace tarvelo
