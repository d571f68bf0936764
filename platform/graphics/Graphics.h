// Picture stand-ins without a toolkit: TBitmap (24-bit RGB pixels) and TJPEGImage (JPEG data
// over libjpeg-turbo), with decoding at reduced scale and a box-filter StretchDraw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/Stream.h"

namespace tarvelo {

// Picture data that cannot be decoded, or an empty picture where one is needed.
class EInvalidGraphic : public Exception {
  public:
    explicit EInvalidGraphic(const std::string& reason);
};

class TJPEGImage;

// An allocator whose resize leaves new bytes as they are: a decoder about to write every pixel
// need not pay for clearing them first.
template <typename T>
struct TUninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TUninitialisedAllocator<U>;
    };
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

enum class TPixelFormat { pf24bit };

class TBitmap {
  public:
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TPixelFormat PixelFormat() const { return TPixelFormat::pf24bit; }
    void SetSize(int width, int height);
    // The size with pixels left unset, for a decoder that writes them all.
    void SetSizeUncleared(int width, int height);
    // Rows of width * 3 bytes, red, green, blue.
    const uint8_t* Pixels() const { return FPixels.data(); }
    uint8_t* Pixels() { return FPixels.data(); }
    const uint8_t* Pixel(int x, int y) const {
        return FPixels.data() + (static_cast<size_t>(y) * FWidth + x) * 3;
    }

    // Decodes the JPEG picture at its full size.
    void Assign(const TJPEGImage& jpeg);
    // Draws the source scaled into the rectangle (0, 0)-(width, height) of this bitmap, which is
    // made that size if it is smaller; each target pixel is the area average of what it covers.
    void StretchDraw(int width, int height, const TBitmap& source);

  private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint8_t, TUninitialisedAllocator<uint8_t>> FPixels;
};

class TJPEGImage {
  public:
    // The JPEG data from the stream's position up to and including its end-of-image marker; what
    // follows is not read. EInvalidGraphic when the data is no JPEG.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    void SaveToStream(TStream& stream) const;
    // Encodes the bitmap as this picture's JPEG data.
    void Assign(const TBitmap& bitmap);

    bool Empty() const { return FData.empty(); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    const std::vector<uint8_t>& Data() const { return FData; }
    int Quality() const { return FQuality; }
    void SetQuality(int quality) { FQuality = quality; }

    // Decodes the picture, reduced by the largest of libjpeg-turbo's factors (1/2, 1/4, 1/8) that
    // keeps it at least minWidth x minHeight (0: full size). With maxPixels, never to more pixels
    // than that: a picture too large for the wanted scale is decoded at the largest factor that
    // fits, and EInvalidGraphic when even 1/8 does not, or when the picture is progressive and
    // over about 134 megapixels (its decode holds the whole picture's coefficients at any scale).
    // EInvalidGraphic on damaged data.
    TBitmap Decode(int minWidth = 0, int minHeight = 0, int64_t maxPixels = 0) const;

  private:
    void ReadHeader();

    std::vector<uint8_t> FData;
    int FWidth = 0;
    int FHeight = 0;
    int FQuality = 90;
};

// The length of the JPEG data at the stream's position, up to and including EOI (or to the end of
// the stream when there is none); the stream's position is restored. 0 when it is no JPEG.
int64_t JpegDataLength(TStream& stream);

}  // namespace tarvelo
