// A window for end-to-end drag-and-drop tests: on the left a TDDImage showing FILE (dragged out
// as that file), on the right a TDragAcceptPanel. Prints what happens, one line per event:
// "before-drop NAME", "drag-enter", "drop N NAME|NAME|...".
//   dnd-harness TITLE FILE [QUIT-FILE]   (ends cleanly once QUIT-FILE exists)
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <cstdio>

#include "dragdrop/DragPanelImage.h"
#include "loader/PictureLoader.h"
#include "ole/QtDragDropService.h"

using namespace tarvelo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    QtDragDropService service;
    SetDragDropService(&service);
    InstallDragCursor();

    QWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    auto* layout = new QHBoxLayout(&window);
    auto* image = new TDDImage(&window);
    image->setMinimumSize(150, 150);
    image->SetProportional(true);
    const TDecodedPicture picture = DecodePicture(QString::fromUtf8(argv[2]));
    if (picture.IsNull())
        std::printf("cannot load %s\n", argv[2]);
    else
        image->SetDecoded(picture);
    image->SetFileName(QString::fromUtf8(argv[2]).toStdU16String());
    image->SetOnBeforeDrop([](TDDImage&, String name) {
        std::printf("before-drop %s\n", ToUtf8(name).c_str());
        std::fflush(stdout);
    });
    layout->addWidget(image);
    auto* panel = new TDragAcceptPanel(&window);
    panel->setMinimumSize(150, 150);
    panel->setWidget(new QLabel("drop here"));
    panel->SetOnDragEnter([](TDragAcceptPanel&) {
        std::printf("drag-enter\n");
        std::fflush(stdout);
    });
    panel->SetOnDropFiles([](TDragAcceptPanel& p) {
        std::string names;
        for (const String& n : p.FileNames()) names += (names.empty() ? "" : "|") + ToUtf8(n);
        std::printf("drop %zu %s\n", p.FileNames().size(), names.c_str());
        std::fflush(stdout);
    });
    layout->addWidget(panel);
    window.resize(400, 200);
    window.show();
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer quitWatch;
    if (argc > 3) {
        const QString quitFile = QString::fromUtf8(argv[3]);
        QObject::connect(&quitWatch, &QTimer::timeout, [&] {
            if (QFileInfo::exists(quitFile)) app.quit();
        });
        quitWatch.start(100);
    }
    const int rc = app.exec();
    delete panel;
    DestroyDragCursor();
    SetDragDropService(nullptr);
    return rc;
}
