// bench-show-picture FILE fit|centre WIDTH HEIGHT: what the picture pane does to show a picture,
// as one process for /usr/bin/time: load it (a JPEG held reduced), then draw it fitted into
// WIDTH x HEIGHT, or at 100 % the WIDTH x HEIGHT about its centre. Exit status 1 when it could
// not be shown. Prints the drawn size and the colour at its middle, so that nothing is left out.
#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstring>

#include "loader/PictureLoader.h"
#include "vcl/Image.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 5 || (std::strcmp(argv[2], "fit") != 0 && std::strcmp(argv[2], "centre") != 0)) {
        std::fputs("usage: bench-show-picture FILE fit|centre WIDTH HEIGHT\n", stderr);
        return 2;
    }
    const QSize pane(std::atoi(argv[3]), std::atoi(argv[4]));
    tarvelo::TImage image;
    image.SetProportional(true);
    image.SetStretch(true);
    const tarvelo::TDecodedPicture picture = tarvelo::DecodePicture(QString::fromLocal8Bit(argv[1]));
    if (picture.IsNull()) return 1;
    image.SetDecoded(picture);
    QImage shown;
    if (std::strcmp(argv[2], "fit") == 0) {
        image.resize(image.PictureSize().scaled(pane, Qt::KeepAspectRatio));
        shown = image.grab().toImage();
    } else {
        image.resize(image.PictureSize());
        const QPoint centre = image.rect().center();
        shown = image.grab(QRect(centre - QPoint(pane.width() / 2, pane.height() / 2), pane)).toImage();
    }
    if (shown.isNull()) return 1;
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    std::printf("%dx%d %d,%d,%d\n", shown.width(), shown.height(), middle.red(), middle.green(),
                middle.blue());
    return 0;
}
