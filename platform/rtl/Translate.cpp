/*
 * Picks a language from the environment, parses .qm catalogues and translates texts through the
 * installed one. MessagesLanguage and FromQm only return results; InstallLanguage publishes a
 * language together with its catalogue through one atomic pointer. Tr and InstalledLanguage read
 * that pointer without a lock, so installing must come before the first Tr whose result is kept.
 * Tr falls back to the source text when there is no catalogue or no match.
 */
#include "Translate.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace tarvelo {

namespace {

// The language part of a locale name ("en_US.UTF-8@euro" -> "en"); "C" for C and POSIX.
std::string LanguageOf(std::string_view locale) {
    // With no separator find_first_of gives npos and substr keeps the whole name; "C.UTF-8" is cut
    // to "C".
    const std::string language(locale.substr(0, locale.find_first_of("_.@")));
    if (language.empty() || language == "C" || language == "POSIX") return "C";
    return language;
}

const char* Environment(const char* name) {
    return std::getenv(name);
}

uint32_t ReadBigEndian32(const uint8_t* p) {
    // Each byte is widened before the shift, so a top byte of 0x80 or more never reaches a sign
    // bit. Bytes 00 00 01 02 give 258.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// A .qm file's parts (Qt's own numbering).
constexpr uint8_t kMagic[16] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                                0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};
constexpr uint8_t kSectionMessages = 0x69;
constexpr uint8_t kSectionLanguage = 0xA7;
constexpr uint8_t kTagEnd = 1;
constexpr uint8_t kTagTranslation = 3;
constexpr uint8_t kTagObsolete1 = 5;  // four bytes of nothing
constexpr uint8_t kTagSourceText = 6;
constexpr uint8_t kTagContext = 7;
constexpr uint8_t kTagComment = 8;
constexpr uint32_t kNullText = 0xFFFFFFFF;

struct TInstalled {
    std::string language = "ja";
    std::unique_ptr<const TCatalogue> catalogue;
};

std::mutex gInstalling;
std::atomic<const TInstalled*> gInstalled{nullptr};

// Until something is installed this yields kSource, "ja" without a catalogue, so callers need no
// null check.
const TInstalled& Installed() {
    static const TInstalled kSource;
    const TInstalled* installed = gInstalled.load(std::memory_order_acquire);
    return installed ? *installed : kSource;
}

}  // namespace

std::string MessagesLanguage(const char* (*env)(const char*)) {
    // An unset variable reads as an empty one, so an empty LC_ALL does not hide LANG.
    auto value = [env](const char* name) -> std::string_view {
        const char* v = env(name);
        return v ? std::string_view(v) : std::string_view();
    };
    std::string_view locale = value("LC_ALL");
    if (locale.empty()) locale = value("LC_MESSAGES");
    if (locale.empty()) locale = value("LANG");
    // Tested before LANGUAGE is read: with LANG=C, LANGUAGE=en still gives "C".
    if (LanguageOf(locale) == "C") return "C";
    std::string_view list = value("LANGUAGE");
    while (!list.empty()) {
        const size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        // Empty entries are skipped: ":pt_BR:en" gives "pt".
        if (!entry.empty()) return LanguageOf(entry);
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return LanguageOf(locale);
}

std::string MessagesLanguage() {
    return MessagesLanguage(&Environment);
}

bool SpeaksSourceTexts(std::string_view language) {
    return language == "ja" || language == "C";
}

std::unique_ptr<TCatalogue> TCatalogue::FromQm(std::span<const uint8_t> bytes) {
    if (bytes.size() < sizeof kMagic || !std::equal(kMagic, kMagic + sizeof kMagic, bytes.begin()))
        return nullptr;
    auto catalogue = std::make_unique<TCatalogue>();
    size_t at = sizeof kMagic;
    while (at < bytes.size()) {
        // A section starts with a tag byte and a four-byte length; a shorter remainder rejects the
        // whole file.
        if (bytes.size() - at < 5) return nullptr;
        const uint8_t section = bytes[at];
        const uint32_t length = ReadBigEndian32(&bytes[at + 1]);
        at += 5;
        // Compared with what is left instead of adding to the position, so a huge length cannot
        // wrap around.
        if (length > bytes.size() - at) return nullptr;
        const std::span<const uint8_t> body = bytes.subspan(at, length);
        at += length;
        if (section == kSectionLanguage) catalogue->FLanguage.assign(body.begin(), body.end());
        if (section != kSectionMessages) continue;

        // Each message is a run of tagged fields closed by kTagEnd.
        size_t m = 0;
        String translation;
        bool translated = false;
        std::string source, context;
        while (m < body.size()) {
            const uint8_t tag = body[m++];
            if (tag == kTagEnd) {
                // A message without a translation is not stored, which makes Find return nullptr
                // and Tr use the source text. For a repeated key emplace keeps the first entry;
                // comments are not part of the key.
                if (translated && !translation.empty())
                    catalogue->FTexts.emplace(context + '\x04' + source, std::move(translation));
                translation.clear();
                translated = false;
                source.clear();
                context.clear();
                continue;
            }
            if (body.size() - m < 4) return nullptr;
            const uint32_t size = ReadBigEndian32(&body[m]);
            m += 4;
            // Its four bytes were just consumed as the size, so nothing is left to skip.
            if (tag == kTagObsolete1) continue;
            // This marker is not a length and no bytes follow it. It has to be caught before the
            // bounds check, which would reject the file.
            if (tag == kTagTranslation && size == kNullText) continue;
            if (size > body.size() - m) return nullptr;
            const uint8_t* field = &body[m];
            m += size;
            switch (tag) {
                case kTagTranslation:
                    // UTF-16, big-endian; a plural form's further translations are not used here.
                    if (size % 2 != 0) return nullptr;
                    // Leaves only the switch; the position is already past the field, so the first
                    // translation stays.
                    if (translated) break;
                    translated = true;
                    for (uint32_t i = 0; i < size; i += 2)
                        translation.push_back(static_cast<char16_t>((field[i] << 8) | field[i + 1]));
                    break;
                case kTagSourceText:
                    source.assign(reinterpret_cast<const char*>(field), size);
                    break;
                case kTagContext:
                    context.assign(reinterpret_cast<const char*>(field), size);
                    break;
                case kTagComment:
                    break;
                default:
                    return nullptr;
            }
        }
    }
    return catalogue;
}

const String* TCatalogue::Find(std::string_view context, std::string_view source) const {
    std::string key;
    key.reserve(context.size() + 1 + source.size());
    // Must build the key exactly as FromQm does. The separator keeps "ab" + "c" apart from "a" +
    // "bc".
    key.append(context).push_back('\x04');
    key.append(source);
    const auto found = FTexts.find(key);
    return found == FTexts.end() ? nullptr : &found->second;
}

void InstallLanguage(std::string language, std::unique_ptr<const TCatalogue> catalogue) {
    // An installation is kept for the life of the process: texts handed out refer to it.
    static std::vector<std::unique_ptr<TInstalled>> kept;
    std::lock_guard lock(gInstalling);
    // Holding pointers keeps each installation at its address when the vector grows.
    kept.push_back(std::make_unique<TInstalled>(TInstalled{std::move(language), std::move(catalogue)}));
    // The release store pairs with the acquire load in Installed, so a reader that sees the
    // pointer also sees the filled object.
    gInstalled.store(kept.back().get(), std::memory_order_release);
}

std::string_view InstalledLanguage() {
    return Installed().language;
}

String Tr(const char* context, const char* source) {
    const TInstalled& installed = Installed();
    if (installed.catalogue)
        if (const String* translation = installed.catalogue->Find(context, source)) return *translation;
    return FromUtf8(source);
}

// Walks the pattern once and never rescans inserted text: "%1/%2" with "%2" and "b" gives "%2/b".
// Only one digit is read, so "%10" is the first argument followed by "0".
String Substitute(const String& pattern, std::initializer_list<String> arguments) {
    String text;
    text.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' &&
            pattern[i + 1] <= u'9') {
            const size_t n = static_cast<size_t>(pattern[i + 1] - u'1');
            // A number beyond the arguments stays as written: "%3" with two arguments is copied
            // through.
            if (n < arguments.size()) {
                text += *(arguments.begin() + n);
                ++i;
                continue;
            }
        }
        text.push_back(pattern[i]);
    }
    return text;
}

}  // namespace tarvelo
