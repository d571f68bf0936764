/*
 * Lets Qt's image readers open HEIF and AVIF pictures through libheif. The plugin claims a picture
 * by format name or, when none is given, by the brand in its first bytes, and hands out a handler
 * per device. The handler parses the file on the first size query or read, and both share that
 * result, so asking for the size decodes nothing. A scaled size has to be set before the read it
 * is meant for.
 */
#include "HeifImageIO.h"

#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QVariant>
#include <QtPlugin>
#include <memory>
#include <mutex>

#include "heif/HeifFile.h"
#include "heif/HeifHandles.h"

// Made by moc for the plugin class below (a plugin built into the program, not loaded from disk).
extern const QT_PREPEND_NAMESPACE(QStaticPlugin) qt_static_plugin_THeifPlugin();

namespace tarvelo {

namespace {

bool HasHeifBrand(QIODevice* device) {
    if (!device) return false;
    // Peeking leaves the device where it was, so the later full read still starts at the file's
    // beginning.
    const QByteArray head = device->peek(64);
    return HeifBrandOf(reinterpret_cast<const uint8_t*>(head.constData()),
                       static_cast<size_t>(head.size())) != THeifBrand::None;
}

// The primary picture, upright: libheif applies the file's rotation and mirroring itself. A scaled
// size is served from a thumbnail the file carries when that is large enough, else from the
// picture decoded whole.
class THeifHandler : public QImageIOHandler {
  public:
    bool canRead() const override {
        if (!HasHeifBrand(device())) return false;
        setFormat("heif");
        return true;
    }

    bool read(QImage* image) override {
        if (!Load()) return false;
        heif_image_handle* source = FHandle.get();
        heif::Handle thumbnail;
        if (FScaledSize.isValid()) {
            // The smallest thumbnail that is still at least the size asked for.
            heif_item_id ids[8];
            // At most eight thumbnails are considered; `n` is how many ids were filled in.
            const int n = api->heif_image_handle_get_list_of_thumbnail_IDs(source, ids, 8);
            QSize best;
            for (int i = 0; i < n; ++i) {
                heif_image_handle* raw = nullptr;
                if (api->heif_image_handle_get_thumbnail(source, ids[i], &raw).code != heif_error_Ok)
                    continue;
                // Ownership is taken at once, so a candidate that is not chosen is released at the
                // end of its pass.
                heif::Handle candidate(raw);
                const QSize size(api->heif_image_handle_get_width(raw),
                                 api->heif_image_handle_get_height(raw));
                // For 200x150 asked and thumbnails of 160x120, 320x240 and 640x480, the first is
                // too small and 320x240 wins. Among those large enough, only widths are compared.
                if (size.width() >= FScaledSize.width() && size.height() >= FScaledSize.height() &&
                    (!best.isValid() || size.width() < best.width())) {
                    best = size;
                    thumbnail = std::move(candidate);
                }
            }
            if (thumbnail) source = thumbnail.get();
        }
        // Asked of the chosen source, so a thumbnail's own alpha decides the pixel format, not the
        // main picture's.
        const bool alpha = api->heif_image_handle_has_alpha_channel(source);
        heif_image* raw = nullptr;
        if (api->heif_decode_image(source, &raw, heif_colorspace_RGB,
                                   alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                   nullptr)
                .code != heif_error_Ok)
            return false;
        heif::Image decoded(raw);
        int stride = 0;
        const uint8_t* pixels =
            api->heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
        const int width = api->heif_image_get_width(decoded.get(), heif_channel_interleaved);
        const int height = api->heif_image_get_height(decoded.get(), heif_channel_interleaved);
        if (!pixels || width <= 0 || height <= 0) return false;
        // The inner QImage only borrows libheif's pixels, which go when `decoded` does; the copy
        // is what may outlive this method. Rows are `stride` bytes apart, which can be more than
        // the pixels need.
        QImage result =
            QImage(pixels, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                .copy();
        if (result.isNull()) return false;
        if (FScaledSize.isValid() && result.size() != FScaledSize)
            result = result.scaled(FScaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        *image = std::move(result);
        return true;
    }

    bool supportsOption(ImageOption option) const override { return option == Size || option == ScaledSize; }

    QVariant option(ImageOption option) const override {
        // Qt asks through a const method, but the first query has to parse the file, hence the
        // cast. The size is the main picture's, whatever scaled size is set.
        if (option != Size || !const_cast<THeifHandler*>(this)->Load()) return {};
        return QSize(api->heif_image_handle_get_width(FHandle.get()),
                     api->heif_image_handle_get_height(FHandle.get()));
    }

    void setOption(ImageOption option, const QVariant& value) override {
        if (option == ScaledSize) FScaledSize = value.toSize();
    }

  private:
    // Reads the file's boxes once (the picture's data stays in the file until it is decoded).
    bool Load() {
        if (FHandle) return true;
        if (FFailed || !device()) return false;
        // Set ahead of the work and cleared only at the end, so each early return below leaves the
        // failure recorded and the file is not parsed again.
        FFailed = true;
        if (!api) return false;
        FData = device()->readAll();
        FContext.reset(api->heif_context_alloc());
        if (!FContext || api->heif_context_read_from_memory_without_copy(
                                FContext.get(), FData.constData(), static_cast<size_t>(FData.size()), nullptr)
                                 .code != heif_error_Ok)
            return false;
        heif_image_handle* raw = nullptr;
        if (api->heif_context_get_primary_image_handle(FContext.get(), &raw).code != heif_error_Ok)
            return false;
        FHandle.reset(raw);
        FFailed = false;
        return true;
    }

    // Load is where a null value is caught; the other methods use it only after Load has returned
    // true.
    const heif::TApi* api = heif::Api();
    // The context reads from these bytes without copying them, so they must stay unchanged while
    // it lives. Members are destroyed in reverse order: handle, context, then bytes. Keep this
    // order.
    QByteArray FData;
    heif::Context FContext;
    heif::Handle FHandle;
    QSize FScaledSize;
    bool FFailed = false;
};

}  // namespace

class THeifPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "heif.json")

  public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
        if (format == "heif" || format == "heic" || format == "avif") return CanRead;
        // A named format that is not one of the three is refused without a look at the contents.
        if (!format.isEmpty()) return {};
        return HasHeifBrand(device) ? CanRead : Capabilities();
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
        auto* handler = new THeifHandler;
        handler->setDevice(device);
        handler->setFormat(format.isEmpty() ? QByteArray("heif") : format);
        return handler;
    }
};

void RegisterHeifImageFormat() {
    static std::once_flag once;
    std::call_once(once, [] { qRegisterStaticPluginFunction(qt_static_plugin_THeifPlugin()); });
}

}  // namespace tarvelo

#include "HeifImageIO.moc"
