#include "summary/FileExposure.h"

#include "graphics/Graphics.h"
#include "raw/RawFile.h"
#include "rtl/Stream.h"
#include "summary/PictureFile.h"

namespace tarvelo {

namespace {

// The most pixels a JPEG is decoded to: a larger one is decoded reduced, which keeps its shares.
constexpr int64_t kMostPixels = int64_t{256} << 20;

TExposure OfJpeg(TStream& stream, const std::string& source, std::string& error) {
    try {
        TJPEGImage jpeg;
        jpeg.LoadFromStream(stream);
        const TBitmap bitmap = jpeg.Decode(0, 0, kMostPixels);
        return MeasurePixels(bitmap.Pixels(), bitmap.Width(), bitmap.Height(), int64_t{bitmap.Width()} * 3,
                             TExposureLayout::Rgb888, source);
    } catch (const std::exception&) {
        error = "the picture cannot be decoded";
        return {};
    }
}

}  // namespace

TExposure ReadFileExposure(const std::string& fileName, std::string& error) {
    TFileStream stream(fileName, TFileStream::Mode::fmOpenRead);
    const TPictureKind kind = PictureKindByContent(stream);
    stream.SetPosition(0);
    if (kind == TPictureKind::Jpeg) return OfJpeg(stream, "picture", error);
    // A DNG, a NEF, an ARW... are TIFF files: their names say they are RAW files.
    if (kind != TPictureKind::Raw && !(kind == TPictureKind::Tiff && IsRawFileName(fileName))) {
        error = kind == TPictureKind::None ? "not a picture file"
                                           : "the exposure is read from JPEG and RAW files";
        return {};
    }
    if (std::optional<TExposure> raw = MeasureRaw(fileName)) return std::move(*raw);
    const std::optional<TRawPreview> preview = ReadRawPreview(fileName);
    if (preview && preview->jpeg) {
        TMemoryStream bytes(preview->bytes);
        return OfJpeg(bytes, "preview", error);
    }
    if (preview && preview->bytes.size() >= size_t(preview->width) * preview->height * 3)
        return MeasurePixels(preview->bytes.data(), preview->width, preview->height,
                             int64_t{preview->width} * 3, TExposureLayout::Rgb888, "preview");
    error = "neither the sensor data nor a preview can be read";
    return {};
}

}  // namespace tarvelo
