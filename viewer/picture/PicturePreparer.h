// Pictures prepared ahead: while one picture is shown, its neighbours in the list are decoded on a
// worker at the size the pane shows them, with their EXIF rows, so that showing the next one is
// only drawing it. What is prepared is bounded (kMostPictures, kMostBytes); a new request lets go
// of what it no longer names, and a job not begun for it is dropped, so fast browsing never
// queues stale work.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "loader/PictureLoader.h"

class QThreadPool;

namespace tarvelo {

struct TPreparedPicture {
    QString path;
    QDateTime modified;  // the file's time when it was read
    QSize fit;           // the device pixels it was prepared for
    TDecodedPicture picture;
    // Its rows, colours and marks, read with it (not for a RAW file's development: the picture
    // session gives that the facts of the preview it replaces).
    TPictureFacts facts;
};

class TPicturePreparer : public QObject {
    Q_OBJECT

  public:
    static constexpr int kMostPictures = 4;
    static constexpr qint64 kMostBytes = qint64{256} << 20;
    // What decodes a picture, in the colours its facts say (none: the loader's own; tests give a
    // scripted one).
    using TDecoder = TPixelDecoder;
    // What develops a RAW file (whole, or at half size).
    using TRawDeveloper = std::function<TDecodedPicture(const QString& path, bool whole)>;

    explicit TPicturePreparer(QObject* parent = nullptr);
    // Waits for the picture being decoded, which is dropped.
    ~TPicturePreparer() override;

    void SetDecoder(TDecoder decoder) { FDecoder = std::move(decoder); }
    // Prepares these files, nearest first, for `fit`; what is held or queued for other files or
    // another fit is let go.
    void Prepare(const QStringList& paths, QSize fit);
    // The picture about to be shown (the file the program starts with, decoded while the window
    // is still being made, or one moved to that was not prepared): begun before the neighbours,
    // at the worker's normal priority, and kept through other requests until it is taken or
    // another one is named. One a worker is decoding already, or that is queued as the first, for
    // this size or a larger one is kept as it is. Ended tells when it is ready.
    void PrepareFirst(const QString& path, QSize fit);
    // A RAW file on show by its preview, for a view that needs more pixels: the preview decoded
    // whole, or the RAW developed (at half size, or whole); begun at once and kept like the first
    // picture until taken; Ended tells when it is ready. What is prepared for the neighbours stays.
    void PrepareDeveloped(const QString& path, TRawNeed need);
    // The held picture of `path`, taken out, whatever it was made from and for; none while it is
    // being decoded or when it is not held. A file that could not be decoded is held too, with a
    // null picture and the facts that could be read. Never waits.
    std::optional<TPreparedPicture> Take(const QString& path);
    // The same, only when it serves (Serves); one that does not is let go of.
    std::optional<TPreparedPicture> Take(const QString& path, const QDateTime& modified, QSize fit);
    // Whether a prepared picture can be shown for the file as it is now (`modified`) in `fit`: made
    // from the same file, for that box or a larger one (it then has pixels to spare), in the
    // display's colours as they are now (a null picture: the file unchanged).
    static bool Serves(const TPreparedPicture& prepared, const QDateTime& modified, QSize fit);
    // Lets go of everything (another folder).
    void Clear();

    // The files held ready, and those asked for and not ready yet, in the order asked.
    QStringList Held() const;
    QStringList Pending() const;
    qint64 HeldBytes() const;

  signals:
    // A job that was not let go of has ended: its picture is held, or the file cannot be read.
    void Ended(const QString& path);

  private:
    struct TJob {
        QString path;
        QSize fit;
        bool first = false;  // asked by PrepareFirst (or PrepareDeveloped)
        int develop = 0;     // a RAW developed: 1 at half size, 2 whole (0: decoded for `fit`)
        std::atomic<bool> cancelled{false};
        std::atomic<bool> started{false};
        // Set by the worker when it has ended.
        std::mutex mutex;
        std::optional<TPreparedPicture> result;
    };
    void Start(const QString& path, QSize fit, bool first = false, int develop = 0);
    void Finished(const std::shared_ptr<TJob>& job);
    void Trim();

    QThreadPool* FPool;
    TDecoder FDecoder;
    TRawDeveloper FRawDeveloper;
    QStringList FWanted;  // the last request, nearest first
    QSize FFit;
    QString FFirst;  // the picture of PrepareFirst, until it is taken
    std::vector<TPreparedPicture> FHeld;
    std::vector<std::shared_ptr<TJob>> FJobs;  // queued or running
};

}  // namespace tarvelo
