// An observer of the main window for the end-to-end tests and the benchmarks. Every 200 ms it
// writes what the window shows to a JSON file: the thumbnails with their places, the picture
// shown, the EXIF rows and the map button, the scan's phase, the longest time the event loop went
// without a turn, and when the last thumbnail was placed. main.cpp makes one only when
// TARVELO_STATE_FILE names such a file; the window knows nothing of it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "viewer/app/ProbedWindow.h"

namespace tarvelo {

class TWindowProbe : public QObject {
    Q_OBJECT

  public:
    // A child of `parent` (the window), observing `window`.
    TWindowProbe(QObject* parent, TProbedWindow& window, QString stateFile);

    // Writes the state file now (written whole under another name, then renamed over it).
    void WriteStateFile();

  private:
    TProbedWindow& FWindow;
    QString FStateFile;
    QElapsedTimer FClock;
    qint64 FLastTurn = -1;
    qint64 FMaxGap = 0;
    qint64 FFirstThumbnailAt = -1;  // the listing in its order: the first thumbnail placed
    qint64 FLastThumbnailAt = -1;
};

}  // namespace tarvelo
