// Fuzz target: arbitrary bytes as a picture file whose colour description is read (JPEG's APP2
// chunks, PNG's chunks, WebP's, TIFF's, HEIF's), and as an ICC profile; whatever is read goes
// through lcms2 as a picture's pixels would.
#include <cstddef>
#include <cstdint>

#include "codec/ColourProfile.h"
#include "codec/ColourTransform.h"

using namespace tarvelo;

namespace {

void Convert(const TColourDescription& d) {
    for (const TPixelLayout layout : {TPixelLayout::Rgb, TPixelLayout::Cmyk, TPixelLayout::Gray}) {
        const TColourTransformPtr t = TransformToSrgb(d, layout);
        if (!t) continue;
        uint8_t in[64];
        for (int i = 0; i < 64; ++i) in[i] = static_cast<uint8_t>(i * 37);
        QRgb out[16] = {};
        t->Apply(in, out, 16);
        // Pixels that came without alpha leave opaque.
        if (t->Input() != TPixelLayout::Rgb)
            for (const QRgb p : out)
                if (qAlpha(p) != 255) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const TColourDescription d = ColourDescriptionOf(bytes);
    if (d.source == TColourDescription::TSource::Icc && (d.icc.isEmpty() || d.icc.size() > kMaxProfileBytes))
        __builtin_trap();
    Convert(d);
    TColourDescription raw;
    raw.source = TColourDescription::TSource::Icc;
    raw.icc = QByteArray(bytes.constData(), bytes.size());
    if (UsableProfile(raw)) Convert(raw);
    return 0;
}
