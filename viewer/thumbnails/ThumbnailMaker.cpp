#include "viewer/thumbnails/ThumbnailMaker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <cmath>
#include <cstdio>

#include "codec/ColourProfile.h"
#include "codec/ColourTransform.h"
#include "codec/FileNames.h"
#include "codec/JpegRegion.h"
#include "codec/Orientation.h"
#include "codec/PngWriter.h"
#include "exif/ExifInfo.h"
#include "imageformats/RawImageIO.h"
#include "loader/PictureLoader.h"
#include "rtl/Stream.h"
#include "summary/PictureFile.h"

namespace tarvelo {

namespace {

const char* const kUriKey = "Thumb::URI";
const char* const kMTimeKey = "Thumb::MTime";
const char* const kSizeKey = "Thumb::Size";

QString FailFolderName() {
    return QStringLiteral("fail/tarvelo-" TARVELO_VERSION);
}

// An entry is current when it names the file and its modification time (whole seconds), and
// its size when the entry gives one: a file written again within the same second is not taken
// for the one the entry was made from.
bool Current(const QImage& entry, const QString& uri, const QDateTime& modified, qint64 size) {
    if (entry.isNull() || entry.text(kUriKey) != uri ||
        entry.text(kMTimeKey) != QString::number(modified.toSecsSinceEpoch()))
        return false;
    const QString recorded = entry.text(kSizeKey);
    return recorded.isEmpty() || size < 0 || recorded == QString::number(size);
}

// The picture reduced to exactly `size`, smoothly (area-averaged), in a format that scales well.
QImage Reduced(QImage picture, QSize size) {
    if (picture.size() == size) return picture;
    if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono ||
        picture.format() == QImage::Format_MonoLSB)
        picture =
            picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// An embedded thumbnail larger than this is no thumbnail (EXIF keeps it within one 64 KiB APP1
// segment; extended blocks stay far below): it is not read.
constexpr uint32_t kEmbeddedThumbnailLimit = 1u << 20;

// The embedded EXIF thumbnail of a JPEG, upright, when it shows the whole picture and has at
// least `need` pixels; null otherwise.
QImage EmbeddedThumbnail(const QString& path, QSize stored, QImageIOHandler::Transformations transform,
                         QSize need) {
    try {
        TExifInfo info;
        TFileStream stream(NativeFileName(path), TFileStream::Mode::fmOpenRead);
        if (!ReadPictureExifQuietly(stream, info)) return {};
        const uint32_t offset = info.ThmJPEGInterchangeFormat();
        const uint32_t length = info.ThmJPEGInterchangeFormatLength();
        const int64_t at = info.OffsetCardinalPoint() + offset;
        if (offset == 0 || length < 4 || length > kEmbeddedThumbnailLimit || at + length > stream.Size())
            return {};
        QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
        stream.SetPosition(at);
        if (stream.Read(bytes.data(), length) != length) return {};
        QImage thumb = QImage::fromData(bytes, "JPEG");
        if (thumb.isNull() ||
            !ThumbnailProportionsMatch(thumb.width(), thumb.height(), stored.width(), stored.height()))
            return {};
        // The main picture's orientation is the thumbnail's too.
        thumb = Upright(thumb, transform);
        if (thumb.width() < need.width() || thumb.height() < need.height()) return {};
        return thumb;
    } catch (...) {
        return {};
    }
}

}  // namespace

// ---- the cache ----

TThumbnailCache::TThumbnailCache(QString root, bool write)
    : FRoot(root.isEmpty() ? DefaultRoot() : root), FWrite(write) {}

QString TThumbnailCache::DefaultRoot() {
    const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
    const QString base = !xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg))
                             ? QString::fromLocal8Bit(xdg)
                             : QDir::homePath() + "/.cache";
    return base + "/thumbnails";
}

QString TThumbnailCache::UriOf(const QString& path) {
    return QString::fromLatin1(FileUrl(path));
}

QString TThumbnailCache::EntryName(const QString& uri) {
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
           ".png";
}

QString TThumbnailCache::EntryPath(const QString& path, bool large) const {
    return FRoot + (large ? "/large/" : "/normal/") + EntryName(UriOf(path));
}

QString TThumbnailCache::FailurePath(const QString& path) const {
    return FRoot + "/" + FailFolderName() + "/" + EntryName(UriOf(path));
}

QImage TThumbnailCache::Read(const QString& path, const QDateTime& modified, bool large) const {
    QImageReader reader(EntryPath(path, large), "png");
    const QImage entry = reader.read();
    if (!Current(entry, UriOf(path), modified, PathFacts(path).size)) return {};
    return entry;
}

bool TThumbnailCache::Failed(const QString& path, const QDateTime& modified) const {
    const QString failure = FailurePath(path);
    if (!QFileInfo::exists(failure)) return false;
    return Current(QImage(failure, "png"), UriOf(path), modified, PathFacts(path).size);
}

bool WriteWholeUnsynced(const QString& path, const QByteArray& bytes) {
    QTemporaryFile file(QFileInfo(path).absolutePath() + "/.tarvelo-XXXXXX");
    file.setAutoRemove(true);
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) return false;
    const QString temporary = file.fileName();
    file.close();
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

bool TThumbnailCache::WriteEntry(const QString& entry, const QString& path, const QDateTime& modified,
                                 qint64 size, const QImage& picture) const {
    if (!FWrite) return false;
    const QString folder = QFileInfo(entry).absolutePath();
    // The folders are the user's alone (the standard asks 0700); made once a run.
    {
        std::lock_guard lock(FMutex);
        if (!FReady.contains(folder)) {
            if (!QDir().mkpath(folder)) return false;
            QFile::setPermissions(FRoot, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            FReady.insert(folder);
        }
    }
    std::vector<std::pair<QByteArray, QByteArray>> keys{
        {kUriKey, UriOf(path).toUtf8()}, {kMTimeKey, QByteArray::number(modified.toSecsSinceEpoch())}};
    if (size >= 0) keys.emplace_back(kSizeKey, QByteArray::number(size));
    keys.emplace_back("Software", "Tarvelo " TARVELO_VERSION);
    // Encoded fast: the entries are written while a folder is listed.
    const QByteArray png = EncodePng(picture, keys);
    if (png.isEmpty()) return false;
    return WriteWholeUnsynced(entry, png);
}

bool TThumbnailCache::Write(const QString& path, const QDateTime& modified, qint64 size,
                            const QImage& picture, bool large, const TColourTransform* toSrgb) const {
    const int side = large ? kLarge : kNormal;
    QImage fitted = picture;
    if (picture.width() > side || picture.height() > side)
        fitted =
            Reduced(picture, picture.size().scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    ApplyColour(fitted, toSrgb);
    return WriteEntry(EntryPath(path, large), path, modified, size, fitted);
}

bool TThumbnailCache::WriteFailure(const QString& path, const QDateTime& modified) const {
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    return WriteEntry(FailurePath(path), path, modified, PathFacts(path).size, mark);
}

// ---- making a thumbnail ----

bool ThumbnailProportionsMatch(int tw, int th, int pw, int ph) {
    if (tw <= 0 || th <= 0 || pw <= 0 || ph <= 0) return false;
    return std::abs(double(tw) * ph / pw - th) <= 1.0 && std::abs(double(th) * pw / ph - tw) <= 1.0;
}

namespace {

// Whether the picture may be decoded at all: a progressive JPEG keeps every coefficient while it
// is decoded, whatever the reduction, and one that would take more than the picture pane may (a
// few hundred bytes can claim a gigapixel) is not.
bool DecodeAllowed(QImageReader& reader, const QString& path) {
    TJpegHeader header;
    return !(reader.format() == "jpeg" && ReadJpegHeader(path, header) &&
             header.workingBytes > TLoadBounds::kWholeDecodeBytes);
}

// The picture decoded at reduced scale to `want` (upright) where its format allows it (JPEG and a
// RAW file's JPEG preview by DCT scaling, HEIF and AVIF by their own thumbnails), else whole; null
// when it cannot be.
QImage DecodeReduced(QImageReader& reader, const QString& path, QSize want,
                     QImageIOHandler::Transformations transform) {
    if (!DecodeAllowed(reader, path)) return {};
    if (want.isValid() && (reader.format() == "jpeg" || reader.format() == "raw"))
        reader.setScaledSize((transform & QImageIOHandler::TransformationRotate90) ? want.transposed()
                                                                                   : want);
    else if (want.isValid() &&
             (reader.format() == "heif" || reader.format() == "heic" || reader.format() == "avif"))
        reader.setScaledSize(want);
    return reader.read();
}

}  // namespace

namespace {

TThumbnail MakeThumbnail(const QString& path, qreal ratio, const TThumbnailCache* cache, bool fullDecode) {
    RegisterPictureFormats();
    TThumbnail result;
    const TPathFacts info = PathFacts(path);
    const QDateTime modified = info.modified;
    result.modified = modified;
    result.size = info.size;
    const bool large = ratio > 1;
    TNamedFile file(path);
    QImageReader reader(&file, ReaderFormatFor(path));
    reader.setAutoTransform(true);
    const bool animated = reader.supportsAnimation() && reader.imageCount() > 1;
    QSize stored = reader.size();
    const QImageIOHandler::Transformations transform = reader.transformation();
    const QSize upright = UprightSize(stored, transform);
    // The held size: logical pixels by the size rule, and device pixels for the screen (never
    // more than the picture has).
    const TSize rule = ThumbnailBitmapSize(upright.width(), upright.height());
    const bool known = upright.isValid() && rule.width > 0 && rule.height > 0;
    result.held = known ? QSize(rule.width, rule.height) : QSize();
    const QSize device = known ? QSize(std::min(upright.width(), qRound(rule.width * ratio)),
                                       std::min(upright.height(), qRound(rule.height * ratio)))
                               : QSize();
    if (animated) {
        // The window plays it in view; its first frame is the thumbnail held, and shows that
        // the file can be decoded.
        const QImage first = reader.read();
        if (first.isNull() || !known) return result;
        result.image = Reduced(first, device);
        const TColourDescription colours = PictureColoursOf(path);
        ApplyColour(result.image, TransformToDisplay(colours, LayoutOf(result.image)).get());
        result.colour = TransformToDisplay(colours);
        result.source = TThumbnailSource::Animated;
        return result;
    }
    const bool useCache = cache && !fullDecode && !path.startsWith(cache->Root() + "/");

    // 1. The shared cache: a current entry with pixels enough.
    if (useCache && known) {
        if (cache->Failed(path, modified)) return result;
        const QImage entry = cache->Read(path, modified, large);
        if (!entry.isNull() && entry.width() >= device.width() && entry.height() >= device.height()) {
            result.image = Reduced(entry, device);
            // The standard's entries are sRGB.
            ApplyColour(result.image, TransformToDisplay(TColourDescription{}).get());
            result.source = TThumbnailSource::Cache;
            return result;
        }
    }
    const int side = large ? TThumbnailCache::kLarge : TThumbnailCache::kNormal;
    // What the cache entry needs, and what the cell needs: the larger of the two is made.
    const QSize entrySize =
        known ? upright.scaled(side, side, Qt::KeepAspectRatio).boundedTo(upright) : QSize();
    const QSize want = known ? entrySize.expandedTo(device) : QSize();
    QImage made;
    // 2. The embedded EXIF thumbnail of a JPEG.
    if (known && !fullDecode && reader.format() == "jpeg") {
        made = EmbeddedThumbnail(path, stored, transform, device);
        if (!made.isNull()) result.source = TThumbnailSource::Embedded;
    }
    // 3. The picture, decoded at reduced scale where the format allows.
    if (made.isNull()) {
        made = fullDecode ? (DecodeAllowed(reader, path) ? reader.read() : QImage())
                          : DecodeReduced(reader, path, want, transform);
        if (!made.isNull()) result.source = TThumbnailSource::Decoded;
    }
    if (made.isNull()) {
        result.source = TThumbnailSource::Failed;
        if (useCache) cache->WriteFailure(path, modified);
        return result;
    }
    if (!known) {
        // The size was only known once decoded.
        const TSize r = ThumbnailBitmapSize(made.width(), made.height());
        result.held = QSize(r.width, r.height);
    }
    const QSize heldDevice = known ? device
                                   : QSize(std::min(made.width(), qRound(result.held.width() * ratio)),
                                           std::min(made.height(), qRound(result.held.height() * ratio)));
    // An embedded thumbnail is in its picture's colours too. The cache's entries are sRGB, for
    // the desktop's other programs; the held one is in the display's colours.
    const TColourDescription colours = PictureColoursOf(path);
    const TPixelLayout layout = LayoutOf(made);
    if (useCache)
        cache->Write(path, modified, info.size, made, large, TransformToSrgb(colours, layout).get());
    result.image = Reduced(made, heldDevice.expandedTo(QSize(1, 1)));
    ApplyColour(result.image, TransformToDisplay(colours, LayoutOf(result.image)).get());
    return result;
}

}  // namespace

TThumbnail MakeThumbnailImage(const QString& path, qreal ratio, const TThumbnailCache* cache,
                              bool fullDecode) {
    TThumbnail made = MakeThumbnail(path, ratio, cache, fullDecode);
    // The shares clipped by the thumbnail's own pixels, for the list's mark and its filter.
    if (!made.image.isNull()) {
        const TExposure e = MeasurePicture(made.image, "picture");
        made.over = static_cast<float>(e.Over(TExposureChannel::Any));
        made.under = static_cast<float>(e.Under(TExposureChannel::All));
    }
    return made;
}

QImage DesktopThumbnail(const QString& path, int size, TThumbnailSource* source) {
    if (source) *source = TThumbnailSource::Failed;
    RegisterPictureFormats();
    TNamedFile file(path);
    QImageReader reader(&file, ReaderFormatFor(path));
    reader.setAutoTransform(true);
    if (size <= 0 || !reader.canRead()) return {};
    const QSize stored = reader.size();
    const QImageIOHandler::Transformations transform = reader.transformation();
    const QSize upright = UprightSize(stored, transform);
    const bool known = upright.isValid() && !upright.isEmpty();
    const QSize want = known ? upright.scaled(size, size, Qt::KeepAspectRatio).boundedTo(upright) : QSize();
    const bool jpeg = reader.format() == "jpeg";
    QImage made;
    if (known && jpeg) made = EmbeddedThumbnail(path, stored, transform, want);
    // The desktop's thumbnails are sRGB.
    const TColourDescription colours = PictureColoursOf(path);
    if (!made.isNull()) {
        if (source) *source = TThumbnailSource::Embedded;
        QImage thumbnail = Reduced(made, want);
        ApplyColour(thumbnail, TransformToSrgb(colours, LayoutOf(thumbnail)).get());
        return thumbnail;
    }
    made = DecodeReduced(reader, path, want, transform);
    if (made.isNull()) return {};
    if (source) *source = TThumbnailSource::Decoded;
    const QSize held = made.size().scaled(size, size, Qt::KeepAspectRatio).boundedTo(made.size());
    QImage thumbnail = Reduced(made, held.expandedTo(QSize(1, 1)));
    ApplyColour(thumbnail, TransformToSrgb(colours, LayoutOf(thumbnail)).get());
    return thumbnail;
}

int RunThumbnailer(const QStringList& args) {
    bool sized = false;
    const int size = args.size() == 3 ? args[0].toInt(&sized) : 0;
    if (!sized || size <= 0) {
        std::fputs("usage: tarvelo --thumbnailer SIZE INPUT OUTPUT\n", stderr);
        return 2;
    }
    // A file manager passes a file name or a file:// URI.
    const QString input = args[1].startsWith("file://") ? PathFromFileUrl(args[1].toLatin1()) : args[1];
    const QImage thumbnail = DesktopThumbnail(input, size);
    if (thumbnail.isNull()) {
        std::fprintf(stderr, "tarvelo: %s: no picture that can be read\n", NativeFileName(input).c_str());
        return 1;
    }
    // Written beside the output under another name and renamed over it: a reader never sees
    // half a file, and a failure leaves none. A new file has the default mode of any program's
    // output.
    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly) || !thumbnail.save(&out, "PNG") || !out.commit()) {
        std::fprintf(stderr, "tarvelo: %s: cannot be written\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}

}  // namespace tarvelo
