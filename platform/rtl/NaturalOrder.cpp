#include "NaturalOrder.h"

#include <locale.h>
#include <wctype.h>

namespace tarvelo {

namespace {

// The code point at `at` (moved past it): a byte that begins no valid UTF-8 sequence is taken
// alone, above every character (0x110000 + the byte), so such names still have their places.
char32_t NextCodePoint(std::string_view s, size_t& at) {
    const auto b = static_cast<unsigned char>(s[at]);
    int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    if (length == 0 || at + static_cast<size_t>(length) > s.size()) {
        ++at;
        return 0x110000 + b;
    }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[at + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return 0x110000 + b;
        }
        c = (c << 6) | (next & 0x3F);
    }
    at += static_cast<size_t>(length);
    return c;
}

// Lower case by Unicode's simple case mapping (the C.UTF-8 locale's, whatever the user's locale).
char32_t Folded(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c >= 0x110000) return c;
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return unicode ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode)) : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool NaturallyBefore(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei])) ++ei;
            while (ej < b.size() && IsDigit(b[ej])) ++ej;
            // By value: fewer digits once leading zeros are off is smaller.
            size_t zi = i, zj = j;
            while (zi + 1 < ei && a[zi] == '0') ++zi;
            while (zj + 1 < ej && b[zj] == '0') ++zj;
            if (ei - zi != ej - zj) return ei - zi < ej - zj;
            if (const int c = a.substr(zi, ei - zi).compare(b.substr(zj, ej - zj)); c != 0) return c < 0;
            i = ei, j = ej;
            continue;
        }
        const char32_t ca = Folded(NextCodePoint(a, i)), cb = Folded(NextCodePoint(b, j));
        if (ca != cb) return ca < cb;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size();
    return a < b;
}

}  // namespace tarvelo
