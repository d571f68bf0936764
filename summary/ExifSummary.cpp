#include "ExifSummary.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <optional>

#include "PictureFile.h"
#include "exif/ExifInfo.h"
#include "rtl/DateTime.h"
#include "rtl/Translate.h"

#ifndef TARVELO_MAP_HOST
#define TARVELO_MAP_HOST "maps.google.com"
#endif

namespace tarvelo {

namespace {

using ValueOf = std::function<String(TExifInfo&)>;

struct TRowSpec {
    const char* label;        // UTF-8, marked for translation
    const TTagRow* presence;  // the row is filled when the engine has this row's entry
    ValueOf value;
    const char* property = nullptr;  // the engine's setter by name, for a row that can be edited
};

String Decimal(int64_t v) {
    return IntToStr(v);
}
String RationalText(TExifRational& r) {
    return r.Text();
}
String DateText(TDateTime t) {
    return FormatDateTimeYmdHns(t);
}

// Rows 1 to 27; rows 24 and 25 are the two values of one entry.
const std::vector<TRowSpec>& TagRows() {
    static const std::vector<TRowSpec> rows = {
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "メーカー"), &tags::Make,
         [](TExifInfo& i) { return i.Make(); }, "Make"},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "モデル"), &tags::Model,
         [](TExifInfo& i) { return i.Model(); }, "Model"},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "ソフトウェア"), &tags::Software,
         [](TExifInfo& i) { return i.Software(); }, "Software"},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "撮影者"), &tags::Artist,
         [](TExifInfo& i) { return i.Artist(); }, "Artist"},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "著作権表示"), &tags::Copyright,
         [](TExifInfo& i) { return i.Copyright(); }, "Copyright"},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "Exifバージョン"), &tags::ExifVersion,
         [](TExifInfo& i) { return i.ExifVersion(); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "実効画像幅"), &tags::PixelXDimension,
         [](TExifInfo& i) { return Decimal(i.PixelXDimension()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "実効画像高さ"), &tags::PixelYDimension,
         [](TExifInfo& i) { return Decimal(i.PixelYDimension()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "ユーザコメント"), &tags::UserComment,
         [](TExifInfo& i) { return i.UserComment(); }, "UserComment"},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "撮影された日時"), &tags::DateTimeOriginalText,
         [](TExifInfo& i) { return DateText(i.DateTimeOriginal()); }, "DateTimeOriginal"},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "画像がデジタル化された日時"), &tags::DateTimeDigitizedText,
         [](TExifInfo& i) { return DateText(i.DateTimeDigitized()); }, "DateTimeDigitized"},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "露出時間(秒)"), &tags::ExposureTime,
         [](TExifInfo& i) { return RationalText(i.ExposureTime()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "F値"), &tags::FNumber,
         [](TExifInfo& i) { return RationalText(i.FNumber()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "シャッタースピード(APEX)"), &tags::ShutterSpeedValue,
         [](TExifInfo& i) { return RationalText(i.ShutterSpeedValue()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "絞り(APEX)"), &tags::ApertureValue,
         [](TExifInfo& i) { return RationalText(i.ApertureValue()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "輝度(APEX)"), &tags::BrightnessValue,
         [](TExifInfo& i) { return RationalText(i.BrightnessValue()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "露出補正(APEX)"), &tags::ExposureBiasValue,
         [](TExifInfo& i) { return RationalText(i.ExposureBiasValue()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "レンズの最小F値(APEX)"), &tags::MaxApatureValue,
         [](TExifInfo& i) { return RationalText(i.MaxApatureValue()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "被写体距離(m)"), &tags::SubjectDistance,
         [](TExifInfo& i) { return RationalText(i.SubjectDistance()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "光源"), &tags::LightSource,
         [](TExifInfo& i) { return i.LightSourceText(); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "フラッシュ"), &tags::FlashValue,
         [](TExifInfo& i) { return String(i.Flash() ? u"On" : u"Off"); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "レンズの焦点距離(mm)"), &tags::FocalLength,
         [](TExifInfo& i) { return RationalText(i.FocalLength()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "フラッシュ強度(BCPS)"), &tags::FlashEnergy,
         [](TExifInfo& i) { return RationalText(i.FlashEnergy()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "被写体位置X"), &tags::SubjectLocation,
         [](TExifInfo& i) { return Decimal(i.SubjectLocationX()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "被写体位置Y"), &tags::SubjectLocation,
         [](TExifInfo& i) { return Decimal(i.SubjectLocationY()); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "センサ方式"), &tags::SensingMethod,
         [](TExifInfo& i) { return i.SensingMethodText(); }},
        {TARVELO_TRANSLATE_NOOP("ExifSummary", "画像入力機器の種類"), &tags::FileSource,
         [](TExifInfo& i) {
             const int32_t source = i.FileSource();
             return source == 3 ? Tr("ExifSummary", "デジタルカメラ") : Decimal(source);
         }},
    };
    return rows;
}

constexpr int kLatitudeRow = 27;  // 0-based: row 28
constexpr int kLongitudeRow = 28;

// Degrees, minutes and seconds of a GPS coordinate as signed decimal degrees, or 999.0 when the
// coordinate is absent. `negative` is the reference letter that makes it negative.
double Coordinate(TExifInfo& info, const TTagRow& valueRow, const TTagRow& refRow, char16_t negative) {
    double value = kNoCoordinate;
    if (info.Has(valueRow)) {
        const long double d = info.RationalOf(valueRow, 0).Value();
        const long double m = info.RationalOf(valueRow, 1).Value();
        const long double s = info.RationalOf(valueRow, 2).Value();
        value = static_cast<double>((d + m / 60) + s / 60 / 60);
    }
    if (info.Has(refRow) && value != kNoCoordinate && info.RefCharOf(refRow) == negative) value = -value;
    return value;
}

}  // namespace

const std::array<String, TExifSummary::kRowCount>& TExifSummary::Labels() {
    static const std::array<String, kRowCount> labels = [] {
        std::array<String, kRowCount> l;
        for (size_t i = 0; i < TagRows().size(); ++i) l[i] = Tr("ExifSummary", TagRows()[i].label);
        l[kLatitudeRow] = Tr("ExifSummary", "緯度");
        l[kLongitudeRow] = Tr("ExifSummary", "経度");
        return l;
    }();
    return labels;
}

const char* TExifSummary::EditableProperty(int row) {
    if (row < 0 || row >= static_cast<int>(TagRows().size())) return "";
    const char* property = TagRows()[static_cast<size_t>(row)].property;
    return property ? property : "";
}

std::string TExifSummary::MapLanguage() {
    // The map speaks Japanese to those who read the window in Japanese (and in the C locale,
    // which shows the Japanese texts), and the user's own language to everyone else.
    const std::string_view language = InstalledLanguage();
    return SpeaksSourceTexts(language) ? "ja" : std::string(language);
}

const char* TExifSummary::MapHost() {
    return TARVELO_MAP_HOST;
}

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
           u"&hl=" + FromUtf8(MapLanguage());
}

void TExifSummary::FillRows(TExifInfo& info) {
    // Each row is read on its own. A report (a wrong type, a missing value) lets the read go on
    // and leaves that row empty; so does an exception (a date that does not parse, a division by
    // zero). Every other row still fills.
    bool reported = false;
    const TExifReadErrorEvent callersHandler = info.OnError();
    info.SetOnError([&reported](TExifInfo&, int32_t, bool& allowError) {
        reported = true;
        allowError = false;
    });
    struct RestoreHandler {
        TExifInfo& info;
        const TExifReadErrorEvent& handler;
        ~RestoreHandler() { info.SetOnError(handler); }
    } restore{info, callersHandler};
    // The value the read gives, or none when it reported or failed.
    auto attempt = [&](const auto& read) -> std::optional<decltype(read())> {
        reported = false;
        try {
            auto value = read();
            if (!reported) return value;
        } catch (const std::exception&) {
            // The row stays empty.
        }
        return std::nullopt;
    };

    const auto& rows = TagRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!info.Has(*rows[r].presence)) continue;
        if (const auto value = attempt([&] { return rows[r].value(info); }))
            SetValue(static_cast<int>(r), *value);
    }
    const double latitude = attempt([&] {
                                return Coordinate(info, tags::GPSLatitude, tags::GPSLatitudeRef, u'S');
                            }).value_or(kNoCoordinate);
    if (latitude != kNoCoordinate) SetValue(kLatitudeRow, CoordinateText(latitude));
    const double longitude = attempt([&] {
                                 return Coordinate(info, tags::GPSLongitude, tags::GPSLongitudeRef, u'W');
                             }).value_or(kNoCoordinate);
    if (longitude != kNoCoordinate) SetValue(kLongitudeRow, CoordinateText(longitude));
    if (latitude != kNoCoordinate && longitude != kNoCoordinate) {
        FMapLink.address = MapAddressOf(FRows[kLatitudeRow].value, FRows[kLongitudeRow].value);
        FMapLink.enabled = true;
    }
}

void TExifSummary::BeginFilling() {
    if (FRows.size() != kRowCount) Reset();
    FMapLink = TMapLink{};
}

void TExifSummary::Fill(TExifInfo& info) {
    BeginFilling();
    try {
        FillRows(info);
    } catch (...) {
        // Nothing is reported (the rows catch their own failures; this is for running out of
        // memory): the rows not yet filled stay empty.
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
        // A block read in part still shows what was read.
        if (!ReadPictureExifQuietly(stream, info)) return;
        FillRows(info);
    } catch (...) {
        // Nothing is reported: the rows not yet filled stay empty.
    }
}

}  // namespace tarvelo
