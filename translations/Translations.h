// The catalogues built into the programs, and choosing the user's at start.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarvelo {

// The .qm bytes for `language`: none for the source texts' readers (Japanese, the C locale),
// English for every other language.
std::span<const uint8_t> CatalogueBytesFor(std::string_view language);

// Installs the catalogue of the language the environment asks for (MessagesLanguage) and returns
// that language. The programs' first step, before any text is asked for.
std::string InstallUserLanguage();

}  // namespace tarvelo
