// Where a thumbnail comes from, fastest first: the desktop's shared thumbnail cache (the
// freedesktop Thumbnail Managing Standard), the JPEG's embedded EXIF thumbnail when its
// proportions are the picture's, else the picture decoded at reduced scale. Made on any thread:
// nothing here touches a widget.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>

#include "codec/ColourTransform.h"
#include "summary/Marks.h"
#include "viewer/logic/ViewerLogic.h"

namespace tarvelo {

class TColourTransform;

// The shared cache under $XDG_CACHE_HOME/thumbnails: normal/ (128 pixels) and large/ (256), each
// entry a PNG named by the MD5 of the file's URI, with the URI and the file's modification time
// in its text keys; an entry whose keys do not match the file is stale and never used. Files that
// cannot be made into thumbnails are noted under fail/tarvelo-VERSION/ so they are not tried again
// while unchanged.
class TThumbnailCache {
  public:
    // `root` is the thumbnails folder; empty for $XDG_CACHE_HOME/thumbnails (~/.cache/thumbnails).
    explicit TThumbnailCache(QString root = {}, bool write = true);

    static QString DefaultRoot();
    // The file's URI as the standard names it (file:// and the absolute path, escaped).
    static QString UriOf(const QString& path);
    // MD5 of the URI in hex, and ".png".
    static QString EntryName(const QString& uri);

    QString Root() const { return FRoot; }
    QString EntryPath(const QString& path, bool large) const;
    QString FailurePath(const QString& path) const;

    // The entry for the file when it is there and current (its URI and modification time match).
    QImage Read(const QString& path, const QDateTime& modified, bool large) const;
    // Whether the file is noted as failed, unchanged since.
    bool Failed(const QString& path, const QDateTime& modified) const;
    // Writes an entry (the picture reduced to fit 128 or 256 pixels, then converted to sRGB through
    // `toSrgb` when given), written under a temporary name and renamed, mode 0600. False when
    // writing is off or it could not be written.
    bool Write(const QString& path, const QDateTime& modified, qint64 size, const QImage& picture, bool large,
               const TColourTransform* toSrgb = nullptr) const;
    bool WriteFailure(const QString& path, const QDateTime& modified) const;

    static constexpr int kNormal = 128;
    static constexpr int kLarge = 256;

  private:
    bool WriteEntry(const QString& entry, const QString& path, const QDateTime& modified, qint64 size,
                    const QImage& picture) const;
    QString FRoot;
    bool FWrite;
    // The folders made and given their mode this run (entries are written from every worker).
    mutable std::mutex FMutex;
    mutable QSet<QString> FReady;
};

enum class TThumbnailSource { Cache, Embedded, Decoded, Animated, Failed };

struct TThumbnail {
    QImage image;  // the held bitmap in device pixels: ThumbnailBitmapSize x ratio
    QSize held;    // the held size in logical pixels
    TThumbnailSource source = TThumbnailSource::Failed;
    // The file as it was read: a later change makes the thumbnail again.
    QDateTime modified;
    qint64 size = -1;
    // The picture's rating and colour label, read with it (by the list's maker).
    TMarks marks;
    // Its keywords (dc:subject or the IIM's), read with it too.
    std::vector<std::string> keywords;
    // An animation's conversion to the display's colours, for its frames as it plays.
    TColourTransformPtr colour;
    // The shares in percent of its pixels at the top in a channel (over) and black (under), by
    // its own pixels; -1 when there is no thumbnail.
    float over = -1;
    float under = -1;
};

// Writes `bytes` to `path` whole: a new file beside it (mode 0600) renamed over it, so a reader
// never finds half of it. It is not put on disk before the rename: what is written this way is
// made again when lost (a cache entry, a test probe's state), and a sync for every entry made a
// folder's first listing half as long again.
bool WriteWholeUnsynced(const QString& path, const QByteArray& bytes);

// Whether an embedded thumbnail of tw x th shows all of a picture of pw x ph: the same
// proportions within one pixel of rounding either way (not 160 x 120 with black bars for 3:2).
bool ThumbnailProportionsMatch(int tw, int th, int pw, int ph);

// The thumbnail of `path` for a device pixel ratio of `ratio`. `cache` may be null (no cache).
// An animated picture is Animated with its first frame as the image: the window plays it itself.
TThumbnail MakeThumbnailImage(const QString& path, qreal ratio, const TThumbnailCache* cache,
                              bool fullDecode = false);

// A thumbnail for the desktop's file managers: the picture upright, its longer side `size` (never
// more than the picture has), from the embedded EXIF thumbnail when that shows the whole picture
// with pixels enough, else decoded at reduced scale. Null when the file cannot be read.
QImage DesktopThumbnail(const QString& path, int size, TThumbnailSource* source = nullptr);

// The desktop's thumbnailer command: writes DesktopThumbnail(INPUT, SIZE) to OUTPUT as PNG, whole
// or not at all. 0 when written, 1 when the file cannot be read or the output written, 2 for a
// usage error.
int RunThumbnailer(const QStringList& args);

}  // namespace tarvelo
