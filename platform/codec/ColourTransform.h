// Colour management through lcms2: pictures converted from the colours they hold to the
// display's. A transform is built once for each pair of colour spaces and kept; it is applied to
// the pixels a picture is shown with, on the thread that decoded them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <memory>
#include <vector>

#include "ColourProfile.h"

namespace tarvelo {

// How the pixels handed to a transform are laid out.
enum class TPixelLayout {
    Rgb,   // QImage's RGB32 and ARGB32: 4 bytes a pixel, alpha (or 0xFF) kept as it is
    Cmyk,  // 4 bytes a pixel of inverted inks, as Adobe's CMYK JPEGs store them
    Gray,  // 1 byte a pixel
};

class TColourTransform {
  public:
    // Owns `transform`, an lcms2 transform (cmsHTRANSFORM) to RGB32 from pixels laid out as
    // `input`; made by TransformToDisplay and TransformToSrgb.
    TColourTransform(void* transform, TPixelLayout input) : FTransform(transform), FInput(input) {}
    ~TColourTransform();
    TColourTransform(const TColourTransform&) = delete;
    TColourTransform& operator=(const TColourTransform&) = delete;

    TPixelLayout Input() const { return FInput; }
    // Converts `pixels` pixels from `in` (laid out as Input()) into `out`, RGB32 (may be `in` for
    // Rgb). Safe from any thread.
    void Apply(const void* in, QRgb* out, int pixels) const;

    // Between two matrix-and-curves RGB profiles (every standard RGB space and most displays'):
    // the same arithmetic as lcms2's, done here with tables several times faster. Its curves
    // decode each 8-bit value to linear light, the matrix takes those to the target's linear
    // light, and a table encodes that for the target, indexed by the square root of the light
    // (fine steps in the shadows, where the eye and the curves are steepest; small enough to
    // stay in the processor's first cache).
    static constexpr int kEncodeSteps = 16384;
    struct TMatrixShaper {
        float decode[3][256];
        float matrix[3][3];
        uint8_t encode[3][kEncodeSteps];
    };
    void SetMatrixShaper(std::unique_ptr<TMatrixShaper> fast) { FFast = std::move(fast); }
    bool Fast() const { return FFast != nullptr; }

  private:
    void* FTransform;  // cmsHTRANSFORM
    TPixelLayout FInput;
    std::unique_ptr<TMatrixShaper> FFast;
};

using TColourTransformPtr = std::shared_ptr<const TColourTransform>;

// The display's profile (empty: sRGB) and whether colours are managed at all. Changing either
// lets go of the transforms to the display and counts up DisplayGeneration().
void SetDisplayProfile(const QByteArray& icc);
void SetColourManaged(bool managed);
int DisplayGeneration();

// From a picture's colours to the display's, for pixels laid out as `layout`; null when nothing
// is to be done (the same colours, or colours unmanaged). A profile lcms2 cannot use, or one of
// another kind than the pixels (a CMYK profile for RGB pixels), counts as sRGB: a transform for
// Cmyk or Gray pixels may then take Rgb ones (see Input()), converted by the caller first.
TColourTransformPtr TransformToDisplay(const TColourDescription& picture,
                                       TPixelLayout layout = TPixelLayout::Rgb);
// From a picture's colours to sRGB (for the shared thumbnail cache, whose entries are sRGB).
TColourTransformPtr TransformToSrgb(const TColourDescription& picture,
                                    TPixelLayout layout = TPixelLayout::Rgb);

// The picture's pixels converted in place (made RGB32 or ARGB32 first where they are not); a
// Gray transform takes a Grayscale8 picture and gives an RGB32 one. Nothing when null.
void ApplyColour(QImage& image, const TColourTransform* transform);

// The layout a decoded picture is converted in: Gray for a gray one (so that a gray profile can
// apply), Rgb otherwise.
TPixelLayout LayoutOf(const QImage& image);

// Whether lcms2 can open the description as a profile of RGB, CMYK or gray colours (the fuzz
// target's check); builds nothing that stays.
bool UsableProfile(const TColourDescription& picture);

}  // namespace tarvelo
