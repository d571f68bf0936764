#include "Text.h"

#include <errno.h>
#include <iconv.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tarvelo {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Shared by all threads, hence atomic. It never holds CP_ACP, because SetAnsiCodePage replaces
// that value, so a single lookup in Resolve is enough.
std::atomic<int> gAnsiCodePage{CP_SHIFT_JIS};

int Resolve(int codePage) {
    return codePage == CP_ACP ? gAnsiCodePage.load() : codePage;
}

std::string IconvName(int codePage) {
    switch (codePage) {
        case CP_SHIFT_JIS:
            // CP932 is Microsoft's variant of Shift_JIS, with extra characters that the plain name
            // may not cover.
            return "CP932";
        case CP_ISO2022JP:
            return "ISO-2022-JP";
        case CP_UTF8:
            return "UTF-8";
        case 20127:
            return "ASCII";
        case 28591:
            return "ISO-8859-1";
        default:
            return "CP" + std::to_string(codePage);
    }
}

// One converter per (direction, code page) and thread: opening a converter costs far more than
// using it, and an iconv_t must not be shared between threads.
struct Converter {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

// Returns a converter in its initial state, or -1 when iconv does not know the code page. The
// cache keeps ownership, so callers must not close it; the thread's end does.
iconv_t GetConverter(int codePage, bool toUnicode) {
    thread_local std::unordered_map<int, std::unique_ptr<Converter>> cache;
    // Puts both directions in one map: 932 is the key to Unicode and -933 the key from it. The
    // extra -1 keeps code page 0 from getting the same key twice.
    const int key = toUnicode ? codePage : -codePage - 1;
    auto& slot = cache[key];
    if (!slot) {
        // The slot is filled even if iconv_open then fails, so an unknown code page is tried once
        // per thread and direction, not on every call.
        slot = std::make_unique<Converter>();
        const std::string name = IconvName(codePage);
        slot->cd = toUnicode ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-16LE");
    }
    // An earlier conversion may have stopped in the middle of a sequence or in a shifted state;
    // this resets it.
    if (slot->cd != reinterpret_cast<iconv_t>(-1)) iconv(slot->cd, nullptr, nullptr, nullptr, nullptr);
    return slot->cd;
}

bool IsAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

// True only when the whole input is well-formed and holds at least one sequence of two bytes or
// more. Empty and pure ASCII input give false, as they say nothing about the encoding.
bool IsMultiByteUtf8(std::string_view bytes) {
    bool multiByte = false;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must lie in (RFC 3629).
        size_t length;
        // The narrowed second-byte ranges shut out overlong forms, surrogates and values above
        // U+10FFFF: E0 80, ED A0 and F4 90 all fail here, while E3 83 86 passes.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
        else
            return false;
        // A sequence cut off by the end of the input makes the whole text invalid.
        if (i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char b = static_cast<unsigned char>(bytes[i + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return false;
        }
        multiByte = true;
        i += length;
    }
    return multiByte;
}

int AnsiCodePage() {
    return gAnsiCodePage.load();
}
void SetAnsiCodePage(int codePage) {
    gAnsiCodePage.store(codePage == CP_ACP ? CP_SHIFT_JIS : codePage);
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    AppendUtf8(out, text);
    return out;
}

void AppendUtf8(std::string& out, std::u16string_view text) {
    // Sized for the worst case (3 bytes per UTF-16 unit), written through a pointer, then cut.
    const size_t start = out.size();
    // Resized before the pointer is taken, since growing may move the storage. Text already in
    // `out` stays in front.
    out.resize(start + text.size() * 3);
    char* p = out.data() + start;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form, so U+FFFD takes its place in
            // three bytes.
            c = kReplacement;
        }
        if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // A surrogate pair: two units in, four bytes out, within the 6 bytes allowed for them.
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

namespace {

// UTF-8 -> UTF-16; each byte that starts no valid sequence becomes `Invalid(byte)`.
template <typename Invalid>
String DecodeUtf8(std::string_view text, Invalid invalid) {
    String out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c, len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, len = 4;
        } else {
            out += invalid(c), ++i;
            continue;
        }
        bool ok = i + len <= text.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += invalid(c), ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

// The unit a byte of a file name that is no UTF-8 stands as: a low surrogate no valid text has
// alone (bytes of 0x80 and over only: a byte under 0x80 is always a character of its own).
constexpr char16_t kEscapeBase = 0xDC00;
bool IsEscapedByte(char16_t unit) {
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}
bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

String FromUtf8(std::string_view text) {
    return DecodeUtf8(text, [](unsigned char) { return kReplacement; });
}

String FileNameText(std::string_view bytes) {
    return DecodeUtf8(bytes, [](unsigned char byte) { return static_cast<char16_t>(kEscapeBase + byte); });
}

std::string FileNameBytes(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t run = 0;  // the start of the text not yet written
    for (size_t i = 0; i < text.size(); ++i) {
        // An escaped byte stands alone: not the low half of a pair.
        if (IsEscapedByte(text[i]) && !(i > 0 && IsHighSurrogate(text[i - 1]))) {
            AppendUtf8(out, text.substr(run, i - run));
            out += static_cast<char>(text[i] - kEscapeBase);
            run = i + 1;
        }
    }
    AppendUtf8(out, text.substr(run));
    return out;
}

String ShownFileName(std::u16string_view text) {
    return FromUtf8(FileNameBytes(text));
}

String CodePageToUnicode(std::string_view bytes, int codePage) {
    codePage = Resolve(codePage);
    // Every code page the engine meets is a superset of ASCII (ISO-2022-JP starts in ASCII too).
    // ISO-2022-JP is all 7-bit bytes: only its escape sequences tell it from ASCII.
    if (IsAscii(bytes) && (codePage != CP_ISO2022JP || bytes.find('\x1B') == std::string_view::npos))
        return String(bytes.begin(), bytes.end());
    if (codePage == CP_UTF8) return FromUtf8(bytes);
    iconv_t cd = GetConverter(codePage, true);
    // Without a converter the ASCII characters are still kept, and each other byte becomes U+FFFD.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        String out;
        for (unsigned char c : bytes) out += c < 0x80 ? char16_t(c) : kReplacement;
        return out;
    }
    String out;
    std::string buffer(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (true) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const size_t produced = buffer.size() - outLeft;
        // Runs before the result is examined, because iconv may have converted good text ahead of
        // the point where it stopped. Units are put together low byte first, to match UTF-16LE.
        for (size_t k = 0; k + 1 < produced; k += 2)
            out += static_cast<char16_t>(static_cast<unsigned char>(buffer[k]) |
                                         (static_cast<unsigned char>(buffer[k + 1]) << 8));
        if (rc != static_cast<size_t>(-1)) break;
        // The output was full; iconv has moved `in` forward, so the next round goes on from there
        // with an empty buffer.
        if (errno == E2BIG) continue;
        // An invalid or truncated sequence: one replacement character, then go on after the byte.
        out += kReplacement;
        if (inLeft == 0) break;
        // Skipping a byte guarantees progress. In CP932, 41 82 ends with a lone lead byte: 'A' is
        // kept, 82 becomes U+FFFD, and the next round finds no input and stops.
        ++in, --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

AnsiString UnicodeToCodePage(std::u16string_view text, int codePage) {
    codePage = Resolve(codePage);
    bool ascii = true;
    for (char16_t c : text)
        if (c >= 0x80) ascii = false;
    // ISO-2022-JP goes through iconv even when the text is all ASCII.
    if (ascii && codePage != CP_ISO2022JP) return AnsiString(text.begin(), text.end());
    if (codePage == CP_UTF8) return ToUtf8(text);
    iconv_t cd = GetConverter(codePage, false);
    AnsiString out;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }
    std::string le;
    le.reserve(text.size() * 2);
    // Laid out low byte first by hand, so the result does not depend on the machine's byte order.
    // It is also a private copy, which the loop below may overwrite.
    for (char16_t c : text) le += static_cast<char>(c & 0xFF), le += static_cast<char>(c >> 8);
    std::string buffer(le.size() * 4 + 16, '\0');
    char* in = le.data();
    size_t inLeft = le.size();
    auto drain = [&](char* outPtr) { out.append(buffer.data(), outPtr - buffer.data()); };
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Done before the error check, so characters converted ahead of a failure are not lost.
        drain(outPtr);
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // A character the code page cannot hold: '?' in its place, converted in the current shift
        // state (a surrogate pair gives one '?' per unit).
        in[0] = '?', in[1] = 0;
    }
    // Flush any shift state (ISO-2022-JP returns to ASCII at the end).
    char* outPtr = buffer.data();
    // The buffer was drained, so the closing escape sequence has all of it to go into.
    size_t outLeft = buffer.size();
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    drain(outPtr);
    return out;
}

// Strips everything up to U+0020 at both ends, so tabs, line breaks and NULs go as well, while
// wider blanks such as U+3000 stay. Text made only of such characters gives an empty string.
String Trim(std::u16string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] <= u' ') ++b;
    while (e > b && text[e - 1] <= u' ') --e;
    return String(text.substr(b, e - b));
}

}  // namespace tarvelo
