#include "ExifSummary.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "exif/ExifInfo.h"
#include "rtl/DateTime.h"

#ifndef TARVELO_MAP_HOST
#define TARVELO_MAP_HOST "maps.google.com"
#endif

namespace tarvelo {

namespace {

using ValueOf = std::function<String(TExifInfo&)>;

struct TRowSpec {
    const char16_t* label;
    uint16_t tag;  // the row is filled when this tag is present in `ifd`
    TExifIFD ifd;
    ValueOf value;
};

String Decimal(int64_t v) { return IntToStr(v); }
String RationalText(TExifRational& r) { return r.Text(); }
String DateText(TDateTime t) { return FormatDateTimeYmdHns(t); }

// Rows 1 to 27; rows 24 and 25 share one presence test and are filled together.
const std::vector<TRowSpec>& TagRows() {
    static const std::vector<TRowSpec> rows = {
        {u"メーカー", 0x010F, eiTIFF, [](TExifInfo& i) { return i.Make(); }},
        {u"モデル", 0x0110, eiTIFF, [](TExifInfo& i) { return i.Model(); }},
        {u"ソフトウェア", 0x0131, eiTIFF, [](TExifInfo& i) { return i.Software(); }},
        {u"撮影者", 0x013B, eiTIFF, [](TExifInfo& i) { return i.Artist(); }},
        {u"著作権表示", 0x8298, eiTIFF, [](TExifInfo& i) { return i.Copyright(); }},
        {u"Exifバージョン", 0x9000, eiExif, [](TExifInfo& i) { return i.ExifVersion(); }},
        {u"実効画像幅", 0xA002, eiExif, [](TExifInfo& i) { return Decimal(i.PixelXDimension()); }},
        {u"実効画像高さ", 0xA003, eiExif, [](TExifInfo& i) { return Decimal(i.PixelYDimension()); }},
        {u"ユーザコメント", 0x9286, eiExif, [](TExifInfo& i) { return i.UserComment(); }},
        {u"撮影された日時", 0x9003, eiExif, [](TExifInfo& i) { return DateText(i.DateTimeOriginal()); }},
        {u"画像がデジタル化された日時", 0x9004, eiExif, [](TExifInfo& i) { return DateText(i.DateTimeDigitized()); }},
        {u"露出時間(秒)", 0x829A, eiExif, [](TExifInfo& i) { return RationalText(i.ExposureTime()); }},
        {u"F値", 0x829D, eiExif, [](TExifInfo& i) { return RationalText(i.FNumber()); }},
        {u"シャッタースピード(APEX)", 0x9201, eiExif, [](TExifInfo& i) { return RationalText(i.ShutterSpeedValue()); }},
        {u"絞り(APEX)", 0x9202, eiExif, [](TExifInfo& i) { return RationalText(i.ApertureValue()); }},
        {u"輝度(APEX)", 0x9203, eiExif, [](TExifInfo& i) { return RationalText(i.BrightnessValue()); }},
        {u"露出補正(APEX)", 0x9204, eiExif, [](TExifInfo& i) { return RationalText(i.ExposureBiasValue()); }},
        {u"レンズの最小F値(APEX)", 0x9205, eiExif, [](TExifInfo& i) { return RationalText(i.MaxApatureValue()); }},
        {u"被写体距離(m)", 0x9206, eiExif, [](TExifInfo& i) { return RationalText(i.SubjectDistance()); }},
        {u"光源", 0x9208, eiExif, [](TExifInfo& i) { return i.LightSourceText(); }},
        {u"フラッシュ", 0x9209, eiExif, [](TExifInfo& i) { return String(i.Flash() ? u"On" : u"Off"); }},
        {u"レンズの焦点距離(mm)", 0x920A, eiExif, [](TExifInfo& i) { return RationalText(i.FocalLength()); }},
        {u"フラッシュ強度(BCPS)", 0xA20B, eiExif, [](TExifInfo& i) { return RationalText(i.FlashEnergy()); }},
        {u"被写体位置X", 0xA214, eiExif, [](TExifInfo& i) { return Decimal(i.SubjectLocationX()); }},
        {u"被写体位置Y", 0xA214, eiExif, [](TExifInfo& i) { return Decimal(i.SubjectLocationY()); }},
        {u"センサ方式", 0xA217, eiExif, [](TExifInfo& i) { return i.SensingMethodText(); }},
        {u"画像入力機器の種類", 0xA300, eiExif,
         [](TExifInfo& i) {
             const int32_t source = i.FileSource();
             return source == 3 ? String(u"デジタルカメラ") : Decimal(source);
         }},
    };
    return rows;
}

constexpr int kLatitudeRow = 27;  // 0-based: row 28
constexpr int kLongitudeRow = 28;

// Degrees, minutes and seconds of a GPS coordinate as signed decimal degrees, or 999.0 when the
// coordinate is absent. `negative` is the reference letter that makes it negative.
double Coordinate(TExifInfo& info, uint16_t valueTag, uint16_t refTag, const TTagRow& valueRow,
                  const TTagRow& refRow, char16_t negative) {
    double value = kNoCoordinate;
    if (info.TagExists(valueTag, eiGPS)) {
        const long double d = info.RationalOf(valueRow, 0).Value();
        const long double m = info.RationalOf(valueRow, 1).Value();
        const long double s = info.RationalOf(valueRow, 2).Value();
        value = static_cast<double>((d + m / 60) + s / 60 / 60);
    }
    if (info.TagExists(refTag, eiGPS) && value != kNoCoordinate && info.RefCharOf(refRow) == negative)
        value = -value;
    return value;
}

}  // namespace

const std::array<String, TExifSummary::kRowCount>& TExifSummary::Labels() {
    static const std::array<String, kRowCount> labels = [] {
        std::array<String, kRowCount> l;
        for (size_t i = 0; i < TagRows().size(); ++i) l[i] = TagRows()[i].label;
        l[kLatitudeRow] = u"緯度";
        l[kLongitudeRow] = u"経度";
        return l;
    }();
    return labels;
}

const char* TExifSummary::MapHost() { return TARVELO_MAP_HOST; }

void TExifSummary::Reset() {
    if (FRows.size() == kRowCount) {
        // The labels never change once set: only the values are emptied (keeping their memory).
        for (TSummaryRow& row : FRows) row.value.clear();
        return;
    }
    FRows.clear();
    for (const String& label : Labels()) FRows.push_back({label, String()});
}

void TExifSummary::SetValue(int row, const String& value) {
    // A value ends at its first NUL: cameras pad texts with zero bytes.
    FRows[static_cast<size_t>(row)].value = value.substr(0, value.find(u'\0'));
}

String TExifSummary::CoordinateText(double degrees) {
    // "%12.8f" without the format machinery: to_chars rounds exactly as printf does.
    if (!std::isfinite(degrees)) return FormatFloat("%12.8f", degrees);
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, degrees, std::chars_format::fixed, 8);
    if (ec != std::errc()) return FormatFloat("%12.8f", degrees);
    const size_t length = static_cast<size_t>(end - buf);
    String text(length < 12 ? 12 - length : 0, u' ');
    text.append(buf, end);
    return text;
}

String TExifSummary::MapAddress(double latitude, double longitude) {
    return MapAddressOf(CoordinateText(latitude), CoordinateText(longitude));
}

String TExifSummary::MapAddressOf(const String& latitudeText, const String& longitudeText) {
    return u"https://" + FromUtf8(MapHost()) + u"/maps?q=" + Trim(latitudeText) + u"," + Trim(longitudeText) +
           u"&hl=ja";
}

void TExifSummary::FillRows(TExifInfo& info) {
    const auto& rows = TagRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].tag == 0xA214 && r + 1 < rows.size() && rows[r + 1].tag == 0xA214) {
            // Rows 24 and 25: one presence test, 24 first.
            if (info.TagExists(0xA214, eiExif)) {
                SetValue(static_cast<int>(r), rows[r].value(info));
                SetValue(static_cast<int>(r + 1), rows[r + 1].value(info));
            }
            ++r;
            continue;
        }
        if (info.TagExists(rows[r].tag, rows[r].ifd)) SetValue(static_cast<int>(r), rows[r].value(info));
    }
    FLatitude = Coordinate(info, 0x0002, 0x0001, tags::GPSLatitude, tags::GPSLatitudeRef, u'S');
    if (FLatitude != kNoCoordinate) SetValue(kLatitudeRow, CoordinateText(FLatitude));
    FLongitude = Coordinate(info, 0x0004, 0x0003, tags::GPSLongitude, tags::GPSLongitudeRef, u'W');
    if (FLongitude != kNoCoordinate) SetValue(kLongitudeRow, CoordinateText(FLongitude));
    if (FLatitude != kNoCoordinate && FLongitude != kNoCoordinate) {
        FMapLink.address = MapAddressOf(FRows[kLatitudeRow].value, FRows[kLongitudeRow].value);
        FMapLink.enabled = true;
    }
}

void TExifSummary::BeginFilling() {
    if (FRows.size() != kRowCount) Reset();
    FMapLink = TMapLink{};
    FLatitude = FLongitude = kNoCoordinate;
}

void TExifSummary::Fill(TExifInfo& info) {
    BeginFilling();
    try {
        FillRows(info);
    } catch (...) {
        // Nothing is reported: the rows not yet filled stay empty.
    }
}

void TExifSummary::Fill(const std::string& fileName) {
    BeginFilling();
    try {
        // One open for the test and the read: what IsExif(name) and assigning ImageFileName do,
        // on the same stream (a file that cannot be opened ends the filling as either would).
        TFileStream stream(fileName, TFileStream::Mode::fmOpenRead);
        Fill(stream);
    } catch (...) {
        // Nothing is reported: a file that cannot be opened leaves every row empty.
    }
}

void TExifSummary::Fill(TStream& stream) {
    BeginFilling();
    try {
        TExifInfo info;
        if (!info.IsExif(stream)) return;
        info.ReadExifData(stream);
        FillRows(info);
    } catch (...) {
        // Nothing is reported: the rows not yet filled stay empty.
    }
}

}  // namespace tarvelo
