/*
 * Looks cursors up by number and keeps at most one of them as Qt's override cursor for the whole
 * program.
 */
#include "Screen.h"

#include <QGuiApplication>

namespace tarvelo {

QCursor TScreen::Cursor(int number) const {
    if (number == crHourGlass && !HasCursor(number)) return QCursor(Qt::WaitCursor);
    const auto it = FCursors.find(number);
    return it == FCursors.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

void TScreen::SetActiveCursor(int number) {
    if (number == FActive) return;
    // Qt stacks override cursors, so the previous one is popped before another is pushed.
    if (FActive != crDefault && QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    FActive = number;
    if (FActive != crDefault) QGuiApplication::setOverrideCursor(Cursor(FActive));
}

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

}  // namespace tarvelo
