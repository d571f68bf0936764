/*
 * Gathers the addresses of the listed rows into one constant array; name look-up scans it, giving
 * null for unknown names.
 */
#include "ExifTags.h"

#include <array>

namespace tarvelo {

namespace {
constexpr std::array kRows = {
#define TAG(name, ...) &tags::name,
#include "ExifTags.def"
};
}  // namespace

std::span<const TTagRow* const> AllTagRows() {
    return kRows;
}

const TTagRow* FindTagRow(std::string_view name) {
    for (const TTagRow* row : kRows)
        if (row->name == name) return row;
    return nullptr;
}

}  // namespace tarvelo
