/*
 * Turns coded property values into display texts, and fixed-position date texts into date-time
 * values. Each code table feeds its own instance of one look-up template, which translates the
 * whole table on first use and afterwards only searches it. The public text functions pick the
 * table and pass on references to those cached strings. Date parsing is separate: it cuts out six
 * fields, checks that they are numbers and leaves calendar and clock ranges to the encoding
 * functions.
 */
#include "ExifTexts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ExifError.h"
#include "rtl/Translate.h"

namespace tarvelo {

namespace {

// Rows need no particular order, because the search is linear; if a code were listed twice, the
// first row would win.
struct TCodeText {
    int32_t value;
    const char* text;  // UTF-8; the Japanese ones marked for translation
};

// One instance per table: the texts are built once as Strings in the installed language, so
// callers can hold references.
template <const auto& Table>
const String& Lookup(int32_t value) {
    // Filled once and never changed afterwards, which keeps returned references valid. The
    // translation is fixed by the first look-up in each table; a language installed later does not
    // alter texts already built.
    static const auto texts = [] {
        std::vector<std::pair<int32_t, String>> v;
        for (const TCodeText& t : Table) v.emplace_back(t.value, Tr("ExifTexts", t.text));
        return v;
    }();
    // Static because callers receive a reference to it; a local string would be gone on return.
    static const String kNone;
    for (const auto& [code, text] : texts)
        if (code == value) return text;
    return kNone;
}

constexpr TCodeText kColorSpace[] = {{1, "sRGB"}, {0xFFFF, "Uncalibrated"}};
constexpr TCodeText kCompression[] = {{1, TARVELO_TRANSLATE_NOOP("ExifTexts", "非圧縮")}, {6, "JPEG"}};
constexpr TCodeText kPhotometric[] = {{2, "RGB"}, {6, "YCbCr"}};
constexpr TCodeText kResolutionUnit[] = {{2, TARVELO_TRANSLATE_NOOP("ExifTexts", "インチ")},
                                         {3, TARVELO_TRANSLATE_NOOP("ExifTexts", "センチメートル")}};
constexpr TCodeText kExposureProgram[] = {{0, TARVELO_TRANSLATE_NOOP("ExifTexts", "未定義")},
                                          {1, TARVELO_TRANSLATE_NOOP("ExifTexts", "マニュアル")},
                                          {2, TARVELO_TRANSLATE_NOOP("ExifTexts", "ノーマルプログラム")},
                                          {3, TARVELO_TRANSLATE_NOOP("ExifTexts", "露出優先")},
                                          {4, TARVELO_TRANSLATE_NOOP("ExifTexts", "シャッタ優先")},
                                          {5, TARVELO_TRANSLATE_NOOP("ExifTexts", "creativeプログラム")},
                                          {6, TARVELO_TRANSLATE_NOOP("ExifTexts", "actionプログラム")},
                                          {7, TARVELO_TRANSLATE_NOOP("ExifTexts", "ポートレイトモード")},
                                          {8, TARVELO_TRANSLATE_NOOP("ExifTexts", "ランドスケープモード")}};
// Code 0 is not listed here, so it gives the empty text, unlike exposure program 0, which has a
// text of its own.
constexpr TCodeText kMeteringMode[] = {{1, TARVELO_TRANSLATE_NOOP("ExifTexts", "平均")},
                                       {2, TARVELO_TRANSLATE_NOOP("ExifTexts", "中央重点")},
                                       {3, TARVELO_TRANSLATE_NOOP("ExifTexts", "スポット")},
                                       {4, TARVELO_TRANSLATE_NOOP("ExifTexts", "マルチスポット")},
                                       {5, TARVELO_TRANSLATE_NOOP("ExifTexts", "分割測光")},
                                       {6, TARVELO_TRANSLATE_NOOP("ExifTexts", "部分測光")},
                                       {255, TARVELO_TRANSLATE_NOOP("ExifTexts", "その他")}};
constexpr TCodeText kLightSource[] = {{1, TARVELO_TRANSLATE_NOOP("ExifTexts", "昼光")},
                                      {2, TARVELO_TRANSLATE_NOOP("ExifTexts", "蛍光灯")},
                                      {3, TARVELO_TRANSLATE_NOOP("ExifTexts", "タングステン")},
                                      {17, TARVELO_TRANSLATE_NOOP("ExifTexts", "標準光 A")},
                                      {18, TARVELO_TRANSLATE_NOOP("ExifTexts", "標準光 B")},
                                      {19, TARVELO_TRANSLATE_NOOP("ExifTexts", "標準光 C")},
                                      {20, "D55"},
                                      {21, "D65"},
                                      {22, "D75"},
                                      {255, TARVELO_TRANSLATE_NOOP("ExifTexts", "その他")}};
// There is no row for 6, so that code gives the empty text.
constexpr TCodeText kSensingMethod[] = {{1, TARVELO_TRANSLATE_NOOP("ExifTexts", "未定義")},
                                        {2, TARVELO_TRANSLATE_NOOP("ExifTexts", "単チップカラーセンサ")},
                                        {3, TARVELO_TRANSLATE_NOOP("ExifTexts", "2チップカラーセンサ")},
                                        {4, TARVELO_TRANSLATE_NOOP("ExifTexts", "3チップカラーセンサ")},
                                        {5, TARVELO_TRANSLATE_NOOP("ExifTexts", "色順次カラーセンサ")},
                                        {7, TARVELO_TRANSLATE_NOOP("ExifTexts", "3線リニアセンサ")},
                                        {8, TARVELO_TRANSLATE_NOOP("ExifTexts", "色順次リニアセンサ")}};
// Code 0 is left out on purpose of the look-up: its empty result is what ComponentTextOf turns
// into a blank.
constexpr TCodeText kComponents[] = {{1, "Y"}, {2, "Cb"}, {3, "Cr"}, {4, "R"}, {5, "G"}, {6, "B"}};

}  // namespace

const String& ColorSpaceTextOf(int32_t value) {
    return Lookup<kColorSpace>(value);
}
const String& CompressionTextOf(int32_t value) {
    return Lookup<kCompression>(value);
}
const String& PhotometricTextOf(int32_t value) {
    return Lookup<kPhotometric>(value);
}
const String& ResolutionUnitTextOf(int32_t value) {
    return Lookup<kResolutionUnit>(value);
}
const String& ExposureProgramTextOf(int32_t value) {
    return Lookup<kExposureProgram>(value);
}
const String& MeteringModeTextOf(int32_t value) {
    return Lookup<kMeteringMode>(value);
}
const String& LightSourceTextOf(int32_t value) {
    return Lookup<kLightSource>(value);
}
const String& SensingMethodTextOf(int32_t value) {
    return Lookup<kSensingMethod>(value);
}

const String& ComponentTextOf(uint8_t value) {
    static const String kSpace = u" ";
    const String& text = Lookup<kComponents>(value);
    // Any code outside 1 to 6 becomes a blank, so 0 and 7 both give " ".
    return text.empty() ? kSpace : text;
}

TDateTime ExifTextToDateTime(const String& text) {
    const String& unknown = ExifErrorMessage(EXIF_ERR_UNKNOWN_DATE);
    // One colon anywhere passes this test; "12:30" gets through and fails below, where its year
    // field reads "12:3".
    if (text.find(u':') == String::npos) throw EExifError(unknown);
    // Fixed 1-based positions: year 1-4, month 6-7, day 9-10, hour 12-13, minute 15-16, second 18-19.
    static constexpr std::pair<size_t, size_t> kFields[] = {{1, 4},  {6, 2},  {9, 2},
                                                            {12, 2}, {15, 2}, {18, 2}};
    uint16_t values[6];
    for (int i = 0; i < 6; ++i) {
        // Only the field positions count, the separators between them are not checked:
        // "2024-01-02T03:04:05" gives the same value as "2024:01:02 03:04:05".
        const auto [start, length] = kFields[i];
        // substr throws when it starts past the end, so a field beyond a short text is taken as
        // empty instead. A date without a time, 10 characters long, has an empty hour field.
        const String field =
            start - 1 < text.size() ? Trim(std::u16string_view(text).substr(start - 1, length)) : u"";
        int32_t v;
        // 0xFFFF marks a failed field; four decimal digits reach only 9999, so no ordinary number
        // collides with it. A field of "-1" also casts to 0xFFFF and is refused here, while "-2"
        // becomes 65534 and goes on to the encoders.
        values[i] = TryStrToInt(field, v) ? static_cast<uint16_t>(v) : 0xFFFF;
        if (values[i] == 0xFFFF) throw EExifError(unknown);
    }
    // The text carries no fraction of a second, so the milliseconds are 0. Numeric but impossible
    // fields, such as month 13, are left to these two calls to reject.
    return EncodeDate(values[0], values[1], values[2]) + EncodeTime(values[3], values[4], values[5], 0);
}

}  // namespace tarvelo
