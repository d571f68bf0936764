// The thumbnail picture: the embedded JPEG of IFD1, or a reduced copy of the main picture.
#include <cmath>
#include <optional>

#include "ExifInfo.h"
#include "graphics/Graphics.h"
#include "rtl/Exceptions.h"

namespace tarvelo {

namespace {
constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 120;
// The most pixels a thumbnail's decode may produce (96 MiB of RGB): a header claiming 65535 x
// 65535 in a small damaged file must not ask for gigabytes. Pictures larger than this are
// decoded at the DCT scale that brings them under it; at 1/8 that is any picture of up to two
// gigapixels (real panoramas reach that).
constexpr int64_t kMaxDecodedPixels = int64_t{1} << 25;
}  // namespace

void TExifInfo::ScaledThumbnailSize(int width, int height, int& scaledWidth, int& scaledHeight) {
    if (width <= 0 || height <= 0) throw EZeroDivide();
    const double sx = static_cast<double>(kThumbnailWidth) / width;
    const double sy = static_cast<double>(kThumbnailHeight) / height;
    double f = sx > sy ? sy : sx;
    if (f > 1) f = 1;
    // The products in extended precision, truncated: 2592 x 1944 gives 159 x 119.
    scaledWidth = static_cast<int>(std::trunc(static_cast<long double>(width) * static_cast<long double>(f)));
    scaledHeight =
        static_cast<int>(std::trunc(static_cast<long double>(height) * static_cast<long double>(f)));
}

void TExifInfo::BuildScaledThumbnail(TStream& stream, TJPEGImage& thumb) {
    TJPEGImage picture;
    picture.LoadFromStream(stream);
    int w = 0, h = 0;
    ScaledThumbnailSize(picture.Width(), picture.Height(), w, h);
    // libjpeg-turbo's scaled decoding averages 2x2 to 8x8 blocks itself; keeping twice the target
    // size leaves the last step to the area-average filter, as a full decode would.
    const TBitmap full = picture.Decode(2 * w, 2 * h, kMaxDecodedPixels);
    TBitmap reduced;
    reduced.SetSize(w, h);
    reduced.StretchDraw(w, h, full);
    thumb.Assign(reduced);
}

void TExifInfo::GetThumbnail(TJPEGImage& thumb, TStream* stream) {
    const bool embedded =
        Has(tags::ThmCompression) && ThmCompression() == 6 && ThmJPEGInterchangeFormat() != 0;
    std::optional<TFileStream> file;
    if (!stream) {
        file.emplace(FImageFileName, TFileStream::Mode::fmOpenRead);
        stream = &*file;
        if (!embedded) stream->SetPosition(0);
    }
    if (embedded) {
        stream->SetPosition(FOffsetCardinalPoint + static_cast<int64_t>(ThmJPEGInterchangeFormat()));
        thumb.LoadFromStream(*stream);
    } else {
        BuildScaledThumbnail(*stream, thumb);
    }
}

void TExifInfo::GetThumbnail(TBitmap& thumb, TStream* stream) {
    TJPEGImage jpeg;
    GetThumbnail(jpeg, stream);
    // Whole, unless the embedded picture claims more pixels than a thumbnail's decode may make.
    thumb = jpeg.Decode(0, 0, kMaxDecodedPixels);
}

}  // namespace tarvelo
