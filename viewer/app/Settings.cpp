#include "viewer/app/Settings.h"

#include <algorithm>
#include <utility>

namespace tarvelo {

namespace {
constexpr const char* kRect = "window/rect";
constexpr const char* kMaximized = "window/maximized";
constexpr const char* kColumns = "window/columns";
constexpr const char* kLeft = "window/left";
constexpr const char* kPaneSize = "view/paneSize";
constexpr const char* kAuto = "view/auto";
constexpr const char* kZoom = "view/zoom";
constexpr const char* kFolder = "browse/folder";
constexpr const char* kWriteCache = "thumbnails/writeSharedCache";
constexpr const char* kColourManaged = "view/colourManaged";
constexpr const char* kRecentFolders = "acting/recentFolders";
constexpr const char* kKeptKeywords = "captions/keywords";
constexpr int kRecentFolderCount = 5;
constexpr const char* kSlideshowSeconds = "view/slideshowSeconds";
constexpr double kDefaultSlideshowSeconds = 4;
constexpr const char* kSort = "browse/sort";
constexpr const char* kDescending = "browse/descending";
constexpr const char* kRawApart = "browse/rawApart";
constexpr const char* kShowUnreadable = "browse/showUnreadable";
constexpr const char* kMenuBar = "view/menuBar";
constexpr const char* kFocusShown = "view/showFocus";
constexpr const char* kFactsShown = "view/showFacts";
constexpr const char* kMaxClipped = "view/maxClipped";
constexpr const char* kHistogramShown = "view/showHistogram";
constexpr const char* kHistogramCorner = "view/histogramCorner";
constexpr const char* kClippingShown = "view/showClipping";
constexpr const char* kClipOver = "view/clipOver";
constexpr const char* kClipUnder = "view/clipUnder";
constexpr const char* kMinimumRating = "view/minimumRating";
constexpr const char* kLabel = "view/label";
constexpr const char* kHideRejects = "view/hideRejects";
}  // namespace

TSettings::TSettings(QObject* parent)
    : QObject(parent), FStore(QSettings::NativeFormat, QSettings::UserScope, "tarvelo", "tarvelo") {
    // Single-shot, because a repeating timer would go on syncing every 300 ms after one change.
    FWrite.setSingleShot(true);
    FWrite.setInterval(kWriteDelayMs);
    connect(&FWrite, &QTimer::timeout, this, &TSettings::Flush);
}

TSettings::~TSettings() {
    // The timer dies with this object, so a change younger than the delay is synced here.
    Flush();
}

// With nothing kept this is a null rectangle, which the caller has to tell from a real place.
QRect TSettings::Geometry() const {
    return FStore.value(kRect).toRect();
}
void TSettings::SetGeometry(const QRect& rect) {
    Set(kRect, rect);
}
bool TSettings::Maximized() const {
    return FStore.value(kMaximized).toBool();
}
void TSettings::SetMaximized(bool maximized) {
    Set(kMaximized, maximized);
}
QSize TSettings::PaneSize() const {
    return FStore.value(kPaneSize).toSize();
}
void TSettings::SetPaneSize(QSize size) {
    Set(kPaneSize, size);
}
QByteArray TSettings::Columns() const {
    return FStore.value(kColumns).toByteArray();
}
void TSettings::SetColumns(const QByteArray& state) {
    Set(kColumns, state);
}
QByteArray TSettings::LeftColumn() const {
    return FStore.value(kLeft).toByteArray();
}
void TSettings::SetLeftColumn(const QByteArray& state) {
    Set(kLeft, state);
}
bool TSettings::Auto() const {
    return FStore.value(kAuto, true).toBool();
}
void TSettings::SetAuto(bool on) {
    Set(kAuto, on);
}
int TSettings::Zoom() const {
    return FStore.value(kZoom, 100).toInt();
}
void TSettings::SetZoom(int percent) {
    Set(kZoom, percent);
}
QString TSettings::LastFolder() const {
    return FStore.value(kFolder).toString();
}
void TSettings::SetLastFolder(const QString& folder) {
    Set(kFolder, folder);
}
TSortKey TSettings::SortKey() const {
    const QString name = FStore.value(kSort).toString();
    for (const TSortKeyNames& k : kSortKeys)
        if (name == QLatin1String(k.setting)) return k.key;
    return TSortKey::Name;
}
// The order is kept by name, not by number, so reordering the enum does not change what an
// existing file means.
void TSettings::SetSortKey(TSortKey key) {
    for (const TSortKeyNames& k : kSortKeys)
        if (k.key == key) Set(kSort, QString::fromLatin1(k.setting));
}
bool TSettings::SortDescending() const {
    return FStore.value(kDescending, false).toBool();
}
void TSettings::SetSortDescending(bool descending) {
    Set(kDescending, descending);
}

TListFilter TSettings::Filter() const {
    TListFilter filter;
    filter.minimumRating = std::clamp(FStore.value(kMinimumRating, 0).toInt(), 0, 5);
    filter.label = FStore.value(kLabel).toString().toStdString();
    filter.hideRejects = FStore.value(kHideRejects, false).toBool();
    filter.maxClipped = std::clamp(FStore.value(kMaxClipped, 0.0).toDouble(), 0.0, 100.0);
    return filter;
}
void TSettings::SetFilter(const TListFilter& filter) {
    Set(kMinimumRating, filter.minimumRating);
    Set(kLabel, QString::fromStdString(filter.label));
    Set(kHideRejects, filter.hideRejects);
    Set(kMaxClipped, filter.maxClipped);
}

bool TSettings::RawApart() const {
    return FStore.value(kRawApart, false).toBool();
}
void TSettings::SetRawApart(bool apart) {
    Set(kRawApart, apart);
}
bool TSettings::ShowUnreadable() const {
    return FStore.value(kShowUnreadable, false).toBool();
}
void TSettings::SetShowUnreadable(bool show) {
    Set(kShowUnreadable, show);
}
bool TSettings::MenuBarShown() const {
    return FStore.value(kMenuBar, true).toBool();
}
void TSettings::SetMenuBarShown(bool shown) {
    Set(kMenuBar, shown);
}
bool TSettings::FocusShown() const {
    return FStore.value(kFocusShown, false).toBool();
}
void TSettings::SetFocusShown(bool shown) {
    Set(kFocusShown, shown);
}
bool TSettings::FactsShown() const {
    return FStore.value(kFactsShown, false).toBool();
}
void TSettings::SetFactsShown(bool shown) {
    Set(kFactsShown, shown);
}
bool TSettings::HistogramShown() const {
    return FStore.value(kHistogramShown, false).toBool();
}
void TSettings::SetHistogramShown(bool shown) {
    Set(kHistogramShown, shown);
}
int TSettings::HistogramCorner() const {
    bool ok = false;
    const int corner = FStore.value(kHistogramCorner, 2).toInt(&ok);
    return ok && corner >= 0 && corner < 4 ? corner : 2;
}
void TSettings::SetHistogramCorner(int corner) {
    Set(kHistogramCorner, corner);
}
bool TSettings::ClippingShown() const {
    return FStore.value(kClippingShown, false).toBool();
}
void TSettings::SetClippingShown(bool shown) {
    Set(kClippingShown, shown);
}
int TSettings::ClipOver() const {
    bool ok = false;
    const int limit = FStore.value(kClipOver, 255).toInt(&ok);
    return ok ? std::clamp(limit, 1, 255) : 255;
}
int TSettings::ClipUnder() const {
    bool ok = false;
    const int limit = FStore.value(kClipUnder, 0).toInt(&ok);
    return ok ? std::clamp(limit, 0, 254) : 0;
}

double TSettings::SlideshowSeconds() const {
    bool ok = false;
    const double seconds = FStore.value(kSlideshowSeconds, kDefaultSlideshowSeconds).toDouble(&ok);
    return ok && seconds > 0 ? seconds : kDefaultSlideshowSeconds;
}
bool TSettings::WriteSharedCache() const {
    return FStore.value(kWriteCache, true).toBool();
}
QStringList TSettings::RecentFolders() const {
    return FStore.value(kRecentFolders).toStringList();
}
void TSettings::AddRecentFolder(const QString& folder) {
    QStringList folders = RecentFolders();
    folders.removeAll(folder);
    folders.prepend(folder);
    Set(kRecentFolders, folders.mid(0, kRecentFolderCount));
}
QStringList TSettings::KeptKeywords() const {
    return FStore.value(kKeptKeywords).toStringList();
}
void TSettings::KeepKeywords(const QStringList& keywords) {
    QStringList kept = KeptKeywords();
    for (const QString& k : keywords) {
        kept.removeAll(k);
        kept.prepend(k);
    }
    Set(kKeptKeywords, kept.mid(0, kKeptKeywordCount));
}
bool TSettings::ColourManaged() const {
    return FStore.value(kColourManaged, true).toBool();
}

void TSettings::Set(const char* key, const QVariant& value) {
    if (FStore.contains(key) && FStore.value(key) == value) return;
    FStore.setValue(key, value);
    // Starting a running timer begins its delay again: changes at 0, 200 and 400 ms give one sync
    // at 700 ms.
    FWrite.start();
}

void TSettings::Flush() {
    // A direct call makes the waiting timeout needless, so it is cancelled.
    FWrite.stop();
    FStore.sync();
}

}  // namespace tarvelo
