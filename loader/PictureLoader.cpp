#include "loader/PictureLoader.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPluginLoader>
#include <mutex>

#include "codec/JpegRegion.h"
#include "codec/Orientation.h"
#include "exif/ExifInfo.h"
#include "exif/MakerNotes.h"
#include "imageformats/HeifImageIO.h"
#include "imageformats/RawImageIO.h"
#include "raw/RawFile.h"
#include "rtl/Stream.h"
#include "summary/PictureFile.h"
#include "summary/ShootingFacts.h"

namespace tarvelo {

namespace {

std::mutex gHookMutex;
// Our image formats' plug-in objects, for the life of the program (RegisterPictureFormats).
QObjectList* volatile gPlugins = nullptr;
std::function<void(const QString&)> gParseHook;

// The picture's EXIF block, parsed once; false when it has none or it cannot be read.
bool ReadExif(const QString& fileName, TExifInfo& info) {
    {
        std::lock_guard lock(gHookMutex);
        if (gParseHook) gParseHook(fileName);
    }
    try {
        TFileStream stream(NativeFileName(fileName), TFileStream::Mode::fmOpenRead);
        return ReadPictureExifQuietly(stream, info);
    } catch (const std::exception&) {
        return false;
    }
}

// An EXIF Orientation as Qt's transformation.
QImageIOHandler::Transformations ExifTransform(int orientation) {
    using T = QImageIOHandler;
    static constexpr T::Transformations kBy[] = {
        T::TransformationNone,     T::TransformationNone,
        T::TransformationMirror,   T::TransformationRotate180,
        T::TransformationFlip,     T::TransformationFlipAndRotate90,
        T::TransformationRotate90, T::TransformationMirrorAndRotate90,
        T::TransformationRotate270};
    return orientation >= 1 && orientation <= 8 ? kBy[orientation] : T::TransformationNone;
}

// HEIF and AVIF pictures are decoded upright by libheif (their own rotation and mirroring, which
// the EXIF orientation repeats), and the decoder says no orientation.
bool DecodedUpright(const QString& fileName) {
    static const QStringList kSuffixes = {"heic", "heif", "hif", "avif"};
    return kSuffixes.contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive);
}

bool AdobeRgbByExif(TExifInfo& info) {
    return info.ColorSpace() == 0xFFFF && info.InteroperabilityIndex() == u"R03";
}

// The size of a picture of `stored` pixels decoded by libjpeg at 1/denominator (rounded up).
QSize Reduced(QSize stored, int denominator) {
    return QSize((stored.width() + denominator - 1) / denominator,
                 (stored.height() + denominator - 1) / denominator);
}

// The picture reduced smoothly to the device pixels it is shown fitted in, when a fit was asked
// and the picture is larger.
void MakeFitted(TDecodedPicture& out, QSize fit) {
    if (out.image.isNull() || !fit.isValid() || fit.isEmpty()) return;
    const QSize full = out.fullSize.isEmpty() ? out.image.size() : out.fullSize;
    const QSize fitted = full.scaled(fit, Qt::KeepAspectRatio);
    if (fitted.width() < out.image.width() && !fitted.isEmpty())
        out.fitted = out.image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A RAW file's preview: decoded at the smallest size that still fills the fit (the whole preview
// without one), upright, in its colours (the preview's own profile, else what the RAW's EXIF
// block says); the developed picture's size is the full size, so that zooming counts the RAW's
// own pixels. Without a preview the RAW is developed at half size.
TDecodedPicture DecodeRawPreview(QImageReader& probe, const QString& fileName, QSize fit,
                                 const TColourDescription& stated) {
    TDecodedPicture out;
    out.displayGeneration = DisplayGeneration();
    const QSize stored = probe.size();
    const QImageIOHandler::Transformations transform = probe.transformation();
    const QSize full(probe.text("RawWidth").toInt(), probe.text("RawHeight").toInt());
    if (fit.isValid() && !fit.isEmpty() && stored.isValid()) {
        const QSize upright = UprightSize(stored, transform);
        const QSize fitted = upright.scaled(fit, Qt::KeepAspectRatio);
        if (fitted.width() < upright.width()) probe.setScaledSize(UprightSize(fitted, transform));
    }
    QImage image = probe.read();
    if (image.isNull()) return DevelopRawPicture(fileName, false, fit);
    TColourDescription colours = stated;
    if (const QByteArray icc = image.colorSpace().iccProfile(); !icc.isEmpty()) {
        colours = TColourDescription{};
        colours.source = TColourDescription::TSource::Icc;
        colours.icc = icc;
    }
    out.image = Upright(image, transform);
    out.orientation = transform;
    out.colour = TransformToDisplay(colours, LayoutOf(out.image));
    ApplyColour(out.image, out.colour.get());
    if (full.isValid() && !full.isEmpty() && full.width() > out.image.width()) {
        out.fullSize = full;
        out.rawSource = fileName;
        out.rawPreview = UprightSize(stored, transform);
    }
    MakeFitted(out, fit);
    return out;
}

// A JPEG, held at the largest of libjpeg-turbo's reductions (1, 1/2, 1/4, 1/8) that stays within
// kHeldPixels, or at the smallest one that still fills the fitted size; a zoom beyond it decodes
// the part it shows. A progressive file keeps all its coefficients while it is decoded: that
// counts against the same bound.
void DecodeJpeg(const QString& fileName, QImageIOHandler::Transformations transform, QSize fit,
                const TColourDescription& colours, TDecodedPicture& out) {
    TJpegHeader header;
    if (!ReadJpegHeader(fileName, header) || header.size.isEmpty()) return;
    int denominator = 1;
    while (denominator < 8 &&
           qint64{header.size.width() / denominator} * (header.size.height() / denominator) >
               TLoadBounds::kHeldPixels)
        denominator *= 2;
    const QSize upright = UprightSize(header.size, transform);
    if (fit.isValid() && !fit.isEmpty()) {
        const QSize fitted = upright.scaled(fit, Qt::KeepAspectRatio);
        while (denominator < 8) {
            const QSize next = UprightSize(Reduced(header.size, denominator * 2), transform);
            if (next.width() < fitted.width() || next.height() < fitted.height()) break;
            denominator *= 2;
        }
    }
    out.colour = TransformToDisplay(colours, header.layout);
    const QImage held = DecodeJpegRegion(fileName, QRect(QPoint(0, 0), header.size), denominator,
                                         TLoadBounds::kWholeDecodeBytes, out.colour.get());
    if (held.isNull()) return;
    out.image = Upright(held, transform);
    out.orientation = transform;
    if (denominator > 1) {
        out.source = fileName;
        out.transform = transform;
        out.storedSize = header.size;
        out.fullSize = upright;
    }
}

}  // namespace

TDecodedPicture DecodePicture(const QString& fileName, QSize fit, const TColourDescription& colours) {
    RegisterPictureFormats();
    TDecodedPicture out;
    TNamedFile file(fileName);
    QImageReader probe(&file, ReaderFormatFor(fileName));
    probe.setAutoTransform(true);
    if (!probe.canRead()) return out;
    if (probe.format() == "raw") {
        probe.setAutoTransform(false);
        return DecodeRawPreview(probe, fileName, fit, colours);
    }
    // Read before the pixels: a display changed meanwhile makes the picture again.
    out.displayGeneration = DisplayGeneration();
    if (probe.supportsAnimation() && probe.imageCount() > 1) {
        // The control plays it; its first frame shows that it can be decoded.
        out.image = probe.read();
        if (out.image.isNull()) return out;
        out.colour = TransformToDisplay(colours);
        ApplyColour(out.image, TransformToDisplay(colours, LayoutOf(out.image)).get());
        out.animation = fileName;
        return out;
    }
    if (probe.format() == "jpeg") {
        DecodeJpeg(fileName, probe.transformation(), fit, colours, out);
    } else {
        out.orientation = probe.transformation();
        out.image = probe.read();
        ApplyColour(out.image, TransformToDisplay(colours, LayoutOf(out.image)).get());
    }
    MakeFitted(out, fit);
    return out;
}

namespace {

TPictureFacts Facts(const QString& fileName, bool rows) {
    RegisterPictureFormats();
    TPictureFacts facts;
    TExifInfo info;
    const bool read = ReadExif(fileName, info);
    if (rows) {
        if (read)
            facts.summary.Fill(info);
        else
            facts.summary.Reset();
    }
    facts.colours = ReadColourDescription(fileName);
    if (facts.colours.source == TColourDescription::TSource::None && read && AdobeRgbByExif(info))
        facts.colours = AdobeRgbDescription();
    facts.marks = ReadMarks(NativeFileName(fileName), read ? &info : nullptr);
    facts.captions = ReadCaptions(NativeFileName(fileName), read ? &info : nullptr);
    if (read) {
        const TMakerNote note = ReadMakerNote(info);
        facts.shooting = ReadShootingFacts(info, note);
        facts.focus = note.focus;
        // Placed on the picture as its decoder gives it, stored or upright.
        if (DecodedUpright(fileName))
            facts.focus =
                UprightFocus(std::move(facts.focus), ExifTransform(static_cast<int>(info.Orientation())));
    } else {
        facts.focus.reason = "no focus record";
    }
    return facts;
}

}  // namespace

void RegisterPictureFormats() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterHeifImageFormat();
        RegisterRawImageFormat();
        // The formats' plug-in objects live as long as the program. Qt keeps each in a static
        // weak pointer, which goes before the process ends while the object stays: held here from
        // memory never freed, they are reachable to the end, and the leak checker does not take
        // the once-made factories for leaks.
        gPlugins = new QObjectList(QPluginLoader::staticInstances());
        // Qt refuses pictures over 256 MB decoded by default: a 100-megapixel PNG is 400 MB.
        QImageReader::setAllocationLimit(TLoadBounds::kAllocationLimitMB);
    });
}

TLoadedPicture LoadPicture(const QString& fileName, QSize fit, const TPixelDecoder& decode) {
    TLoadedPicture loaded;
    // The facts first: the colours the pixels are decoded to are among them.
    loaded.facts = Facts(fileName, true);
    loaded.picture = decode ? decode(fileName, fit, loaded.facts.colours)
                            : DecodePicture(fileName, fit, loaded.facts.colours);
    loaded.facts.exposure = MeasurePicture(
        loaded.picture.image, loaded.picture.rawSource.isEmpty() && !IsRawFileName(NativeFileName(fileName))
                                  ? "picture"
                                  : "preview");
    return loaded;
}

TDecodedPicture DecodePicture(const QString& fileName, QSize fit) {
    RegisterPictureFormats();
    return DecodePicture(fileName, fit, PictureColoursOf(fileName));
}

TDecodedPicture DevelopRawPicture(const QString& fileName, bool whole, QSize fit) {
    TDecodedPicture out;
    out.displayGeneration = DisplayGeneration();
    const std::optional<TRawPixels> pixels = DevelopRaw(NativeFileName(fileName), !whole);
    if (!pixels) return out;
    out.image =
        QImage(pixels->rgb.data(), pixels->width, pixels->height, pixels->width * 3, QImage::Format_RGB888)
            .convertToFormat(QImage::Format_RGB32);
    out.orientation = FlipTransform(pixels->flip);
    // Developed into sRGB.
    ApplyColour(out.image, TransformToDisplay(TColourDescription{}, LayoutOf(out.image)).get());
    if (!whole) {
        out.fullSize = QSize(pixels->fullWidth, pixels->fullHeight);
        out.rawSource = fileName;
    }
    MakeFitted(out, fit);
    return out;
}

TPictureFacts ReadPictureFacts(const QString& fileName) {
    return Facts(fileName, true);
}

TExposure MeasurePicture(const QImage& image, const std::string& source) {
    if (image.isNull()) return {};
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return MeasurePixels(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                                 TExposureLayout::Xrgb32, source, kExposurePixels);
        case QImage::Format_RGB888:
            return MeasurePixels(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                                 TExposureLayout::Rgb888, source, kExposurePixels);
        default: {
            // Other formats (grey, 16 bits a channel) measured in 8 bits, as they are shown.
            const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
            return MeasurePixels(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(),
                                 TExposureLayout::Xrgb32, source, kExposurePixels);
        }
    }
}

TFocusAreas UprightFocus(TFocusAreas focus, QImageIOHandler::Transformations orientation) {
    for (TFocusArea& a : focus.areas) {
        const QRectF r = UprightRect(QRectF(a.x, a.y, a.w, a.h), QSize(1, 1), orientation);
        a.x = r.x();
        a.y = r.y();
        a.w = r.width();
        a.h = r.height();
    }
    return focus;
}

TColourDescription PictureColoursOf(const QString& fileName) {
    TColourDescription colours = ReadColourDescription(fileName);
    if (colours.source != TColourDescription::TSource::None) return colours;
    TExifInfo info;
    return ReadExif(fileName, info) && AdobeRgbByExif(info) ? AdobeRgbDescription() : colours;
}

void SetExifParseHook(std::function<void(const QString&)> hook) {
    std::lock_guard lock(gHookMutex);
    gParseHook = std::move(hook);
}

}  // namespace tarvelo
