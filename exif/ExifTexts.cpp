#include "ExifTexts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ExifError.h"

namespace tarvelo {

namespace {

struct TCodeText {
    int32_t value;
    const char16_t* text;
};

// One instance per table: the texts are built once as Strings, so callers can hold references.
template <const auto& Table>
const String& Lookup(int32_t value) {
    static const auto texts = [] {
        std::vector<std::pair<int32_t, String>> v;
        for (const TCodeText& t : Table) v.emplace_back(t.value, t.text);
        return v;
    }();
    static const String kNone;
    for (const auto& [code, text] : texts)
        if (code == value) return text;
    return kNone;
}

constexpr TCodeText kColorSpace[] = {{1, u"sRGB"}, {0xFFFF, u"Uncalibrated"}};
constexpr TCodeText kCompression[] = {{1, u"非圧縮"}, {6, u"JPEG"}};
constexpr TCodeText kPhotometric[] = {{2, u"RGB"}, {6, u"YCbCr"}};
constexpr TCodeText kResolutionUnit[] = {{2, u"インチ"}, {3, u"センチメートル"}};
constexpr TCodeText kExposureProgram[] = {
    {0, u"未定義"},           {1, u"マニュアル"},         {2, u"ノーマルプログラム"},
    {3, u"露出優先"},         {4, u"シャッタ優先"},       {5, u"creativeプログラム"},
    {6, u"actionプログラム"}, {7, u"ポートレイトモード"}, {8, u"ランドスケープモード"}};
constexpr TCodeText kMeteringMode[] = {{1, u"平均"},           {2, u"中央重点"}, {3, u"スポット"},
                                       {4, u"マルチスポット"}, {5, u"分割測光"}, {6, u"部分測光"},
                                       {255, u"その他"}};
constexpr TCodeText kLightSource[] = {
    {1, u"昼光"},      {2, u"蛍光灯"}, {3, u"タングステン"}, {17, u"標準光 A"}, {18, u"標準光 B"},
    {19, u"標準光 C"}, {20, u"D55"},   {21, u"D65"},         {22, u"D75"},      {255, u"その他"}};
constexpr TCodeText kSensingMethod[] = {{1, u"未定義"},
                                        {2, u"単チップカラーセンサ"},
                                        {3, u"2チップカラーセンサ"},
                                        {4, u"3チップカラーセンサ"},
                                        {5, u"色順次カラーセンサ"},
                                        {7, u"3線リニアセンサ"},
                                        {8, u"色順次リニアセンサ"}};
constexpr TCodeText kComponents[] = {{1, u"Y"}, {2, u"Cb"}, {3, u"Cr"}, {4, u"R"}, {5, u"G"}, {6, u"B"}};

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
    return text.empty() ? kSpace : text;
}

TDateTime ExifTextToDateTime(const String& text) {
    const String& unknown = ExifErrorMessage(EXIF_ERR_UNKNOWN_DATE);
    if (text.find(u':') == String::npos) throw EExifError(unknown);
    // Fixed 1-based positions: year 1-4, month 6-7, day 9-10, hour 12-13, minute 15-16, second 18-19.
    static constexpr std::pair<size_t, size_t> kFields[] = {{1, 4},  {6, 2},  {9, 2},
                                                            {12, 2}, {15, 2}, {18, 2}};
    uint16_t values[6];
    for (int i = 0; i < 6; ++i) {
        const auto [start, length] = kFields[i];
        const String field =
            start - 1 < text.size() ? Trim(std::u16string_view(text).substr(start - 1, length)) : u"";
        int32_t v;
        values[i] = TryStrToInt(field, v) ? static_cast<uint16_t>(v) : 0xFFFF;
        if (values[i] == 0xFFFF) throw EExifError(unknown);
    }
    return EncodeDate(values[0], values[1], values[2]) + EncodeTime(values[3], values[4], values[5], 0);
}

}  // namespace tarvelo
