#include "Image.h"

#include <QColorSpace>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <mutex>

#include "codec/ColourProfile.h"
#include "codec/JpegRegion.h"
#include "codec/Orientation.h"
#include "imageformats/HeifImageIO.h"
#include "imageformats/RawImageIO.h"
#include "raw/RawFile.h"

namespace tarvelo {

TImage::TImage(QWidget* parent) : QWidget(parent) {
    RegisterFormats();
}

void TImage::RegisterFormats() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterHeifImageFormat();
        RegisterRawImageFormat();
        // Qt refuses pictures over 256 MB decoded by default: a 100-megapixel PNG is 400 MB.
        QImageReader::setAllocationLimit(kAllocationLimitMB);
    });
}

TImage::~TImage() = default;

void TImage::Forget() {
    FSource.clear();
    FRawSource.clear();
    FRawPreview = QSize();
    FRawAsked = false;
    FTransform = QImageIOHandler::TransformationNone;
    FStoredSize = FFullSize = QSize();
    FRegion = TRegion{};
    FReduced = QImage();
    FRatio = 1;
    FColour.reset();
    FFrame = QImage();
    FFrameNumber = -1;
}

namespace {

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
// without one), upright, in its colours; the developed picture's size is the full size, so that
// zooming counts the RAW's own pixels. Without a preview the RAW is developed at half size.
TDecodedPicture DecodeRawPreview(QImageReader& probe, const QString& fileName, QSize fit) {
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
    if (image.isNull()) return TImage::DevelopRaw(fileName, false, fit);
    // The preview's own profile, else what the RAW's EXIF block says.
    TColourDescription colours;
    if (const QByteArray icc = image.colorSpace().iccProfile(); !icc.isEmpty()) {
        colours.source = TColourDescription::TSource::Icc;
        colours.icc = icc;
    } else {
        colours = PictureColours(fileName);
    }
    out.image = Upright(image, transform);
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

}  // namespace

TDecodedPicture TImage::DevelopRaw(const QString& fileName, bool whole, QSize fit) {
    TDecodedPicture out;
    out.displayGeneration = DisplayGeneration();
    const std::optional<TRawPixels> pixels = tarvelo::DevelopRaw(fileName.toStdString(), !whole);
    if (!pixels) return out;
    out.image =
        QImage(pixels->rgb.data(), pixels->width, pixels->height, pixels->width * 3, QImage::Format_RGB888)
            .convertToFormat(QImage::Format_RGB32);
    // Developed into sRGB.
    ApplyColour(out.image, TransformToDisplay(TColourDescription{}, LayoutOf(out.image)).get());
    if (!whole) {
        out.fullSize = QSize(pixels->fullWidth, pixels->fullHeight);
        out.rawSource = fileName;
    }
    MakeFitted(out, fit);
    return out;
}

TDecodedPicture TImage::Decode(const QString& fileName, QSize fit) {
    // The picture the program starts with is decoded before any control is made.
    RegisterFormats();
    TDecodedPicture out;
    QImageReader probe(fileName, ReaderFormatFor(fileName));
    probe.setAutoTransform(true);
    if (!probe.canRead() || (probe.supportsAnimation() && probe.imageCount() > 1)) return out;
    if (probe.format() == "raw") {
        probe.setAutoTransform(false);
        return DecodeRawPreview(probe, fileName, fit);
    }
    const QImageIOHandler::Transformations transform = probe.transformation();
    // Read before the pixels: a display changed meanwhile makes the picture again.
    out.displayGeneration = DisplayGeneration();
    const TColourDescription colours = PictureColours(fileName);
    if (probe.format() != "jpeg") {
        out.image = probe.read();
        ApplyColour(out.image, TransformToDisplay(colours, LayoutOf(out.image)).get());
    } else {
        // A JPEG is held at the largest of libjpeg-turbo's reductions (1, 1/2, 1/4, 1/8) that stays
        // within kHeldPixels, or at the smallest one that still fills the fitted size; a zoom
        // beyond it decodes the part it shows. A progressive file keeps all its coefficients while
        // it is decoded: that counts against the same bound.
        TJpegHeader header;
        if (!ReadJpegHeader(fileName, header) || header.size.isEmpty()) return out;
        int denominator = 1;
        while (denominator < 8 &&
               qint64{header.size.width() / denominator} * (header.size.height() / denominator) > kHeldPixels)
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
                                             kWholeDecodeBytes, out.colour.get());
        if (held.isNull()) return out;
        out.image = Upright(held, transform);
        if (denominator > 1) {
            out.source = fileName;
            out.transform = transform;
            out.storedSize = header.size;
            out.fullSize = upright;
        }
    }
    MakeFitted(out, fit);
    return out;
}

void TImage::SetDecoded(const TDecodedPicture& picture) {
    FMovie.reset();
    Forget();
    FImage = picture.image;
    FSource = picture.source;
    FTransform = picture.transform;
    FStoredSize = picture.storedSize;
    FFullSize = picture.fullSize;
    FReduced = picture.fitted;
    FRatio = devicePixelRatioF();
    FColour = picture.colour;
    FRawSource = picture.rawSource;
    FRawPreview = picture.rawPreview;
    update();
}

bool TImage::LoadFromFile(const QString& fileName, QSize fit) {
    QImageReader probe(fileName, ReaderFormatFor(fileName));
    if (probe.format() != "jpeg" || probe.imageCount() > 1) {
        if (!LoadReduced(fileName, QSize())) return false;
        FRatio = devicePixelRatioF();
        return true;
    }
    const TDecodedPicture picture = Decode(fileName, fit);
    if (picture.IsNull()) return false;
    SetDecoded(picture);
    return true;
}

bool TImage::LoadReduced(const QString& fileName, QSize box, bool exact) {
    QImageReader reader(fileName, ReaderFormatFor(fileName));
    reader.setAutoTransform(true);
    if (!reader.canRead()) return false;
    const bool animated = reader.supportsAnimation() && reader.imageCount() > 1;
    const TColourDescription colours = PictureColours(fileName);
    if (animated) {
        auto movie = std::make_unique<QMovie>(fileName);
        if (!movie->isValid()) return false;
        movie->jumpToFrame(0);
        QSize size = movie->currentImage().size();
        if (box.isValid() && (size.width() > box.width() || size.height() > box.height()))
            movie->setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
        FImage = QImage();
        Forget();
        FColour = TransformToDisplay(colours);
        FMovie = std::move(movie);
        connect(FMovie.get(), &QMovie::frameChanged, this, [this] { update(); });
        FMovie->start();
        update();
        return true;
    }
    QSize size = reader.size();
    const bool transposed = reader.transformation() & QImageIOHandler::TransformationRotate90;
    QSize target;  // the upright size to hold, when smaller than the picture
    if (box.isValid() && size.isValid()) {
        const QSize upright = transposed ? size.transposed() : size;
        if (upright.width() > box.width() || upright.height() > box.height())
            target = (exact ? box : upright.scaled(box, Qt::KeepAspectRatio)).expandedTo(QSize(1, 1));
    }
    // JPEG decodes at reduced scale itself (libjpeg-turbo's DCT scaling); other formats are read
    // whole, in full colour, and scaled down smoothly.
    const bool jpeg = reader.format() == "jpeg";
    if (target.isValid() && jpeg) reader.setScaledSize(transposed ? target.transposed() : target);
    QImage image = reader.read();
    if (image.isNull()) return false;
    if (target.isValid() && image.size() != target) {
        if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB ||
            image.format() == QImage::Format_Indexed8)
            image =
                image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    ApplyColour(image, TransformToDisplay(colours, LayoutOf(image)).get());
    FMovie.reset();
    Forget();
    FImage = std::move(image);
    update();
    return true;
}

void TImage::SetPicture(const QImage& image) {
    FMovie.reset();
    Forget();
    FImage = image;
    update();
}

void TImage::SetPictureRatio(qreal ratio) {
    FRatio = ratio > 0 ? ratio : 1;
    update();
}

void TImage::Clear() {
    FMovie.reset();
    Forget();
    FImage = QImage();
    update();
}

QSize TImage::FullSize() const {
    if (FMovie) return FMovie->currentImage().size();
    return FFullSize.isValid() ? FFullSize : FImage.size();
}

QSize TImage::PictureSize() const {
    const QSize full = FullSize();
    if (FRatio == 1 || full.isEmpty()) return full;
    return QSize(std::max(1, qRound(full.width() / FRatio)), std::max(1, qRound(full.height() / FRatio)));
}

QImage TImage::CurrentImage() const {
    return FMovie ? MovieFrame() : FImage;
}

QImage TImage::MovieFrame() const {
    if (!FColour) return FMovie->currentImage();
    if (FFrameNumber != FMovie->currentFrameNumber() || FFrame.isNull()) {
        FFrame = FMovie->currentImage();
        ApplyColour(FFrame, FColour.get());
        FFrameNumber = FMovie->currentFrameNumber();
    }
    return FFrame;
}

void TImage::SetProportional(bool v) {
    FProportional = v;
    update();
}
void TImage::SetStretch(bool v) {
    FStretch = v;
    update();
}
void TImage::SetCenter(bool v) {
    FCenter = v;
    update();
}

QRect TImage::DestRect() const {
    const QSize picture = PictureSize();
    if (picture.isEmpty()) return QRect();
    QSize size = picture;
    if (FStretch && !FProportional) {
        size = this->size();
    } else if (FProportional || FStretch) {
        // Proportional shrinks a larger picture to fit; with Stretch it also enlarges.
        if (FStretch || picture.width() > width() || picture.height() > height())
            size = picture.scaled(this->size(), Qt::KeepAspectRatio);
    }
    QPoint at(0, 0);
    if (FCenter) at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    return QRect(at, size);
}

void TImage::paintEvent(QPaintEvent* event) {
    if (FMovie) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(DestRect(), MovieFrame());
        return;
    }
    if (FImage.isNull()) return;
    QPainter painter(this);
    const QRect dest = DestRect();
    DrawPicture(painter, dest, event->rect().intersected(dest));
}

void TImage::DrawPicture(QPainter& painter, const QRect& dest, const QRect& exposed) {
    if (exposed.isEmpty() || dest.isEmpty()) return;
    const qreal ratio = devicePixelRatioF();
    const QSize full = FullSize();
    const qreal scale = dest.width() * ratio / full.width();  // device pixels per picture pixel
    const qreal heldScale = qreal(FImage.width()) / full.width();
    if (!FRawSource.isEmpty() && !FRawAsked && scale > heldScale * 1.01) {
        // The least that has a pixel for every device pixel: the preview whole, half size (up to a
        // scale of one half), the RAW whole.
        FRawAsked = true;
        const qreal previewScale = qreal(FRawPreview.width()) / full.width();
        const TRawNeed need = previewScale > heldScale * 1.01 && scale <= previewScale * 1.01
                                  ? TRawNeed::Preview
                              : scale <= 0.5 * 1.01 && heldScale < 0.5 * 0.99 ? TRawNeed::Half
                                                                              : TRawNeed::Whole;
        QMetaObject::invokeMethod(
            this, [this, source = FRawSource, need] { emit RawPixelsWanted(source, need); },
            Qt::QueuedConnection);
    }
    if (!FSource.isEmpty() && scale > heldScale * 1.01) {
        // The finest reduction that still has a pixel for every device pixel.
        int denominator = 1;
        while (denominator < 8 && 1.0 / (denominator * 2) >= scale) denominator *= 2;
        const qreal perLogical = qreal(full.width()) / dest.width();  // picture pixels per logical pixel
        const QRect need =
            QRectF((exposed.x() - dest.x()) * perLogical, (exposed.y() - dest.y()) * perLogical,
                   exposed.width() * perLogical, exposed.height() * perLogical)
                .toAlignedRect()
                .intersected(QRect(QPoint(0, 0), full));
        if (FRegion.denominator != denominator || !FRegion.rect.contains(need)) {
            // What is shown and as much again on every side, for scrolling, within the bound.
            QRect wide = need.adjusted(-need.width(), -need.height(), need.width(), need.height())
                             .intersected(QRect(QPoint(0, 0), full));
            if (qint64{wide.width() / denominator + 1} * (wide.height() / denominator + 1) * 4 >
                kRegionBytes / 2)
                wide = need;
            const QRect stored = StoredRect(wide, FStoredSize, FTransform);
            QImage part = DecodeJpegRegion(FSource, stored, denominator, kRegionBytes * 3, FColour.get());
            FRegion = TRegion{};
            if (!part.isNull()) {
                // The decoded pixels cover the stored rectangle rounded out to the reduction.
                const QRectF covered(stored.x() / denominator * denominator,
                                     stored.y() / denominator * denominator, part.width() * denominator,
                                     part.height() * denominator);
                FRegion.rect = UprightRect(covered, FStoredSize, FTransform).toAlignedRect();
                FRegion.denominator = denominator;
                FRegion.image = Upright(part, FTransform);
            }
        }
        if (!FRegion.image.isNull()) {
            const qreal perPicture = qreal(dest.width()) / full.width();  // logical pixels per picture pixel
            const QRectF target(dest.x() + FRegion.rect.x() * perPicture,
                                dest.y() + FRegion.rect.y() * perPicture, FRegion.rect.width() * perPicture,
                                FRegion.rect.height() * perPicture);
            painter.setRenderHint(QPainter::SmoothPixmapTransform,
                                  target.width() * ratio < FRegion.image.width());
            painter.drawImage(target, FRegion.image);
            return;
        }
    }
    const QSize target = (QSizeF(dest.size()) * ratio).toSize();
    if (target.width() < FImage.width() && !target.isEmpty()) {
        // Reduced smoothly (area-averaged) once for this size, then drawn pixel for pixel.
        if (FReduced.size() != target)
            FReduced = FImage.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QRectF(dest), FReduced);
    } else {
        // At or above one picture pixel per device pixel: sharp pixel edges, as for inspection.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(dest), FImage);
    }
}

void TImage::mousePressEvent(QMouseEvent* event) {
    FPressed = event->button() == Qt::LeftButton;
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseMove(event->modifiers(), p.x(), p.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(p);
    FPressed = false;
    FClickModifiers = event->modifiers();
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
    if (click) emit Clicked();
}

void TImage::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TImage::MouseMove(Qt::KeyboardModifiers, int, int) {}
void TImage::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

}  // namespace tarvelo
