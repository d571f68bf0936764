// TDateTime: days since 30 December 1899 as a double, the fraction being the time of day; with the
// run-time library's encoding, decoding and formatting.
#pragma once

#include <cstdint>

#include "Exceptions.h"
#include "Text.h"

namespace tarvelo {

using TDateTime = double;

// "日付に変換できない値が渡されました" / "時刻に変換できない値が渡されました".
class EDateConvertError : public EConvertError {
  public:
    EDateConvertError();
};
class ETimeConvertError : public EConvertError {
  public:
    ETimeConvertError();
};

bool IsValidDate(int year, int month, int day);
// The day number of a date (year 1..9999); EDateConvertError for an invalid date.
TDateTime EncodeDate(int year, int month, int day);
// The fraction of a day; ETimeConvertError outside 0..23, 0..59, 0..59, 0..999.
TDateTime EncodeTime(int hour, int minute, int second, int msec);

struct TDateTimeParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
};
// Splits a value into its parts, rounding to the millisecond (so an encoded time reads back
// exactly, never a millisecond short).
TDateTimeParts DecodeDateTime(TDateTime value);

// "yyyy/mm/dd hh:nn:ss" as the viewer shows dates.
String FormatDateTimeYmdHns(TDateTime value);

// printf-style formatting of one number as text ("%12.8f", "%d" ...), in the C locale.
String FormatFloat(const char* format, double value);
String IntToStr(int64_t value);

// The whole text as a signed 32-bit decimal (optional sign, digits, nothing else); false when it
// is not one.
bool TryStrToInt(std::u16string_view text, int32_t& value);

}  // namespace tarvelo
