// TImage: a control that shows a picture, fitted (Proportional), filled (Stretch) or at its own
// size, optionally centred, and plays GIF animation. It paints what the loader decoded (a JPEG
// held reduced has the parts a zoom shows decoded from its file when drawn) and reads nothing else. The
// mouse-event steps are virtual so that a derived control can add to them.
#pragma once

#include <QImage>
#include <QMovie>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <memory>

#include "codec/DecodedPicture.h"
#include "codec/FileNames.h"

namespace tarvelo {

class TImage : public QWidget {
    Q_OBJECT

  public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // Shows a decoded picture; an animation plays, scaled to fit `box` when given (its frames
    // are then held at that size) and in the colours the picture was decoded to.
    void SetDecoded(const TDecodedPicture& picture, QSize box = {});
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

    // The most a part decoded for a zoom beyond the held copy of a JPEG may take.
    static constexpr qint64 kRegionBytes = qint64{96} << 20;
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
    std::unique_ptr<TNamedFile> FMovieFile;  // what the movie reads, opened by its name's bytes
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
