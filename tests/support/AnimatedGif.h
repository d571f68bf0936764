// A looping GIF of solid frames, one colour index each, over a 4-colour table: red, green, blue,
// white (the indexes 0 to 3).
#pragma once

#include <string>
#include <vector>

namespace tarvelo::test {

std::string AnimatedGif(int w, int h, const std::vector<int>& frames, int delayCs);

}  // namespace tarvelo::test
