// A thumbnail of a 12-megapixel JPEG: the viewer's reduced-scale loading, the engine's
// BuildScaledThumbnail, libjpeg-turbo's own decode at 1/8 (the limit), and a full decode followed
// by a smooth scale.
//   bench-thumbnail --file JPEG [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <fstream>
#include <iterator>
#include <string>

#include "exif/ExifInfo.h"
#include "viewer/logic/ViewerLogic.h"

namespace {

// Set by main before the benchmarks run; each of them reads this same file.
std::string gFile;

// Takes the size from the reader first, works out the thumbnail's size from it and decodes
// straight to that size.
void ViewerReducedScale(benchmark::State& state) {
    for (auto _ : state) {
        QImageReader reader(QString::fromStdString(gFile));
        const QSize size = reader.size();
        const tarvelo::TSize held = tarvelo::ThumbnailBitmapSize(size.width(), size.height());
        // Has to come before read(): the JPEG reader can then decode at a reduced scale instead of
        // making all the pixels first.
        reader.setScaledSize(QSize(held.width, held.height));
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.bits());
    }
}

// The stream and the target picture are new in each pass, so opening the file is timed; the info
// object is kept.
void EngineBuildScaledThumbnail(benchmark::State& state) {
    tarvelo::TExifInfo info;
    for (auto _ : state) {
        tarvelo::TFileStream file(gFile, tarvelo::TFileStream::Mode::fmOpenRead);
        tarvelo::TJPEGImage thumb;
        info.GetThumbnail(thumb, &file);  // no embedded thumbnail: the reduced copy
        benchmark::DoNotOptimize(thumb.Data().data());
    }
}

void FullDecodeThenSmoothScale(benchmark::State& state) {
    for (auto _ : state) {
        QImage full(QString::fromStdString(gFile));
        const tarvelo::TSize held = tarvelo::ThumbnailBitmapSize(full.width(), full.height());
        // The target already comes from ThumbnailBitmapSize, as in ViewerReducedScale, so the
        // scale must hit it exactly and not adjust it again.
        QImage image = full.scaled(held.width, held.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(image.bits());
    }
}

// The file is read into memory and the decompressor made before the loop, so only header parsing,
// the buffer and decoding are timed. The other benchmarks open the file in each pass.
void TurboJpegEighth(benchmark::State& state) {
    std::ifstream in(gFile, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        int w = 0, h = 0, ss = 0, cs = 0;
        tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(data.data()), data.size(), &w, &h, &ss,
                            &cs);
        const tjscalingfactor eighth{1, 8};
        // TJSCALED rounds up, so a partial block still has its pixel: 4000 x 3000 gives 500 x 375,
        // at three bytes each 562,500 bytes.
        std::vector<unsigned char> pixels(static_cast<size_t>(TJSCALED(w, eighth)) * TJSCALED(h, eighth) * 3);
        // The pitch of 0 means rows without padding, which is what the size of the buffer assumes.
        tjDecompress2(tj, reinterpret_cast<const unsigned char*>(data.data()), data.size(), pixels.data(),
                      TJSCALED(w, eighth), 0, TJSCALED(h, eighth), TJPF_RGB, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(tj);
}

}  // namespace

BENCHMARK(ViewerReducedScale)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineBuildScaledThumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK(FullDecodeThenSmoothScale)->Unit(benchmark::kMillisecond);
BENCHMARK(TurboJpegEighth)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must precede the application object, which chooses its platform when built. The last
    // argument of 0 keeps a value the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--file" && i + 1 < argc) {
            // A repeated --file replaces the earlier one.
            gFile = argv[++i];
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (gFile.empty()) return 2;
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
