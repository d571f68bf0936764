// MD5 of bytes (RFC 1321), for the IPTC digest that says whether a picture's IIM was changed after
// its XMP was written. Not for anything that needs a secure hash.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvelo {

std::array<uint8_t, 16> Md5(const uint8_t* data, size_t size);

}  // namespace tarvelo
