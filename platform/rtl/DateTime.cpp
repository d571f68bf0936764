/*
 * Dates are a double: whole days counted from 1899-12-30, with the time of day as the fraction.
 * Encoding checks the calendar fields and throws on bad ones, while decoding never throws and
 * gives default parts for values it cannot handle. Both directions pass through a day count based
 * on 1970-01-01, shifted by a fixed offset, and the date formatter builds on the decoder. The
 * number helpers at the end stand apart from the dates.
 */
#include "DateTime.h"

#include <cmath>
#include <cstdio>

#include "Translate.h"

namespace tarvelo {

EDateConvertError::EDateConvertError() : EConvertError(Tr("rtl", "日付に変換できない値が渡されました")) {}
ETimeConvertError::ETimeConvertError() : EConvertError(Tr("rtl", "時刻に変換できない値が渡されました")) {}

namespace {

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    // The month indexes the table unchecked, so it must be 1 to 12; IsValidDate tests it before
    // calling here.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 0001-01-01 to the date (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
    // January and February count as months of the year before, so a leap day is the last day of
    // its shifted year and the month formula needs no leap case.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    return era * 146097 + doe - 719468;  // days since 1970-01-01
}

constexpr int64_t kEpochOffset = 25569;  // 1970-01-01 is day 25569 of TDateTime

// The inverse of DaysFromCivil, with the same March-based years in eras of 400 years (146097
// days).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The divisions take out the leap days gathered so far, so that dividing by 365 gives the year
    // within the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March = 0, so 10 and 11 are January and February, which belong to the next
    // calendar year; the line below adds it back.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kMSecsPerDay = 86400000;

}  // namespace

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

TDateTime EncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day)) throw EDateConvertError();
    return static_cast<double>(DaysFromCivil(year, month, day) + kEpochOffset);
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        throw ETimeConvertError();
    // The double constants keep the division fractional: 12:00 gives 43200000 / 86400000 = 0.5.
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / kMSecsPerDay;
}

TDateTimeParts DecodeDateTime(TDateTime value) {
    TDateTimeParts p;
    // NaN, infinity and huge values stop here, because converting them to an integer could be
    // undefined or overflow the int year.
    if (!std::isfinite(value) || std::fabs(value) > 1e9) return p;
    int64_t day = static_cast<int64_t>(std::trunc(value));
    // The fraction counts forward even before day 0: -1.25 is day -1 (1899-12-29) at 06:00, hence
    // trunc and fabs rather than floor.
    int64_t ms = std::llround(std::fabs(value - std::trunc(value)) * kMSecsPerDay);
    if (ms >= kMSecsPerDay) {
        // Rounded up to the next midnight.
        ms -= kMSecsPerDay;
        day += value < 0 ? -1 : 1;
    }
    CivilFromDays(day - kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

String FormatDateTimeYmdHns(TDateTime value) {
    const TDateTimeParts p = DecodeDateTime(value);
    const auto twoDigits = [](int v) { return v >= 0 && v <= 99; };
    // Each field must fit its fixed digits, since put would drop the higher ones; other years take
    // the snprintf path. Milliseconds are cut, not rounded.
    if (p.year >= 0 && p.year <= 9999 && twoDigits(p.month) && twoDigits(p.day) && twoDigits(p.hour) &&
        twoDigits(p.minute) && twoDigits(p.second)) {
        // The common case written digit by digit: "yyyy/mm/dd hh:nn:ss".
        String text(19, u'0');
        // Fills the field from its last digit backwards, so short numbers keep leading zeros.
        const auto put = [&text](size_t at, int v, int digits) {
            for (int i = digits - 1; i >= 0; --i, v /= 10)
                text[at + static_cast<size_t>(i)] = static_cast<char16_t>(u'0' + v % 10);
        };
        put(0, p.year, 4), put(5, p.month, 2), put(8, p.day, 2), put(11, p.hour, 2), put(14, p.minute, 2);
        put(17, p.second, 2);
        text[4] = text[7] = u'/', text[10] = u' ', text[13] = text[16] = u':';
        return text;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return FromUtf8(buf);
}

// The format must be a printf format that takes exactly one double; text beyond 511 bytes is cut.
String FormatFloat(const char* format, double value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, value);
    return FromUtf8(buf);
}

String IntToStr(int64_t value) {
    const std::string s = std::to_string(value);
    return String(s.begin(), s.end());
}

// Takes an optional sign and decimal digits only, with no spaces; value is left untouched on
// failure.
bool TryStrToInt(std::u16string_view text, int32_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        v = v * 10 + (text[i] - u'0');
        // Checked at each digit, so a long string cannot overflow v. The bound is one above
        // INT32_MAX to let "-2147483648" through; the same digits without the minus fail the range
        // test below.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace tarvelo
