// What a picture file says of its colours: the ICC profile it carries, or the colour space its
// format names (PNG's sRGB, cHRM and gAMA chunks; HEIF's nclx code points). Read in the engine's
// way: every length is checked against the file and against a bound before anything is read, so
// a damaged or hostile file gives "nothing said", never a crash or a large allocation.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace tarvelo {

// Transfer functions a format can name instead of a profile.
enum class TTransfer { Srgb, Gamma, Bt709, Linear, Pq, Hlg };

struct TColourDescription {
    enum class TSource {
        None,       // the file says nothing: sRGB, unless its EXIF says Adobe RGB (the loader's rule)
        Srgb,       // named sRGB outright
        Icc,        // an embedded ICC profile (`icc`)
        Primaries,  // chromaticities and a transfer function
    };
    TSource source = TSource::None;
    QByteArray icc;
    // CIE xy of the white point and the primaries, for Primaries.
    double white[2]{}, red[2]{}, green[2]{}, blue[2]{};
    TTransfer transfer = TTransfer::Srgb;
    double gamma = 2.2;  // the decoding exponent, for TTransfer::Gamma

    // A key that names the colour space: equal keys, equal colours.
    QByteArray Key() const;
};

// The largest ICC profile read (the largest real ones, CMYK with fine tables, are a few MiB).
constexpr qint64 kMaxProfileBytes = qint64{8} << 20;

// By the file's first bytes: JPEG (APP2 ICC_PROFILE chunks, reassembled in sequence order; a
// set with a chunk missing, repeated or counted differently is ignored), PNG (iCCP, sRGB, cHRM
// and gAMA before the pixels), WebP (ICCP), TIFF (tag 34675 of the first directory), HEIF and
// AVIF (colr: a profile or nclx). Other formats, and damaged descriptions, say nothing.
TColourDescription ReadColourDescription(QIODevice& device);
TColourDescription ReadColourDescription(const QString& fileName);

// The same from bytes in memory (a picture embedded in another, the fuzz target).
TColourDescription ColourDescriptionOf(const QByteArray& bytes);

// A HEIF or AVIF `colr` box of type nclx: H.273 code points with their chromaticities (as
// libheif decodes them). Unspecified or unknown primaries are BT.709's (sRGB's).
TColourDescription NclxDescription(int primaries, int transfer, const float white[2], const float red[2],
                                   const float green[2], const float blue[2]);

// Adobe RGB (1998) as chromaticities: what the DCF option file means.
TColourDescription AdobeRgbDescription();

}  // namespace tarvelo
