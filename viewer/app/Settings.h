// What the window keeps between runs, in $XDG_CONFIG_HOME/tarvelo/tarvelo.conf: its place and
// size, the columns' and the left column's splitters, the picture pane's size, the zoom, the last folder, and
// whether the shared thumbnail cache is written. Each value has a typed getter and setter; a changed value is
// written a moment after the last change (a burst of resizes is one write), so that a program
// ended by a signal or a crash starts again where it was.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "viewer/logic/ViewerLogic.h"

namespace tarvelo {

class TSettings : public QObject {
    Q_OBJECT

  public:
    // How long after the last change the values are written.
    static constexpr int kWriteDelayMs = 300;

    explicit TSettings(QObject* parent = nullptr);
    // Writes what is still waiting.
    ~TSettings() override;

    QRect Geometry() const;
    void SetGeometry(const QRect& rect);
    bool Maximized() const;
    void SetMaximized(bool maximized);
    // The splitters' states as QSplitter saves them (empty when never kept).
    QByteArray Columns() const;
    void SetColumns(const QByteArray& state);
    QByteArray LeftColumn() const;
    void SetLeftColumn(const QByteArray& state);
    // The picture pane's size in device pixels when it was last laid out (empty until kept): a
    // picture the program starts with is decoded for it while the window is still being made.
    QSize PaneSize() const;
    void SetPaneSize(QSize size);
    // "Auto" (fitted; true until set) and the zoom bar's percent (100 until set).
    bool Auto() const;
    void SetAuto(bool on);
    int Zoom() const;
    void SetZoom(int percent);
    // The folder listed last (empty when none was).
    QString LastFolder() const;
    void SetLastFolder(const QString& folder);
    // The thumbnail list's order (by name, ascending, unless set).
    TSortKey SortKey() const;
    void SetSortKey(TSortKey key);
    bool SortDescending() const;
    void SetSortDescending(bool descending);
    // Which pictures the list shows: view/minimumRating (0-5), view/label, view/hideRejects.
    TListFilter Filter() const;
    void SetFilter(const TListFilter& filter);
    // Whether a RAW file and its JPEG or HEIF twin are listed apart (false unless set: one
    // photograph, listed by the JPEG).
    bool RawApart() const;
    void SetRawApart(bool apart);
    // Whether the files that cannot be read are listed too, marked (false unless set).
    bool ShowUnreadable() const;
    void SetShowUnreadable(bool show);
    // Whether the menu bar is shown (true unless hidden with Ctrl+M).
    bool MenuBarShown() const;
    void SetMenuBarShown(bool shown);
    // The camera's focus areas over the picture (F), the line of shooting facts (I).
    bool FocusShown() const;
    void SetFocusShown(bool shown);
    bool FactsShown() const;
    void SetFactsShown(bool shown);
    // The histogram (H) and its corner (0 top left, 1 top right, 2 bottom right, 3 bottom left),
    // the clipped parts (J) and their limits: over at or above ClipOver (1-255), under at or
    // below ClipUnder (0-254), of 255.
    bool HistogramShown() const;
    void SetHistogramShown(bool shown);
    int HistogramCorner() const;
    void SetHistogramCorner(int corner);
    bool ClippingShown() const;
    void SetClippingShown(bool shown);
    int ClipOver() const;
    int ClipUnder() const;
    // How long each picture of a slideshow is shown (4 seconds unless set).
    double SlideshowSeconds() const;
    // Whether thumbnails made here are written to the desktop's shared cache (true unless set).
    bool WriteSharedCache() const;
    // The folders pictures were last copied or moved to, the latest first (at most five).
    QStringList RecentFolders() const;
    void AddRecentFolder(const QString& folder);
    // The keywords the person keeps for completion: every keyword written, the latest first (at
    // most kKeptKeywordCount).
    QStringList KeptKeywords() const;
    void KeepKeywords(const QStringList& keywords);
    static constexpr int kKeptKeywordCount = 5000;
    // Whether pictures are converted from their colour profiles to the display's (true unless
    // set); off, their values are shown as they are stored.
    bool ColourManaged() const;

    // Writes the changed values now.
    void Flush();
    // The file the values are kept in.
    QString FileName() const { return FStore.fileName(); }

  private:
    void Set(const char* key, const QVariant& value);

    QSettings FStore;
    QTimer FWrite;
};

}  // namespace tarvelo
