// TImage: a control that shows a picture, fitted (Proportional), filled (Stretch) or at its own
// size, optionally centred, and plays GIF animation. The mouse-event steps are virtual so that a
// derived control can add to them.
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QMovie>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <memory>

#include "codec/ColourTransform.h"

namespace tarvelo {

// What a RAW file on show by its preview needs for a view: its preview decoded whole (it was
// decoded for a smaller fit), or the RAW developed at half size, or whole.
enum class TRawNeed { Preview, Half, Whole };

// A still picture decoded off the window's thread (TImage::Decode), shown by TImage::SetDecoded.
struct TDecodedPicture {
    QImage image;  // upright; a JPEG possibly reduced
    // A JPEG held reduced: the file, its orientation and sizes, for the parts a zoom shows beyond
    // the held copy (empty when the image is the whole picture).
    QString source;
    QImageIOHandler::Transformations transform = QImageIOHandler::TransformationNone;
    QSize storedSize;
    QSize fullSize;
    // The picture already reduced smoothly to the device pixels it is shown fitted in, when a fit
    // was asked and the picture is larger.
    QImage fitted;
    // The conversion from the picture's colours to the display's that `image` went through, for
    // the parts a zoom decodes from the file (null: none was needed), and the display it was for.
    TColourTransformPtr colour;
    int displayGeneration = 0;
    // A RAW file shown by its embedded preview, or developed at half size: the file, whose
    // developed pixels a view that needs more than `image` has asks for (RawPixelsWanted); empty
    // otherwise. `fullSize` is then the developed picture's; `rawPreview` the whole preview's
    // size, upright (empty once developed).
    QString rawSource;
    QSize rawPreview;
    bool IsNull() const { return image.isNull(); }
    qint64 Bytes() const { return image.sizeInBytes() + fitted.sizeInBytes(); }
};

class TImage : public QWidget {
    Q_OBJECT

  public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // Makes the formats of our own (HEIF and AVIF, camera RAW files) known to Qt's image readers
    // and sets their allocation limit; once is enough, more does nothing. Done by the first
    // control made and by Decode; anything that reads pictures before either calls it.
    static void RegisterFormats();

    // Loads a picture file (JPEG, GIF with its animation, PNG, BMP, ICO, WebP, TIFF, HEIF, AVIF),
    // shown upright according to its EXIF orientation and in its own colours (converted from its
    // colour profile to the display's); false (and the picture on show kept) when
    // it cannot be read. A JPEG is held reduced (at most kHeldPixels) and the parts a zoom shows
    // beyond that are decoded from the file when drawn, so pictures of any size show in bounded
    // memory. Other formats are read whole, up to Qt's allocation limit (kAllocationLimitMB).
    // With `fit` (the device pixels of the box it is shown fitted in), a JPEG is decoded at the
    // smallest reduction that still gives a picture pixel per device pixel of the fitted size.
    bool LoadFromFile(const QString& fileName, QSize fit = {});
    // Decodes a still picture as LoadFromFile would, on any thread; null when it cannot be read
    // or is animated (LoadFromFile plays those).
    static TDecodedPicture Decode(const QString& fileName, QSize fit = {});
    // A RAW file developed from its sensor data, at half size or whole (seconds for a large
    // one: on a worker), for `fit` as Decode; null when it cannot be.
    static TDecodedPicture DevelopRaw(const QString& fileName, bool whole, QSize fit = {});
    // Shows a decoded picture.
    void SetDecoded(const TDecodedPicture& picture);
    // Loads a picture reduced to fit within `box` (never enlarged), or with `exact` to exactly
    // that size when it is larger; libjpeg-turbo's scaled decoding makes large JPEGs cheap.
    // Animated GIFs play scaled to fit the box.
    bool LoadReduced(const QString& fileName, QSize box, bool exact = false);
    void SetPicture(const QImage& image);
    // The picture's pixels per logical pixel at 100 % (the screen's device pixel ratio, so that a
    // picture pixel is a device pixel); PictureSize is in logical pixels.
    void SetPictureRatio(qreal ratio);
    void Clear();

    bool Empty() const { return FImage.isNull() && !FMovie; }
    // The size of the picture as loaded (the upright one), in logical pixels at 100 %.
    QSize PictureSize() const;
    // The whole picture's size in its own pixels (upright), however much of it is held.
    QSize FullSize() const;
    bool Animated() const { return FMovie != nullptr; }
    // The picture as held now (the current frame of an animation; a large JPEG reduced).
    QImage CurrentImage() const;

    // The bounds of memory for a picture on show.
    static constexpr qint64 kHeldPixels = qint64{16} << 20;   // a JPEG's reduced copy
    static constexpr qint64 kRegionBytes = qint64{96} << 20;  // a part decoded for a zoom
    static constexpr int kAllocationLimitMB = 1024;           // other formats, read whole
    // What decoding a JPEG whole may take (its held copy, and a progressive file's coefficients).
    static constexpr qint64 kWholeDecodeBytes = kHeldPixels * 4 + kRegionBytes * 3;
    QMovie* Movie() const { return FMovie.get(); }

    bool Proportional() const { return FProportional; }
    void SetProportional(bool v);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v);
    bool Center() const { return FCenter; }
    void SetCenter(bool v);
    // Where the picture is drawn inside the control.
    QRect DestRect() const;

    // The keyboard modifiers held when the last click ended.
    Qt::KeyboardModifiers ClickModifiers() const { return FClickModifiers; }

  signals:
    void Clicked();
    // The picture on show is a RAW file's preview (or half-size development) and is drawn larger
    // than it has pixels for: its developed pixels are wanted, whole or at half size. Said once
    // per picture.
    void RawPixelsWanted(const QString& fileName, TRawNeed need);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

  private:
    // Draws the picture into `dest` where `exposed` needs it: from the held copy when it has
    // pixels enough (smoothly reduced once per size), else from a part decoded from the file (a
    // JPEG held reduced); above one picture pixel per device pixel without smoothing.
    void DrawPicture(QPainter& painter, const QRect& dest, const QRect& exposed);
    void Forget();
    // An animation's current frame in the display's colours (converted once per frame).
    QImage MovieFrame() const;

    QImage FImage;
    // A JPEG held reduced: the file, its orientation, its stored size, and what was decoded last
    // for a zoom beyond the held copy.
    QString FSource;
    QImageIOHandler::Transformations FTransform = QImageIOHandler::TransformationNone;
    QSize FStoredSize;
    QSize FFullSize;  // upright, picture pixels; empty when FImage is the whole picture
    qreal FRatio = 1;
    struct TRegion {
        QRect rect;  // upright picture pixels
        int denominator = 0;
        QImage image;
    };
    TRegion FRegion;
    // The held picture smoothly reduced to the size last drawn, made once per size.
    QImage FReduced;
    std::unique_ptr<QMovie> FMovie;
    TColourTransformPtr FColour;
    QString FRawSource;
    QSize FRawPreview;
    bool FRawAsked = false;
    mutable QImage FFrame;
    mutable int FFrameNumber = -1;
    bool FProportional = false;
    bool FStretch = false;
    bool FCenter = false;
    bool FPressed = false;
    Qt::KeyboardModifiers FClickModifiers;
};

}  // namespace tarvelo
