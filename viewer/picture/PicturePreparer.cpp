#include "viewer/picture/PicturePreparer.h"

#include <QThreadPool>
#include <algorithm>
#include <utility>

#include "codec/FileNames.h"
#include "rtl/Threads.h"

namespace tarvelo {

namespace {

// Whether a picture prepared for `prepared` serves `fit`: the same or a larger box (no box, for a
// zoom, only by no box).
bool Covers(QSize prepared, QSize fit) {
    return fit.isEmpty() ? prepared.isEmpty()
                         : prepared.width() >= fit.width() && prepared.height() >= fit.height();
}

}  // namespace

TPicturePreparer::TPicturePreparer(QObject* parent) : QObject(parent), FPool(new QThreadPool(this)) {
    // One picture at a time, the nearest first: the next one is ready soonest, and the cores are
    // left to the thumbnails and the window.
    FPool->setMaxThreadCount(1);
    FRawDeveloper = [](const QString& path, bool whole) { return DevelopRawPicture(path, whole); };
}

TPicturePreparer::~TPicturePreparer() {
    for (const auto& job : FJobs) job->cancelled.store(true);
    FPool->clear();
    FPool->waitForDone();
}

void TPicturePreparer::Prepare(const QStringList& paths, QSize fit) {
    FWanted = paths;
    FFit = fit;
    // Let go of what this request does not name (but the first picture); queued jobs for it are
    // dropped before they begin. A file written since it was prepared is prepared again.
    std::erase_if(FHeld, [&](const TPreparedPicture& p) {
        if (p.path == FFirst) return false;
        // One prepared for a larger box still serves (the pane shrank by a status line).
        return !paths.contains(p.path) || !Covers(p.fit, fit) || PathFacts(p.path).modified != p.modified;
    });
    for (const auto& job : FJobs)
        if (job->path != FFirst && (!paths.contains(job->path) || !Covers(job->fit, fit)))
            job->cancelled.store(true);
    std::erase_if(FJobs, [](const std::shared_ptr<TJob>& job) { return job->cancelled.load(); });
    for (const QString& path : paths) {
        const bool held =
            std::any_of(FHeld.begin(), FHeld.end(), [&](const auto& p) { return p.path == path; });
        const bool queued =
            std::any_of(FJobs.begin(), FJobs.end(), [&](const auto& j) { return j->path == path; });
        if (!held && !queued && FHeld.size() + FJobs.size() < static_cast<size_t>(kMostPictures))
            Start(path, FFit);
    }
}

void TPicturePreparer::PrepareFirst(const QString& path, QSize fit) {
    // Another first picture: the one named before is an ordinary one now.
    const QString before = std::exchange(FFirst, QString());
    if (!before.isEmpty() && before != path) Prepare(FWanted, FFit);
    FFirst = path;
    // Being decoded already for this size or a larger one (a neighbour), or queued as the first
    // for it: kept, and its end waited for, sooner than it could be decoded again.
    if (std::any_of(FJobs.begin(), FJobs.end(), [&](const auto& job) {
            return job->path == path && (job->started.load() || job->first) && Covers(job->fit, fit);
        }))
        return;
    std::erase_if(FHeld, [&](const TPreparedPicture& p) { return p.path == path; });
    for (const auto& job : FJobs)
        if (job->path == path) job->cancelled.store(true);
    std::erase_if(FJobs, [](const std::shared_ptr<TJob>& job) { return job->cancelled.load(); });
    Start(path, fit, true);
}

void TPicturePreparer::PrepareDeveloped(const QString& path, TRawNeed need) {
    const QString before = std::exchange(FFirst, QString());
    if (!before.isEmpty() && before != path) Prepare(FWanted, FFit);
    FFirst = path;
    std::erase_if(FHeld, [&](const TPreparedPicture& p) { return p.path == path; });
    for (const auto& job : FJobs)
        if (job->path == path) job->cancelled.store(true);
    std::erase_if(FJobs, [](const std::shared_ptr<TJob>& job) { return job->cancelled.load(); });
    Start(path, QSize(), true, need == TRawNeed::Whole ? 2 : need == TRawNeed::Half ? 1 : 0);
}

void TPicturePreparer::Start(const QString& path, QSize fit, bool first, int develop) {
    auto job = std::make_shared<TJob>();
    job->path = path;
    job->fit = fit;
    job->first = first;
    job->develop = develop;
    FJobs.push_back(job);
    // The first picture goes before the neighbours already queued.
    FPool->start(
        [this, job, decoder = FDecoder, developer = FRawDeveloper] {
            std::optional<TPreparedPicture> result;
            job->started.store(true);
            if (!job->cancelled.load()) {
                // The neighbours give way to the window and the thumbnails; the picture the
                // window waits for does not.
                if (!job->first) LowerWorkerPriority();
                TPreparedPicture prepared;
                prepared.path = job->path;
                prepared.fit = job->fit;
                prepared.modified = PathFacts(job->path).modified;
                if (job->develop) {
                    prepared.picture = developer(job->path, job->develop == 2);
                } else {
                    TLoadedPicture loaded = LoadPicture(job->path, job->fit, decoder);
                    prepared.picture = std::move(loaded.picture);
                    prepared.facts = std::move(loaded.facts);
                }
                result = std::move(prepared);
            }
            {
                std::lock_guard lock(job->mutex);
                job->result = std::move(result);
            }
            if (!job->cancelled.load())
                QMetaObject::invokeMethod(
                    this, [this, job] { Finished(job); }, Qt::QueuedConnection);
        },
        first ? 1 : 0);
}

void TPicturePreparer::Finished(const std::shared_ptr<TJob>& job) {
    const auto it = std::find(FJobs.begin(), FJobs.end(), job);
    if (it == FJobs.end() || job->cancelled.load()) return;  // let go of since, or taken already
    FJobs.erase(it);
    std::optional<TPreparedPicture> prepared;
    {
        std::lock_guard lock(job->mutex);
        prepared = std::move(job->result);
    }
    // One that cannot be read is held too, with what could be read of it (its EXIF rows may
    // stand before the damage): the session shows it when it is listed.
    if (prepared) {
        FHeld.push_back(std::move(*prepared));
        Trim();
    }
    emit Ended(job->path);
}

void TPicturePreparer::Trim() {
    // The farthest from the shown picture go first (the order of the request).
    // The first picture is kept, and what is no longer asked for goes before anything asked for.
    auto rank = [&](const TPreparedPicture& p) {
        if (p.path == FFirst) return qsizetype{-1};
        const qsizetype at = FWanted.indexOf(p.path);
        return at < 0 ? FWanted.size() : at;
    };
    std::stable_sort(FHeld.begin(), FHeld.end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    while (FHeld.size() > static_cast<size_t>(kMostPictures) ||
           (FHeld.size() > 1 && HeldBytes() > kMostBytes))
        FHeld.pop_back();
}

std::optional<TPreparedPicture> TPicturePreparer::Take(const QString& path) {
    const auto it = std::find_if(FHeld.begin(), FHeld.end(), [&](const auto& p) { return p.path == path; });
    if (it == FHeld.end()) return std::nullopt;
    // A picture is being shown: the first one is kept no longer than that.
    FFirst.clear();
    TPreparedPicture prepared = std::move(*it);
    FHeld.erase(it);
    return prepared;
}

std::optional<TPreparedPicture> TPicturePreparer::Take(const QString& path, const QDateTime& modified,
                                                       QSize fit) {
    std::optional<TPreparedPicture> prepared = Take(path);
    if (prepared && !Serves(*prepared, modified, fit)) return std::nullopt;
    return prepared;
}

bool TPicturePreparer::Serves(const TPreparedPicture& prepared, const QDateTime& modified, QSize fit) {
    // A file that could not be read serves as long as it is unchanged.
    if (prepared.picture.IsNull()) return prepared.modified == modified;
    return prepared.modified == modified && Covers(prepared.fit, fit) &&
           prepared.picture.displayGeneration == DisplayGeneration();
}

void TPicturePreparer::Clear() {
    Prepare({}, FFit);
}

QStringList TPicturePreparer::Held() const {
    QStringList paths;
    for (const TPreparedPicture& p : FHeld) paths << p.path;
    return paths;
}

QStringList TPicturePreparer::Pending() const {
    QStringList paths;
    for (const auto& job : FJobs) paths << job->path;
    return paths;
}

qint64 TPicturePreparer::HeldBytes() const {
    qint64 bytes = 0;
    for (const TPreparedPicture& p : FHeld) bytes += p.picture.Bytes();
    return bytes;
}

}  // namespace tarvelo
