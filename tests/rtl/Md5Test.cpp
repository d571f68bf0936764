// MD5 by RFC 1321's test suite, and across a block's edge.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rtl/Md5.h"

namespace tarvelo {
namespace {

std::string Hex(const std::string& text) {
    const auto d = Md5(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::string out;
    char b[3];
    for (const uint8_t v : d) {
        std::snprintf(b, sizeof b, "%02x", v);
        out += b;
    }
    return out;
}

TEST(Md5, TheSuiteOfItsDefinition) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},  // padding into a second block
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(Hex(text), digest) << text.size();
}

}  // namespace
}  // namespace tarvelo
