// The window's language: the user's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), Japanese for the C
// locale.
#pragma once

#include <string>

class QCoreApplication;

namespace tarvelo {

// Installs the catalogue of the user's language for the engine's texts and for the window's own
// (a QTranslator over the same built-in .qm bytes), and Qt's own translation of its dialogs'
// buttons where the system has one. Returns the language ("C" for the C locale).
std::string InstallWindowLanguage(QCoreApplication& app);

}  // namespace tarvelo
