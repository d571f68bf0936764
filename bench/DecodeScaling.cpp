// bench-decode-scaling FILE COUNT: what bounds listing a folder on this machine. Decodes FILE at
// the reduced scale the thumbnails use COUNT times on one thread, then on one thread a core, and
// prints the time a picture takes in each: "threads N ms-per-picture X".
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: bench-decode-scaling FILE COUNT\n", stderr);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    for (const int threads : {1, QThread::idealThreadCount()}) {
        std::atomic<int> next{0};
        QElapsedTimer clock;
        clock.start();
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                while (next++ < count) {
                    QImageReader reader(file);
                    reader.setScaledSize(reader.size().scaled(128, 128, Qt::KeepAspectRatio));
                    if (reader.read().isNull()) std::fputs("decode failed\n", stderr);
                }
            });
        for (std::thread& w : workers) w.join();
        std::printf("threads %d ms-per-picture %.2f\n", threads, double(clock.elapsed()) / count);
    }
    return 0;
}
