#include "Image.h"

#include "YieldingFile.h"
#include "heif/HeifImageIO.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace tarvelo {

namespace {

constexpr qint64 kYieldIntervalMs = 10;

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) { RegisterHeifImageFormat(); }

TImage::~TImage() = default;

bool TImage::LoadFromFile(const QString& fileName) { return LoadReduced(fileName, QSize()); }

bool TImage::LoadReduced(const QString& fileName, QSize box, bool exact,
                         const std::function<void()>& whileReading) {
    std::unique_ptr<TYieldingFile> file;
    if (whileReading) {
        file = std::make_unique<TYieldingFile>(fileName, whileReading, kYieldIntervalMs);
        if (!file->open(QIODevice::ReadOnly)) return false;
    }
    QImageReader reader;
    if (file) reader.setDevice(file.get());
    else reader.setFileName(fileName);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return false;
    const bool animated = reader.supportsAnimation() && reader.imageCount() > 1;
    if (animated) {
        auto movie = std::make_unique<QMovie>(fileName);
        if (!movie->isValid()) return false;
        movie->jumpToFrame(0);
        QSize size = movie->currentImage().size();
        if (box.isValid() && (size.width() > box.width() || size.height() > box.height()))
            movie->setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
        FImage = QImage();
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
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    FMovie.reset();
    FImage = std::move(image);
    update();
    return true;
}

void TImage::SetPicture(const QImage& image) {
    FMovie.reset();
    FImage = image;
    update();
}

void TImage::Clear() {
    FMovie.reset();
    FImage = QImage();
    update();
}

QSize TImage::PictureSize() const {
    if (FMovie) return FMovie->currentImage().size();
    return FImage.size();
}

QImage TImage::CurrentImage() const { return FMovie ? FMovie->currentImage() : FImage; }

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

void TImage::paintEvent(QPaintEvent*) {
    const QImage image = CurrentImage();
    if (image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(DestRect(), image);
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
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
    if (click) emit Clicked();
}

void TImage::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TImage::MouseMove(Qt::KeyboardModifiers, int, int) {}
void TImage::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

}  // namespace tarvelo
