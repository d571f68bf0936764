/*
 * Maps the environment's language to built-in catalogue bytes and installs the catalogue made from
 * them.
 */
#include "Translations.h"

#include "rtl/Translate.h"

namespace tarvelo {

extern const uint8_t kEnglishCatalogue[];
// The array is declared without a bound, so sizeof cannot give its length here.
extern const size_t kEnglishCatalogueSize;

std::span<const uint8_t> CatalogueBytesFor(std::string_view language) {
    if (SpeaksSourceTexts(language)) return {};
    return {kEnglishCatalogue, kEnglishCatalogueSize};
}

std::string InstallUserLanguage() {
    std::string language = MessagesLanguage();
    const std::span<const uint8_t> bytes = CatalogueBytesFor(language);
    // Source-text languages install a null catalogue, so FromQm never receives an empty span.
    InstallLanguage(language, bytes.empty() ? nullptr : TCatalogue::FromQm(bytes));
    return language;
}

}  // namespace tarvelo
