#include "viewer/app/Look.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

// The resources live in a static library: they are registered by hand.
static void InitResources() {
    Q_INIT_RESOURCE(tarvelo);
}

namespace tarvelo {

namespace {
// The window's font: a character height of 11 pixels.
constexpr int kFontPixels = 11;
}  // namespace

void ApplyLook(QApplication& app) {
    InitResources();
    QFile sheet(":/tarvelo/style.qss");
    if (sheet.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // Tahoma where installed, else a Japanese-capable sans of the same pixel height.
    QFont font;
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"Tahoma", "Noto Sans CJK JP", "Noto Sans JP", "IPAPGothic", "VL PGothic"})
        if (families.contains(family)) {
            font.setFamily(family);
            break;
        }
    font.setPixelSize(kFontPixels);
    app.setFont(font);
}

}  // namespace tarvelo
