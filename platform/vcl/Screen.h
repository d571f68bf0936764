// The screen cursor table: cursors by number, as programs install their own (negative numbers
// are the platform's and the program's named cursors).
#pragma once

#include <QCursor>
#include <map>

namespace tarvelo {

constexpr int crDefault = 0;
constexpr int crHourGlass = -11;

class TScreen {
  public:
    // The cursor of a number; the arrow for a number not in the table.
    QCursor Cursor(int number) const;
    bool HasCursor(int number) const { return FCursors.count(number) != 0; }
    void SetCursor(int number, const QCursor& cursor) { FCursors[number] = cursor; }
    void RemoveCursor(int number) { FCursors.erase(number); }

    // The cursor shown over the whole program (crDefault: none of its own).
    void SetActiveCursor(int number);

  private:
    std::map<int, QCursor> FCursors;
    int FActive = crDefault;
};

TScreen& Screen();

}  // namespace tarvelo
