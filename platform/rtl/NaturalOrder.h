// The order in which the viewer lists a folder and tarvelo-exif walks one, the same in both: the
// order people expect from a file manager, without a toolkit.
#pragma once

#include <string_view>

namespace tarvelo {

// Whether name a comes before name b (both UTF-8, as file names are; bytes that are no UTF-8
// compare as themselves): case aside (IMG_1 and img_1 alike, É and é alike), runs of ASCII digits
// by their value (IMG_2 before IMG_10, テスト2 before テスト10; IMG_2 and IMG_002 alike), other
// characters by their code points; names alike so far by their bytes, so the order is total and
// never depends on the order a folder gave its entries.
bool NaturallyBefore(std::string_view a, std::string_view b);

}  // namespace tarvelo
