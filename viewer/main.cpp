// Tarvelo: the program's start. The drag cursor is installed, the application and its look are set
// up, the main window is made and the event loop runs until it is closed.
#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "display/DisplayProfile.h"
#include "dragdrop/DragPanelImage.h"
#include "loader/PictureLoader.h"
#include "ole/QtDragDropService.h"
#include "viewer/Unit1.h"
#include "viewer/app/Language.h"
#include "viewer/app/Look.h"
#include "viewer/app/WindowProbe.h"
#include "viewer/thumbnails/ThumbnailMaker.h"

using namespace tarvelo;

namespace {

// The command lines that need no window: the version, and the desktop's thumbnailer.
std::optional<int> RunWithoutWindow(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--version") {
        std::printf("tarvelo %s\n", TARVELO_VERSION);
        return 0;
    }
    if (first == "--help") {
        std::fputs(
            "usage: tarvelo [FILE|FOLDER]\n"
            "       tarvelo --thumbnailer SIZE INPUT OUTPUT\n"
            "       tarvelo --version\n",
            stdout);
        return 0;
    }
    if (first != "--thumbnailer") return std::nullopt;
    QCoreApplication app(argc, argv);
    RegisterPictureFormats();
    QStringList args;
    for (int i = 2; i < argc; ++i) args << PathFromNative(argv[i]);
    return RunThumbnailer(args);
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> rc = RunWithoutWindow(argc, argv)) return *rc;
#ifdef __GLIBC__
    // The thumbnails' workers allocate and free a decoding buffer per picture. With the allocator's
    // defaults each free hands the pages back to the kernel (and the next picture faults them in
    // again), which costs a fifth of a large folder's listing on a two-core machine; buffers under
    // 16 MiB are kept for reuse, and up to 32 MiB of free memory before it is given back. The
    // listing gives back what is free when it ends.
    ::mallopt(M_MMAP_THRESHOLD, 16 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
    QApplication app(argc, argv);
    // Every text from here on in the user's language.
    InstallWindowLanguage(app);
    // The drag cursor, the unit's initialisation: it needs the toolkit's application to exist.
    InstallDragCursor();
    QApplication::setApplicationName("Tarvelo");
    QApplication::setDesktopFileName("tarvelo");
    QtDragDropService dragDrop;
    SetDragDropService(&dragDrop);
    ApplyLook(app);
    int rc = 0;
    {
        // The path given, by its bytes: Qt's arguments() would turn a name that is no UTF-8 into
        // one that opens nothing.
        const QString given = argc > 1 ? PathFromNative(argv[1]) : QString();
        TForm1 Form1(nullptr, given);
        // Hooks of the end-to-end tests and the benchmarks.
        if (const QString stateFile = qEnvironmentVariable("TARVELO_STATE_FILE"); !stateFile.isEmpty())
            new TWindowProbe(&Form1, Form1, stateFile);  // owned by the window
        Form1.SetFullDecodeThumbnails(qEnvironmentVariableIsSet("TARVELO_FULL_DECODE"));
        // "Open with": a picture or a folder given on the command line (or by the desktop entry).
        if (argc > 1 && !Form1.OpenPath(given))
            std::fprintf(stderr, "tarvelo: %s: no such file or folder that can be read\n", argv[1]);
        Form1.show();
        rc = app.exec();
    }
    SetDragDropService(nullptr);
    DestroyDragCursor();
    return rc;
}
