/*
 * Checks the date and time arithmetic and the number formatting the rest of the program builds on.
 * A moment is one double: whole days counted from 1899-12-30 plus a fraction for the time of day,
 * so the tests add an encoded date to an encoded time and then decode or format the sum. The
 * awkward spots are rounding of that fraction, the ends of the calendar and rejected input.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "rtl/DateTime.h"

namespace tarvelo {
namespace {

TEST(DateTime, EncodeDecodeRoundTrips) {
    struct Case {
        int y, mo, d, h, mi, s;
        // Day 0 is 1899-12-30, so 1900-01-01 is 2 and earlier dates are negative.
        double days;  // the whole days part
    } cases[] = {{1899, 12, 30, 0, 0, 0, 0},      {1900, 1, 1, 6, 0, 0, 2},
                 {2013, 5, 1, 12, 30, 45, 41395}, {2000, 2, 29, 23, 59, 59, 36585},
                 {1, 1, 1, 0, 0, 0, -693593},     {9999, 12, 31, 23, 59, 59, 2958465}};
    for (const Case& c : cases) {
        const TDateTime v = EncodeDate(c.y, c.mo, c.d) + EncodeTime(c.h, c.mi, c.s, 0);
        EXPECT_EQ(EncodeDate(c.y, c.mo, c.d), c.days) << c.y;
        const TDateTimeParts p = DecodeDateTime(v);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.mo);
        EXPECT_EQ(p.day, c.d);
        EXPECT_EQ(p.hour, c.h);
        EXPECT_EQ(p.minute, c.mi);
        EXPECT_EQ(p.second, c.s) << "an encoded second reads back, never one short";
    }
}

TEST(DateTime, EverySecondOfADayFormatsAsItself) {
    const TDateTime day = EncodeDate(2012, 5, 3);
    // 7 shares no factor with 60, so the 12343 steps still meet every second and every minute
    // value.
    for (int s = 0; s < 86400; s += 7) {
        // s = 52325 gives 14, 872 % 60 = 32 and 5, that is 14:32:05. Few such fractions of a day
        // are exact in binary, so a decoder that cut instead of rounding would show 14:32:04 for
        // some of them.
        const TDateTime v = day + EncodeTime(s / 3600, s / 60 % 60, s % 60, 0);
        const TDateTimeParts p = DecodeDateTime(v);
        ASSERT_EQ(p.hour * 3600 + p.minute * 60 + p.second, s);
        char expected[32];
        std::snprintf(expected, sizeof expected, "2012/05/03 %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        ASSERT_EQ(FormatDateTimeYmdHns(v), FromUtf8(expected));
    }
    EXPECT_EQ(FormatDateTimeYmdHns(day + EncodeTime(14, 22, 5, 0)), u"2012/05/03 14:22:05");
}

TEST(DateTime, FormatsTheFirstAndLastYearsAndBeyond) {
    EXPECT_EQ(FormatDateTimeYmdHns(EncodeDate(1, 1, 1)), u"0001/01/01 00:00:00");
    EXPECT_EQ(FormatDateTimeYmdHns(0.0), u"1899/12/30 00:00:00");
    EXPECT_EQ(FormatDateTimeYmdHns(EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0)),
              u"9999/12/31 23:59:59");
    // Past year 9999 the year takes the digits it needs.
    EXPECT_EQ(FormatDateTimeYmdHns(EncodeDate(9999, 12, 31) + 1), u"10000/01/01 00:00:00");
}

TEST(DateTime, InvalidPartsRaiseTheConversionErrors) {
    EXPECT_THROW(EncodeDate(0, 1, 1), EDateConvertError);
    EXPECT_THROW(EncodeDate(2013, 13, 1), EDateConvertError);
    // 1900 divides by 100 but not by 400, so it has no 29 February; 2000 does.
    EXPECT_THROW(EncodeDate(1900, 2, 29), EDateConvertError);
    EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), ETimeConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 60, 0), ETimeConvertError);
    try {
        EncodeDate(2013, 2, 30);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"日付に変換できない値が渡されました");
    }
    try {
        EncodeTime(0, 61, 0, 0);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"時刻に変換できない値が渡されました");
    }
}

TEST(Format, NumbersAndIntegers) {
    EXPECT_EQ(FormatFloat("%12.8f", 35.658583333333), u" 35.65858333");
    EXPECT_EQ(FormatFloat("%12.8f", 139.7454333333), u"139.74543333");
    // The width 12 is a minimum: this text needs 13 characters and is not cut.
    EXPECT_EQ(FormatFloat("%12.8f", -122.4194), u"-122.41940000");
    EXPECT_EQ(IntToStr(-42), u"-42");
    int32_t v = 0;
    EXPECT_TRUE(TryStrToInt(u"045", v));
    EXPECT_EQ(v, 45);
    // The lowest value has no positive counterpart in 32 bits, so digits gathered as a positive
    // int32_t and negated at the end would overflow here.
    EXPECT_TRUE(TryStrToInt(u"-2147483648", v));
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_FALSE(TryStrToInt(u"2147483648", v));
    EXPECT_FALSE(TryStrToInt(u"4a", v));
    EXPECT_FALSE(TryStrToInt(u"", v));
    EXPECT_FALSE(TryStrToInt(u"-", v));
    EXPECT_FALSE(TryStrToInt(u" 1", v));
}

}  // namespace
}  // namespace tarvelo
