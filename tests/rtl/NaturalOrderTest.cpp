#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rtl/NaturalOrder.h"

namespace tarvelo {
namespace {

TEST(NaturalOrder, ComparesAsAFileManagerShowsNames) {
    struct Case {
        const char* a;
        const char* b;
    } before[] = {
        {"IMG_1.jpg", "img_2.jpg"},       // case aside
        {"img_2.jpg", "IMG_10.jpg"},      // digits by value
        {"IMG_9.jpg", "IMG_0010.jpg"},    // leading zeros do not count
        {"IMG_002.jpg", "IMG_2.jpg"},     // alike by value: by their bytes
        {"テスト2.jpg", "テスト10.jpg"},  // digits after other scripts
        {"A.png", "a.png"},               // alike but for case: by their bytes
        {"a.png", "B.png"},
        {"éa.jpg", "Éb.jpg"},            // case aside beyond ASCII
        {"zebra.jpg", "Émile.jpg"},      // É folds to é (U+E9), after every ASCII letter
        {"abc", "abcd"},                 // a prefix first
        {"a\xfe\x01.jpg", "a\xff.jpg"},  // bytes that are no UTF-8 still have their places
    };
    for (const Case& c : before) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_TRUE(NaturallyBefore(c.a, c.b));
        EXPECT_FALSE(NaturallyBefore(c.b, c.a));
        EXPECT_FALSE(NaturallyBefore(c.a, c.a));
    }
}

TEST(NaturalOrder, IsATotalOrderWhateverTheFolderGave) {
    std::vector<std::string> names = {"IMG_10.jpg", "img_2.jpg", "IMG_1.jpg", "テスト10.jpg", "テスト2.jpg",
                                      "b.png",      "A.png",     "a.png",     "IMG_002.jpg",  "éa.jpg",
                                      "Éa.jpg",     "x\xff",     "x"};
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return NaturallyBefore(a, b); });
    std::reverse(names.begin(), names.end());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturallyBefore(a, b); });
    EXPECT_EQ(names, sorted);
    const std::vector<std::string> expected = {
        "A.png", "a.png", "b.png",  "IMG_1.jpg", "IMG_002.jpg", "img_2.jpg",   "IMG_10.jpg",
        "x",     "x\xff", "Éa.jpg", "éa.jpg",    "テスト2.jpg", "テスト10.jpg"};
    EXPECT_EQ(sorted, expected);
}

}  // namespace
}  // namespace tarvelo
