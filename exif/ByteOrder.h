// Byte-order stream primitives: values and texts of an EXIF block read from and written to a
// stream in the byte order named by the block's TIFF header (0x4949 little-endian, anything else
// big-endian for the readers; see each writer).
#pragma once

#include <cstdint>
#include <string_view>

#include "ExifTypes.h"
#include "rtl/Stream.h"
#include "rtl/Text.h"

namespace tarvelo {

uint16_t ReadUShort(TStream& stream, uint16_t byteOrder);
int16_t ReadSShort(TStream& stream, uint16_t byteOrder);
uint32_t ReadULong(TStream& stream, uint16_t byteOrder);
int32_t ReadSLong(TStream& stream, uint16_t byteOrder);
float ReadFloat(TStream& stream, uint16_t byteOrder);
double ReadDouble(TStream& stream, uint16_t byteOrder);

// Low byte first when the order is 0x4949, else high byte first.
void WriteUShort(TStream& stream, uint16_t value, uint16_t byteOrder);
// Most significant byte first when the order is 0x4D4D, else least significant first.
void WriteULong(TStream& stream, uint32_t value, uint16_t byteOrder);

bool ValueInRange(int32_t value, int32_t minimum, int32_t maximum);
// True when no character has a code of 256 or more.
bool IsSingleByteText(const String& text);

// Text readers: each reads from the current position to the end of the stream.
String ReadAnsiText(TStream& stream);  // every byte, NULs kept, from CP_ACP
String ReadJisText(TStream& stream);   // bytes before the first zero, from ISO-2022-JP
// An optional byte-order mark, then UTF-16 code units in its order, or without a mark in `order`
// (a block's own byte order).
String ReadUnicodeText(TStream& stream, uint16_t order = kBigEndian);
// The text of an ASCII entry's bytes: UTF-8 where they are valid UTF-8 with a character of more
// than one byte (what phones and current software write), else from CP_ACP; where that is code
// page 932 and the bytes are no Japanese text in it, from Windows-1252.
String ExifAsciiText(std::string_view bytes);

// ISO-2022-JP bytes of the text (through CP_ACP, so characters it lacks become '?'), no terminator.
void WriteJisText(TStream& stream, const String& text);
// FF FE, then the UTF-16 code units low byte first; no terminator.
void WriteUnicodeText(TStream& stream, const String& text);

}  // namespace tarvelo
