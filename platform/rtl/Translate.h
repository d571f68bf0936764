// The user's language, and the texts translated into it.
//
// The source texts are Japanese (UTF-8 in the sources); they are what a Japanese locale and the
// C/POSIX locale see. For any other language a catalogue made by Qt's lrelease (a .qm file) is
// installed once at start, and Tr() looks each text up in it by its context and source text,
// falling back to the source text. This reads the .qm bytes itself, so the engine, the summary
// and the command-line tool translate without Qt; the window's own texts go through QTranslator
// over the same bytes.
//
// lupdate finds the texts through aliases (scripts/update-translations.sh): Tr(...) as
// QCoreApplication::translate, TARVELO_TRANSLATE_NOOP(...) as QT_TRANSLATE_NOOP.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Text.h"

// Marks a source text in a table for lupdate; the table's user passes it through Tr() later.
#define TARVELO_TRANSLATE_NOOP(context, text) text

namespace tarvelo {

// The language the user asks messages in, as gettext chooses it: LC_ALL, else LC_MESSAGES, else
// LANG names the locale; "C" (also for POSIX, C.UTF-8 and no locale at all) ends the search;
// otherwise the first entry of LANGUAGE, when set, wins. Returns the language part alone ("ja",
// "en", "pt"), or "C". `env` reads a variable (getenv, or a test's table).
std::string MessagesLanguage(const char* (*env)(const char*));
std::string MessagesLanguage();

// True when `language` reads the source texts as they are: Japanese, and the C locale.
bool SpeaksSourceTexts(std::string_view language);

// Translations read from a .qm file: context and source text to translation.
class TCatalogue {
  public:
    // Reads the messages of a .qm file as lrelease writes it; nullptr when the bytes are not
    // one (a wrong magic number, a section or message that runs past the end).
    static std::unique_ptr<TCatalogue> FromQm(std::span<const uint8_t> bytes);

    // The translation, or nullptr when the catalogue has none.
    const String* Find(std::string_view context, std::string_view source) const;
    size_t Size() const { return FTexts.size(); }
    const std::string& Language() const { return FLanguage; }

  private:
    std::unordered_map<std::string, String> FTexts;  // key: context, '\x04', source text
    std::string FLanguage;
};

// Installs the catalogue for `language` (nullptr: the source texts). Called once at start,
// before any text is asked for: tables of texts keep what they were first given.
void InstallLanguage(std::string language, std::unique_ptr<const TCatalogue> catalogue);

// The installed language ("ja" until one is installed; "C" counts as Japanese).
std::string_view InstalledLanguage();

// The source text in the installed language.
String Tr(const char* context, const char* source);

// `pattern` with %1, %2, ... replaced by the arguments, as QString::arg does in one pass.
String Substitute(const String& pattern, std::initializer_list<String> arguments);

}  // namespace tarvelo
