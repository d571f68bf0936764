#include "AnimatedGif.h"

#include <cstdint>

namespace tarvelo::test {

// Every pixel is an LZW code of its own (a clear code every two pixels keeps the codes at
// three bits), which any decoder reads.
std::string AnimatedGif(int w, int h, const std::vector<int>& frames, int delayCs) {
    std::string g("GIF89a");
    const auto put16 = [&g](int v) { g += char(v & 0xFF), g += char((v >> 8) & 0xFF); };
    put16(w), put16(h);
    g += char(0xF1), g += char(0), g += char(0);  // global table of 4 colours
    g += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    g += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop for ever
    for (const int colour : frames) {
        g += std::string("\x21\xF9\x04\x00", 4), put16(delayCs), g += char(0), g += char(0);
        g += char(0x2C), put16(0), put16(0), put16(w), put16(h), g += char(0);
        g += char(2);  // LZW minimum code size
        std::string data;
        uint32_t bits = 0;
        int count = 0;
        const auto code = [&](int c) {
            bits |= uint32_t(c) << count;
            for (count += 3; count >= 8; count -= 8, bits >>= 8) data += char(bits & 0xFF);
        };
        for (int i = 0; i < w * h; ++i) {
            if (i % 2 == 0) code(4);
            code(colour);
        }
        code(5);
        if (count > 0) data += char(bits & 0xFF);
        for (int at = 0; at < static_cast<int>(data.size()); at += 255) {
            const std::string block = data.substr(static_cast<size_t>(at), 255);
            g += char(block.size()), g += block;
        }
        g += char(0);
    }
    g += char(0x3B);
    return g;
}

}  // namespace tarvelo::test
