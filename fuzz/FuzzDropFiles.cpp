// Fuzz target: DragQueryFileW on arbitrary DROPFILES blocks, both widths.
#include <cstring>
#include <vector>

#include "ole/GlobalMemory.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int wide = 0; wide < 2; ++wide) {
        HGLOBAL block = GlobalAlloc(GHND, size);
        if (!block) return 0;
        auto* p = static_cast<uint8_t*>(GlobalLock(block));
        if (size) std::memcpy(p, data, size);
        // Bytes 16 to 19 are the fWide field of DROPFILES; setting it sends the same input through
        // both the narrow and the wide path. A shorter block has no whole field and stays as it
        // came.
        if (size >= 20) {
            const int32_t w = wide;
            std::memcpy(p + 16, &w, 4);
        }
        GlobalUnlock(block);
        const uint32_t count = DragQueryFileW(block, 0xFFFFFFFF, nullptr, 0);
        // Goes one index past the count to try an invalid one, and stops at 64 however many names
        // the block claims.
        for (uint32_t i = 0; i <= count && i < 64; ++i) {
            const uint32_t length = DragQueryFileW(block, i, nullptr, 0);
            // One more than the length, for the closing zero.
            std::vector<char16_t> buffer(length + 1);
            DragQueryFileW(block, i, buffer.data(), length + 1);
            char16_t small[4];
            DragQueryFileW(block, i, small, 4);
            DragQueryFileW(block, i, small, 0);
        }
        GlobalFree(block);
    }
    return 0;
}
