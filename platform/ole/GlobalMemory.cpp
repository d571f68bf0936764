#include "GlobalMemory.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "rtl/Text.h"

namespace tarvelo {

namespace {

struct Block {
    std::vector<uint8_t> bytes;
    uint32_t flags = 0;
    int locks = 0;
    // The names of a DROPFILES block, parsed once and kept until the block is locked again (a
    // reader asks for every name in turn: parsing each time would make a large drop quadratic).
    std::vector<std::u16string> names;
    bool parsed = false;
};

// Every live block, so that a foreign or freed handle is recognised instead of followed.
std::mutex gMutex;
std::unordered_set<Block*>& Live() {
    static std::unordered_set<Block*> live;
    return live;
}

Block* Known(HGLOBAL h) {
    std::lock_guard<std::mutex> lock(gMutex);
    auto* b = static_cast<Block*>(h);
    return Live().count(b) ? b : nullptr;
}

constexpr size_t kMaxBlock = size_t{1} << 31;

}  // namespace

HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) {
    if (bytes > kMaxBlock) return nullptr;
    auto* b = new (std::nothrow) Block;
    if (!b) return nullptr;
    try {
        b->bytes.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        delete b;
        return nullptr;
    }
    b->flags = flags;
    std::lock_guard<std::mutex> lock(gMutex);
    Live().insert(b);
    return b;
}

void* GlobalLock(HGLOBAL h) {
    Block* b = Known(h);
    if (!b) return nullptr;
    ++b->locks;
    b->parsed = false;  // the holder of the lock may change the bytes
    return b->bytes.data();
}

bool GlobalUnlock(HGLOBAL h) {
    Block* b = Known(h);
    if (!b || b->locks == 0) return false;
    return --b->locks > 0;
}

size_t GlobalSize(HGLOBAL h) {
    Block* b = Known(h);
    return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    if (!h) return nullptr;
    std::lock_guard<std::mutex> lock(gMutex);
    auto* b = static_cast<Block*>(h);
    if (!Live().count(b) || b->locks > 0) return h;
    Live().erase(b);
    delete b;
    return nullptr;
}

size_t GlobalBlocksAlive() {
    std::lock_guard<std::mutex> lock(gMutex);
    return Live().size();
}

HGLOBAL RenderDropFiles(const std::vector<std::u16string>& names) {
    // Sized exactly in a first pass, filled in a second, in one allocation.
    size_t size = sizeof(DROPFILES) + 2;
    for (const auto& name : names) size += 2 * name.size() + 2;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size);
    if (!block) return nullptr;
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    const DROPFILES header{sizeof(DROPFILES), {2, 2}, 0, -1};
    std::memcpy(p, &header, sizeof header);
    size_t at = sizeof(DROPFILES);
    for (const auto& name : names) {
        for (char16_t c : name)
            p[at] = static_cast<uint8_t>(c & 0xFF), p[at + 1] = static_cast<uint8_t>(c >> 8), at += 2;
        at += 2;  // the zero after each name (the block is zero-filled)
    }
    GlobalUnlock(block);
    return block;
}

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (!medium) return;
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal) {
        GlobalFree(medium->hGlobal);
    }
    *medium = STGMEDIUM{};
}

namespace {

// The names of a DROPFILES block as UTF-16, read with bounds checked at every step.
std::vector<std::u16string> ParseNames(const std::vector<uint8_t>& bytes) {
    std::vector<std::u16string> names;
    if (bytes.size() < sizeof(DROPFILES)) return names;
    DROPFILES header;
    std::memcpy(&header, bytes.data(), sizeof header);
    const size_t size = bytes.size();
    size_t at = header.pFiles;
    if (at >= size) return names;
    const uint8_t* p = bytes.data();
    if (header.fWide) {
        while (at + 1 < size) {
            std::u16string name;
            while (at + 1 < size) {
                const char16_t c = static_cast<char16_t>(p[at] | (p[at + 1] << 8));
                at += 2;
                if (c == 0) break;
                name += c;
            }
            if (name.empty()) break;  // the empty name ends the list (or the block ended)
            names.push_back(std::move(name));
        }
    } else {
        while (at < size) {
            std::string name;
            while (at < size && p[at] != 0) name += static_cast<char>(p[at++]);
            ++at;
            if (name.empty()) break;
            names.push_back(CodePageToUnicode(name, CP_ACP));
        }
    }
    return names;
}

const std::vector<std::u16string>& DroppedNames(HDROP drop) {
    static const std::vector<std::u16string> kNone;
    Block* b = Known(drop);
    if (!b) return kNone;
    if (!b->parsed) {
        b->names = ParseNames(b->bytes);
        b->parsed = true;
    }
    return b->names;
}

}  // namespace

uint32_t DragQueryFileW(HDROP drop, uint32_t index, char16_t* buffer, uint32_t cch) {
    const std::vector<std::u16string>& names = DroppedNames(drop);
    if (index == 0xFFFFFFFF) return static_cast<uint32_t>(names.size());
    if (index >= names.size()) return 0;
    const std::u16string& name = names[index];
    if (!buffer) return static_cast<uint32_t>(name.size());
    if (cch == 0) return 0;
    const size_t n = std::min<size_t>(name.size(), cch - 1);
    std::memcpy(buffer, name.data(), n * sizeof(char16_t));
    buffer[n] = 0;
    return static_cast<uint32_t>(n);
}

}  // namespace tarvelo
