#include "Image.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "codec/JpegRegion.h"
#include "codec/Orientation.h"

namespace tarvelo {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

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

void TImage::SetDecoded(const TDecodedPicture& picture, QSize box) {
    FMovie.reset();
    FMovieFile.reset();
    Forget();
    if (picture.Animated()) {
        // By its name where Qt spells it (the movie then reads the file again for each loop);
        // a name that is no UTF-8 through a file opened by its bytes.
        std::unique_ptr<TNamedFile> file;
        if (!QtSpellsIt(picture.animation)) file = std::make_unique<TNamedFile>(picture.animation);
        auto movie =
            file ? std::make_unique<QMovie>(file.get()) : std::make_unique<QMovie>(picture.animation);
        if (movie->isValid()) {
            movie->jumpToFrame(0);
            const QSize size = movie->currentImage().size();
            if (box.isValid() && (size.width() > box.width() || size.height() > box.height()))
                movie->setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
            FImage = QImage();
            FColour = picture.colour;
            // In the pane a frame's pixel is a device pixel at 100 %; a thumbnail's box is
            // device pixels already.
            FRatio = box.isValid() ? 1 : devicePixelRatioF();
            FMovie = std::move(movie);
            FMovieFile = std::move(file);
            connect(FMovie.get(), &QMovie::frameChanged, this, [this] { update(); });
            FMovie->start();
            update();
            return;
        }
        // Not playable after all: its first frame is shown still.
    }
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

void TImage::SetPicture(const QImage& image) {
    FMovie.reset();
    FMovieFile.reset();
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
    FMovieFile.reset();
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
