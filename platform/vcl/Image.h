// TImage: a control that shows a picture, fitted (Proportional), filled (Stretch) or at its own
// size, optionally centred, and plays GIF animation. The mouse-event steps are virtual so that a
// derived control can add to them.
#pragma once

#include <functional>

#include <QImage>
#include <QMovie>
#include <QWidget>
#include <memory>

namespace tarvelo {

class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // Loads a picture file (JPEG, GIF with its animation, PNG, BMP, ICO), shown upright according
    // to its EXIF orientation; false (and the picture on show kept) when it cannot be read.
    bool LoadFromFile(const QString& fileName);
    // Loads a picture reduced to fit within `box` (never enlarged), or with `exact` to exactly
    // that size when it is larger; libjpeg-turbo's scaled decoding makes large JPEGs cheap.
    // Animated GIFs play scaled to fit the box. With `whileReading`, that is called every 10 ms or
    // so while the file is read and decoded (a large picture takes tens of milliseconds), so a
    // caller can let the window process its events meanwhile.
    bool LoadReduced(const QString& fileName, QSize box, bool exact = false,
                     const std::function<void()>& whileReading = {});
    void SetPicture(const QImage& image);
    void Clear();

    bool Empty() const { return FImage.isNull() && !FMovie; }
    // The size of the picture as loaded (the upright one).
    QSize PictureSize() const;
    bool Animated() const { return FMovie != nullptr; }
    // The picture as shown now (the current frame of an animation).
    QImage CurrentImage() const;
    QMovie* Movie() const { return FMovie.get(); }

    bool Proportional() const { return FProportional; }
    void SetProportional(bool v);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v);
    bool Center() const { return FCenter; }
    void SetCenter(bool v);
    // Where the picture is drawn inside the control.
    QRect DestRect() const;

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

private:
    QImage FImage;
    std::unique_ptr<QMovie> FMovie;
    bool FProportional = false;
    bool FStretch = false;
    bool FCenter = false;
    bool FPressed = false;
};

}  // namespace tarvelo
