#include "RawImageIO.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QVariant>
#include <QtPlugin>
#include <mutex>
#include <optional>

#include "codec/FileNames.h"
#include "exif/RawContainers.h"
#include "raw/RawFile.h"

// Made by moc for the plugin class below (a plugin built into the program, not loaded from disk).
extern const QT_PREPEND_NAMESPACE(QStaticPlugin) qt_static_plugin_TRawPlugin();

namespace tarvelo {

namespace {

// The file behind a device: LibRaw reads files by name.
QString FileOf(QIODevice* device) {
    const auto* file = qobject_cast<QFile*>(device);
    return file ? file->fileName() : QString();
}

// A RAW file: by a container of its own in its first bytes, or by its extension unless those bytes
// are another format's (a JPEG named .nef is read as the JPEG it is).
bool IsRaw(QIODevice* device) {
    const QString name = FileOf(device);
    if (name.isEmpty()) return false;
    const QByteArray head = device->peek(64);
    if (RawContainerOf(reinterpret_cast<const uint8_t*>(head.constData()),
                       static_cast<size_t>(head.size())) != TRawContainer::None)
        return true;
    const bool other = head.startsWith("\xFF\xD8\xFF") || head.startsWith("\x89PNG") ||
                       head.startsWith("GIF8") || head.startsWith("RIFF") || head.startsWith("BM") ||
                       head.mid(4, 4) == "ftyp";
    return !other && IsRawFileName(NativeFileName(name));
}

}  // namespace

QImageIOHandler::Transformations FlipTransform(int flip) {
    switch (flip) {
        case 3:
            return QImageIOHandler::TransformationRotate180;
        case 5:
            return QImageIOHandler::TransformationRotate270;
        case 6:
            return QImageIOHandler::TransformationRotate90;
        default:
            return QImageIOHandler::TransformationNone;
    }
}

namespace {

class TRawHandler : public QImageIOHandler {
  public:
    bool canRead() const override {
        if (!IsRaw(device())) return false;
        setFormat("raw");
        return true;
    }

    bool read(QImage* image) override {
        if (!Load()) return false;
        QImage result;
        if (FPreview->jpeg) {
            QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(FPreview->bytes.data()),
                                                       static_cast<qsizetype>(FPreview->bytes.size()));
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer, "jpeg");
            reader.setAutoTransform(false);
            // libjpeg-turbo's DCT scaling: a large preview decodes fast at the size asked for.
            if (FScaledSize.isValid()) reader.setScaledSize(FScaledSize);
            result = reader.read();
        } else {
            result = QImage(FPreview->bytes.data(), FPreview->width, FPreview->height, FPreview->width * 3,
                            QImage::Format_RGB888)
                         .copy();
        }
        if (result.isNull()) return false;
        if (FScaledSize.isValid() && result.size() != FScaledSize)
            result = result.scaled(FScaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        *image = std::move(result);
        return true;
    }

    bool supportsOption(ImageOption option) const override {
        return option == Size || option == ScaledSize || option == ImageTransformation ||
               option == Description;
    }

    QVariant option(ImageOption option) const override {
        auto* self = const_cast<TRawHandler*>(this);
        if (!supportsOption(option) || option == ScaledSize || !self->Load()) return {};
        switch (option) {
            case Size:
                return FStored;
            case ImageTransformation:
                return int(FTransform);
            case Description: {
                QSize full(FPreview->rawWidth, FPreview->rawHeight);
                if (FPreview->flip & 4) full.transpose();
                return QStringLiteral("RawWidth: %1\n\nRawHeight: %2").arg(full.width()).arg(full.height());
            }
            default:
                return {};
        }
    }

    void setOption(ImageOption option, const QVariant& value) override {
        if (option == ScaledSize) FScaledSize = value.toSize();
    }

  private:
    // Reads the preview once (LibRaw parses the file's metadata; the sensor data stays there).
    bool Load() {
        if (FPreview) return true;
        if (FFailed) return false;
        FFailed = true;
        const QString name = FileOf(device());
        if (name.isEmpty()) return false;
        FPreview = ReadRawPreview(NativeFileName(name));
        if (!FPreview) return false;
        FTransform = FlipTransform(FPreview->flip);
        if (FPreview->jpeg) {
            QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(FPreview->bytes.data()),
                                                       static_cast<qsizetype>(FPreview->bytes.size()));
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer, "jpeg");
            FStored = reader.size();
            // A preview that says how it stands (its own EXIF orientation) is believed first.
            if (reader.transformation() != QImageIOHandler::TransformationNone)
                FTransform = reader.transformation();
        } else {
            FStored = QSize(FPreview->width, FPreview->height);
        }
        if (FStored.isEmpty()) {
            FPreview.reset();
            return false;
        }
        FFailed = false;
        return true;
    }

    std::optional<TRawPreview> FPreview;
    QSize FStored;
    QImageIOHandler::Transformations FTransform = QImageIOHandler::TransformationNone;
    QSize FScaledSize;
    bool FFailed = false;
};

}  // namespace

class TRawPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "raw.json")

  public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
        // Only files: LibRaw reads them by name. A TIFF-shaped RAW is claimed by its extension.
        if (!device) return format == "raw" ? CanRead : Capabilities();
        return IsRaw(device) ? CanRead : Capabilities();
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray&) const override {
        auto* handler = new TRawHandler;
        handler->setDevice(device);
        handler->setFormat("raw");
        return handler;
    }
};

QByteArray ReaderFormatFor(const QString& fileName) {
    if (!IsRawFileName(NativeFileName(fileName))) return {};
    TNamedFile file;
    if (!file.OpenToRead(fileName)) return {};
    return IsRaw(&file) ? QByteArrayLiteral("raw") : QByteArray();
}

void RegisterRawImageFormat() {
    static std::once_flag once;
    std::call_once(once, [] { qRegisterStaticPluginFunction(qt_static_plugin_TRawPlugin()); });
}

}  // namespace tarvelo

#include "RawImageIO.moc"
