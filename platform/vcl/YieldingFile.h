// A file for decoders that should let something else run while they work.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <functional>

namespace tarvelo {

// A file that, before any of its reads, calls `yield` once `intervalMs` have passed since it was
// opened or since the last call. Decoders read their input a piece at a time as they go, so the
// calls are spread over the whole decode. `yield` must outlive the file.
class TYieldingFile : public QFile {
public:
    TYieldingFile(const QString& name, const std::function<void()>& yield, qint64 intervalMs)
        : QFile(name), FYield(yield), FInterval(intervalMs) {
        FClock.start();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (FYield && FClock.elapsed() >= FInterval) {
            FYield();
            FClock.restart();
        }
        return QFile::readData(data, maxSize);
    }

private:
    const std::function<void()>& FYield;
    const qint64 FInterval;
    QElapsedTimer FClock;
};

}  // namespace tarvelo
