// The desktop's trash as file managers keep it (freedesktop.org's rules): a file on the home
// volume goes to the home trash ($XDG_DATA_HOME/Trash, its files/ and info/ made first, mode 0700, the
// parents as needed), one on another volume to that volume's own trash. Where no trash can take
// the file it stays where it is: it is never moved anywhere a person would not look.
//
// The trash's note of where a file came from (NAME.trashinfo) is written whole under a temporary
// name, put on disk and given its name before the file moves, so a note is never empty or cut
// short; where it cannot be written (a full volume) the file stays. Each step is recorded in the
// operation's journal first, so a kill at any instant is put right at the next start.
#pragma once

#include <QString>

namespace tarvelo {

class TJournal;

// The home trash folder ($XDG_DATA_HOME/Trash, ~/.local/share/Trash without it).
QString HomeTrash();

// Moves the file to the trash; its place in the trash (its .trashinfo beside it under info/), or
// empty with the reason in `reason` when it was not moved.
QString MoveToTrash(const QString& path, QString& reason, TJournal& journal);

// The note beside a file in the trash.
QString TrashInfoOf(const QString& trashed);

// Brings a file back from the trash to `to` (never over a file there); its note goes once the
// operation is committed. False when it cannot be.
bool BringBackFromTrash(const QString& trashed, const QString& to, TJournal& journal);

}  // namespace tarvelo
