// The window's caption: the program's name, then the shown picture's name, its place in the list
// and its marks as the list knows them, and the list's filter when one is on ("Tarvelo — a.jpg
// (3/40) ★★★ [Red] ［★★★ 以上］").
#pragma once

#include <QString>

namespace tarvelo {

class TThumbnailList;

QString CaptionOf(const QString& shown, const TThumbnailList& list, const QString& filter = {});

}  // namespace tarvelo
