// Tarvelo: the program's start. The drag cursor is installed, the application and its look are set
// up, the main window is made and the event loop runs until it is closed.
#include <QApplication>

#include "Unit1.h"
#include "WindowProbe.h"
#include "dragdrop/DragPanelImage.h"
#include "ole/QtDragDropService.h"

using namespace tarvelo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The drag cursor, the unit's initialisation: it needs the toolkit's application to exist.
    InstallDragCursor();
    QApplication::setApplicationName("Tarvelo");
    QApplication::setDesktopFileName("tarvelo");
    QtDragDropService dragDrop;
    SetDragDropService(&dragDrop);
    ApplyLook(app);
    int rc = 0;
    {
        TForm1 Form1;
        // Hooks of the end-to-end tests and the benchmarks.
        if (const QString stateFile = qEnvironmentVariable("TARVELO_STATE_FILE"); !stateFile.isEmpty())
            new TWindowProbe(Form1, stateFile);  // owned by the window
        Form1.SetFullDecodeThumbnails(qEnvironmentVariableIsSet("TARVELO_FULL_DECODE"));
        Form1.show();
        rc = app.exec();
    }
    SetDragDropService(nullptr);
    DestroyDragCursor();
    return rc;
}
