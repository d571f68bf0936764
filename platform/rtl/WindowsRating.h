// Windows' star ratings as percentages (EXIF RatingPercent, MicrosoftPhoto:Rating): the steps
// Windows reads and writes, in one place for every reader and writer of them.
#pragma once

#include <cstdint>

namespace tarvelo {

// Windows' rating tags in IFD0: Rating (stars 0-5) and RatingPercent.
constexpr uint16_t kWindowsRatingTag = 0x4746;
constexpr uint16_t kWindowsRatingPercentTag = 0x4749;

// The stars (0-5) a percentage stands for.
constexpr int StarsOfPercent(int percent) {
    return percent <= 0 ? 0 : percent < 13 ? 1 : percent < 38 ? 2 : percent < 63 ? 3 : percent < 88 ? 4 : 5;
}

// The percentage Windows writes for stars (0-5; a reject, -1, is 0).
constexpr int PercentOfStars(int stars) {
    constexpr int kPercent[] = {0, 1, 25, 50, 75, 99};
    return stars >= 0 && stars <= 5 ? kPercent[stars] : 0;
}

}  // namespace tarvelo
