// Byte-order stream primitives: values and texts of an EXIF block read from and written to a
// stream in the byte order named by the block's TIFF header (0x4949 little-endian, anything else
// big-endian for the readers; see each writer).
#pragma once

#include <cstdint>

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
String ReadAnsiText(TStream& stream);     // every byte, NULs kept, from CP_ACP
String ReadJisText(TStream& stream);      // bytes before the first zero, from ISO-2022-JP
String ReadUnicodeText(TStream& stream);  // optional byte-order mark, then UTF-16 code units

// ISO-2022-JP bytes of the text (through CP_ACP, so characters it lacks become '?'), no terminator.
void WriteJisText(TStream& stream, const String& text);
// FF FE, then the UTF-16 code units low byte first; no terminator.
void WriteUnicodeText(TStream& stream, const String& text);

}  // namespace tarvelo
