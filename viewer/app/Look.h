// The program's look: the style sheet of resources/, the font, the drag cursor.
#pragma once

class QApplication;

namespace tarvelo {

void ApplyLook(QApplication& app);

}  // namespace tarvelo
