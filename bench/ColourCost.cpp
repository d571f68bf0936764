// bench-colour FILE RUNS: what colour management adds to showing a picture. FILE is a JPEG without
// a profile; a copy with an Adobe RGB (1998) profile in an APP2 segment is made beside it. Each is
// decoded as the picture pane decodes it for a 1000 x 700 pane (DecodePicture) RUNS times, and
// the conversion alone is timed on the held picture. Prints key=value lines, medians in ms:
//   plain, tagged (decode + conversion row by row), convert (the conversion alone), held (its size).
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "codec/ColourProfile.h"
#include "codec/ColourTransform.h"
#include "loader/PictureLoader.h"
#include "support/ColourFixtures.h"

using namespace tarvelo;

namespace {

double Median(int runs, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: bench-colour FILE RUNS\n", stderr);
        return 2;
    }
    const QString plain = QString::fromLocal8Bit(argv[1]);
    const int runs = std::max(1, std::atoi(argv[2]));
    // The tagged copy: SOI, the profile's APP2 segment, the rest of the file.
    const QByteArray icc = test::MakeProfile("adobe");
    QFile in(plain);
    if (!in.open(QIODevice::ReadOnly) || icc.size() > 65519) return 1;
    const QByteArray bytes = in.readAll();
    const int length = 2 + 14 + int(icc.size());
    const QByteArray segment = QByteArray("\xFF\xE2") + char(length >> 8) + char(length & 0xFF) +
                               QByteArray("ICC_PROFILE\0\x01\x01", 14) + icc;
    const QString tagged = plain + "-adobe.jpg";
    QFile out(tagged);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes.left(2) + segment + bytes.mid(2)) <= 0) return 1;
    out.close();
    if (ReadColourDescription(tagged).source != TColourDescription::TSource::Icc) return 1;

    const QSize pane(1000, 700);
    TDecodedPicture held;
    const double plainMs = Median(runs, [&] { held = DecodePicture(plain, pane); });
    const double taggedMs = Median(runs, [&] { DecodePicture(tagged, pane); });
    const TColourTransformPtr transform = TransformToDisplay(ReadColourDescription(tagged));
    if (!transform || held.IsNull()) return 1;
    const double convertMs = Median(runs, [&] {
        QImage copy = held.image;
        copy.detach();
        ApplyColour(copy, transform.get());
    });
    std::printf("plain=%.2f\ntagged=%.2f\nconvert=%.2f\nheld=%dx%d\n", plainMs, taggedMs, convertMs,
                held.image.width(), held.image.height());
    return 0;
}
