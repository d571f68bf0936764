// The desktop's trash as file managers keep it (freedesktop.org's rules): a file on the home
// volume goes to the home trash ($XDG_DATA_HOME/Trash, its files/ and info/ made first, mode 0700, the
// parents as needed), one on another volume to that volume's own trash. Where no trash can take
// the file it stays where it is: it is never moved anywhere a person would not look.
#pragma once

#include <QString>

namespace tarvelo {

// The home trash folder ($XDG_DATA_HOME/Trash, ~/.local/share/Trash without it).
QString HomeTrash();

// Moves the file to the trash; its place in the trash (its .trashinfo beside it under info/), or
// empty with the reason in `reason` when it was not moved.
QString MoveToTrash(const QString& path, QString& reason);

}  // namespace tarvelo
