// Global memory blocks, the storage medium's release, and the reader of DROPFILES blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Com.h"

namespace tarvelo {

constexpr uint32_t GMEM_FIXED = 0x0000;
constexpr uint32_t GMEM_MOVEABLE = 0x0002;
constexpr uint32_t GMEM_ZEROINIT = 0x0040;
constexpr uint32_t GMEM_DDESHARE = 0x2000;
constexpr uint32_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of `bytes` (zero-filled whatever the flags), or null when it cannot be had.
HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
// The block's memory (null for null); each lock is matched by an unlock.
void* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Frees the block; null on success, the block when it was locked or unknown.
HGLOBAL GlobalFree(HGLOBAL block);
// Blocks allocated and not yet freed in this process (for leak checks in tests).
size_t GlobalBlocksAlive();

// Frees what the medium holds (a global block, or the release object's reference) and clears it.
void ReleaseStgMedium(STGMEDIUM* medium);

// The header of a CF_HDROP block.
struct DROPFILES {
    uint32_t pFiles;  // offset of the file list from the start of the block
    POINTL pt;
    int32_t fNC;
    int32_t fWide;  // non-zero: UTF-16 names, else narrow names in the ANSI code page
};
static_assert(sizeof(DROPFILES) == 20);

// A new DROPFILES block of wide names (header: pFiles 20, pt (2, 2), fNC false, fWide all bits
// set), each name ended by a zero unit, the list by one more; null when memory cannot be had.
HGLOBAL RenderDropFiles(const std::vector<std::u16string>& names);

// The number of names for index 0xFFFFFFFF; with no buffer, the length of name `index` in
// characters (no terminator); else the name copied into the buffer (at most cch - 1 characters,
// then a zero) and the number of characters copied. 0 for anything outside the block.
uint32_t DragQueryFileW(HDROP drop, uint32_t index, char16_t* buffer, uint32_t cch);

}  // namespace tarvelo
