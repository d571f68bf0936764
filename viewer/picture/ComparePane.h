// Two to four pictures side by side (four as two rows of two), for choosing between similar
// frames: each fitted to its part of the pane, zoom and pan moving all together (with Shift held,
// a drag moves the one under the pointer alone, to line them up); Z goes between the fit and
// 100 % around the pointer in all (around the chosen focus area when the areas are drawn).
// The pictures are decoded on a worker; the window never waits. The EXIF rows follow the picture
// under the pointer (Hovered).
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "loader/PictureLoader.h"

namespace tarvelo {

class TComparePane : public QWidget {
    Q_OBJECT

  public:
    explicit TComparePane(QWidget* parent = nullptr);
    ~TComparePane() override;

    static constexpr int kMostSides = 4;
    // How many pictures are compared (2 to 4; 2 unless set): the sides from the left.
    void SetCount(int count);
    int Count() const { return FCount; }
    // The picture of a side (0 the left); each decoded on a worker and shown once ready. An empty
    // path shows nothing on that side.
    void SetPicture(int side, const QString& path);
    QString Path(int side) const { return FSides[static_cast<size_t>(side)].path; }
    // The zoom both share: 0 fitted, else a percent of the pictures' own size (100: a picture
    // pixel a device pixel).
    int Zoom() const { return FZoom; }
    // Fitted, or 100 % around `at` (in this widget's coordinates) in both.
    void ToggleActualSizeAt(QPoint at);
    // Zooms both by `notches` wheel notches about `at`.
    void ZoomAt(QPoint at, int notches);
    // Moves the pictures by `delta` widget pixels: both, or with `alone` the one on `side`.
    void Pan(QPoint delta, bool alone, int side);
    // The side under a point; the rectangle of a side; where a side's picture is drawn (widget
    // coordinates; empty until it is decoded).
    int SideAt(QPoint at) const;
    QRect SideRect(int side) const;
    QRect PictureRect(int side) const;
    // Whether both pictures asked for are decoded and shown.
    bool Ready() const;
    // The camera's focus areas drawn over each picture, or not; a side's as drawn (upright, none
    // when they are not shown), and the middle of its chosen area in widget coordinates.
    void SetFocusShown(bool on);
    TFocusAreas FocusShownOn(int side) const;
    std::optional<QPoint> FocusPoint(int side) const;
    // The histograms (in each side's lower corner) and the clipped parts over each picture, with
    // their limits.
    void SetExposureShown(bool histogram, bool clipping, int over, int under);
    // A side's mask as drawn (empty when J is off or the picture not there yet).
    QImage MaskOn(int side) const;

  signals:
    // The pointer is over the picture of `path` (its rows are to be shown).
    void Hovered(const QString& path, const TExifSummary& summary);

  protected:
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct TSide {
        QString path;
        QImage image;  // upright, in the display's colours; the fitted copy for a zoom of 0
        QSize full;    // the picture's size in its own pixels
        TExifSummary summary;
        TFocusAreas focus;  // upright
        TExposure exposure;
        QImage mask;     // made when first drawn with J on
        QPointF offset;  // the picture's centre from its side's centre, in widget pixels
        quint64 asked = 0;
    };
    // Widget pixels per picture pixel on `side` at the zoom on show.
    double Scale(int side) const;
    std::array<TSide, kMostSides> FSides;
    int FCount = 2;
    int FZoom = 0;
    bool FFocusShown = false;
    bool FHistogramShown = false;
    bool FClippingShown = false;
    int FClipOver = 255, FClipUnder = 0;
    quint64 FAsks = 0;
    bool FPanning = false;
    bool FPanAlone = false;
    int FPanSide = 0;
    QPoint FPanFrom;
    // The picture whose rows were last told, and where the pointer is while it is over the pane:
    // the rows follow the picture under it at every move and when a picture arrives under it.
    void TellHovered();
    QString FHoveredPath;
    std::optional<QPoint> FPointer;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace tarvelo
