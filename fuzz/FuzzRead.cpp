// Fuzz target: arbitrary bytes as a JPEG stream read by the engine, then every property of the
// main image and the thumbnail (indexed ones over their whole ranges and one past), the summary
// rows and the thumbnail picture; once with every report suppressed, once without.
#include <cstddef>
#include <cstdint>

#include "exif/ExifInfo.h"
#include "summary/ExifSummary.h"

using namespace tarvelo;

namespace {

void Guarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception&) {
        // Reports and platform errors are answers here, not findings.
    }
}

// allIndexes: every index of the indexed properties and one past (with reports suppressed that
// costs no exception); else index 0 only.
void ReadEverything(TExifInfo& info, TMemoryStream& stream, bool allIndexes) {
    for (const TTagRow* row : AllTagRows()) {
        const int first = allIndexes ? -1 : 0;
        const int last = !allIndexes ? 0 : row->maxIndex > 0 ? row->maxIndex + 1 : 3;
        for (int i = first; i <= last; ++i) {
            switch (row->pattern) {
                case TPattern::Text:
                case TPattern::ThmText:
                    Guarded([&] { info.TextOf(*row); });
                    break;
                case TPattern::RefChar:
                    Guarded([&] { info.RefCharOf(*row); });
                    break;
                case TPattern::Rational:
                case TPattern::IndexedRational:
                    Guarded([&] { (void)info.RationalOf(*row, i).Text(); });
                    break;
                case TPattern::Block:
                    break;
                default:
                    Guarded([&] { info.Number(*row, i); });
                    break;
            }
        }
    }
    Guarded([&] { info.ImageWidth(); });
    Guarded([&] { info.ImageLength(); });
    Guarded([&] { info.Orientation(); });
    Guarded([&] { info.PlanarConfiguration(); });
    Guarded([&] { info.YCbCrSubSampling(); });
    Guarded([&] { info.YCbCrPositioning(); });
    Guarded([&] { info.ExifVersion(); });
    Guarded([&] { info.FlashPixVersion(); });
    Guarded([&] { info.InteroperabilityVersion(); });
    for (int i = -1; i <= 4; ++i) Guarded([&] { info.ComponentsConfiguration(i); });
    Guarded([&] { info.ComponentsConfigurationText(); });
    Guarded([&] { info.UserCommentStyle(); });
    Guarded([&] { info.UserComment(); });
    Guarded([&] { info.SubsecTime(); });
    Guarded([&] { info.FileSource(); });
    Guarded([&] { info.SceneType(); });
    for (int i = -1; i <= 4; ++i) Guarded([&] { info.GPSVersionID(i); });
    Guarded([&] { info.FlashReturn(); });
    Guarded([&] { info.FocalPlaneResolutionUnit(); });
    Guarded([&] { info.ShutterSpeedTime(); });
    Guarded([&] { info.MinFNumber(); });
    Guarded([&] { info.DateTime(); });
    Guarded([&] { info.DateTimeOriginal(); });
    Guarded([&] { info.ThmDateTime(); });
    Guarded([&] { info.ThmYCbCrPositioning(); });
    Guarded([&] { info.LightSourceText(); });
    Guarded([&] { info.SensingMethodText(); });
    TExifSummary summary;
    summary.Reset();
    summary.Fill(info);
    if (!allIndexes) return;
    Guarded([&] {
        stream.SetPosition(0);
        TJPEGImage thumb;
        info.GetThumbnail(thumb, &stream);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool suppress : {true, false}) {
        TMemoryStream stream(std::vector<uint8_t>(data, data + size));
        TExifInfo info;
        if (suppress) info.SetOnError([](TExifInfo&, int32_t, bool& allow) { allow = false; });
        Guarded([&] { info.ReadExifData(stream); });
        ReadEverything(info, stream, suppress);
    }
    return 0;
}
