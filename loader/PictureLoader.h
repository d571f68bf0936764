// The loader: everything the window reads of a picture file, on any thread, with no widget. From
// the file it gives the picture at the size asked (upright, in the display's colours; a RAW file
// by its preview, or developed), its 29 EXIF rows, the colour rule's answer and its marks, with
// the EXIF block parsed once for all of them. The picture session's preparer, compare, the EXIF
// pane and the thumbnail maker read through it; the picture control only paints what it gives.
#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <string>

#include "codec/ColourProfile.h"
// NativeFileName: a name as the engine, the summary and the run-time library take it, as bytes.
#include "codec/DecodedPicture.h"
#include "codec/FileNames.h"
#include "exif/MakerNotes.h"
#include "graphics/Exposure.h"
#include "summary/Captions.h"
#include "summary/ExifSummary.h"
#include "summary/Marks.h"
#include "summary/ShootingFacts.h"

namespace tarvelo {

// Makes the formats of our own (HEIF and AVIF, camera RAW files) known to Qt's image readers and
// sets their allocation limit; once is enough, more does nothing. Every loader function does it;
// anything else that reads pictures through Qt calls it first.
void RegisterPictureFormats();

// What a picture says besides its pixels, from one parse of its EXIF block.
struct TPictureFacts {
    TExifSummary summary;  // the 29 rows (their labels with empty values when it has no block)
    // Its colours: the profile or colour space it names, else Adobe RGB when its EXIF block says
    // so (ColorSpace "uncalibrated" with the Interoperability index "R03"), else sRGB.
    TColourDescription colours;
    TMarks marks;
    // The line of shooting facts, and the camera's focus areas on the picture as stored (before
    // its orientation; TDecodedPicture::orientation turns them upright).
    TShootingFacts shooting;
    TFocusAreas focus;
    // Its title, caption and keywords (EXIF, IPTC and XMP reconciled).
    TCaptions captions;
    // How the decoded picture is exposed, in the display's colours as it is shown (LoadPicture;
    // empty from ReadPictureFacts): "preview" for a RAW file's, "picture" for others.
    TExposure exposure;
};

// The figures of a decoded picture, on at most kExposurePixels of its pixels.
constexpr int64_t kExposurePixels = int64_t{4} << 20;
TExposure MeasurePicture(const QImage& image, const std::string& source);

// A picture as the window shows it: the pixels, and what is said of it.
struct TLoadedPicture {
    TDecodedPicture picture;
    TPictureFacts facts;
};

// The largest a picture is held, and what decoding it may take.
struct TLoadBounds {
    // A JPEG is held at the largest reduction (1, 1/2, 1/4, 1/8) within this; a zoom beyond it
    // decodes the part it shows.
    static constexpr qint64 kHeldPixels = qint64{16} << 20;
    // What decoding a JPEG whole may take (its held copy, and a progressive file's coefficients).
    static constexpr qint64 kWholeDecodeBytes = kHeldPixels * 4 + (qint64{96} << 20) * 3;
    // Other formats are read whole, up to Qt's allocation limit.
    static constexpr int kAllocationLimitMB = 1024;
};

// Reads a picture file (JPEG, GIF, PNG, BMP, ICO, WebP, TIFF, HEIF, AVIF, camera RAW files) and
// what it says. With `fit` (the device pixels of the box it is shown fitted in) a JPEG is decoded
// at the smallest reduction that still gives a picture pixel per device pixel of the fitted size,
// and a RAW file's preview at the smallest size that fills it. An animated GIF gives its first
// frame and names the file to play. The picture is null (and the facts still read) when the file
// cannot be decoded. Never raises.
// `decode` decodes the pixels in the colours the facts say (DecodePicture; tests give a scripted
// one).
using TPixelDecoder =
    std::function<TDecodedPicture(const QString& fileName, QSize fit, const TColourDescription& colours)>;
TLoadedPicture LoadPicture(const QString& fileName, QSize fit = {}, const TPixelDecoder& decode = {});

// The pixels only: LoadPicture's picture. The second form takes the colours read with the facts
// already, and reads nothing but the pixels.
TDecodedPicture DecodePicture(const QString& fileName, QSize fit = {});
TDecodedPicture DecodePicture(const QString& fileName, QSize fit, const TColourDescription& colours);

// A RAW file developed from its sensor data, at half size or whole (seconds for a large one: on a
// worker), for `fit` as LoadPicture; null when it cannot be.
TDecodedPicture DevelopRawPicture(const QString& fileName, bool whole, QSize fit = {});

// The facts alone (the EXIF pane's rows for a picture not prepared, a thumbnail's colours).
TPictureFacts ReadPictureFacts(const QString& fileName);

// Focus areas on the picture as stored placed on it turned upright by `orientation`: fractions
// of the upright picture.
TFocusAreas UprightFocus(TFocusAreas focus, QImageIOHandler::Transformations orientation);

// A picture's colours, as TPictureFacts says them; the EXIF block is read only when the file
// names no colour space itself.
TColourDescription PictureColoursOf(const QString& fileName);

// Called with the file's name each time the loader parses a picture's EXIF block (tests count
// the parses); none by default. Set before any loading begins.
void SetExifParseHook(std::function<void(const QString& fileName)> hook);

}  // namespace tarvelo
