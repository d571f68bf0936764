/*
 * Keeps a TIFF rational as two 32-bit patterns plus a flag, and the flag alone decides whether
 * text and quotient read them as signed or unsigned. Destruction reports to the owner, if there is
 * one, so a shared object can be forgotten there.
 */
#include "ExifRational.h"

#include <cstdlib>
#include <string>

#include "rtl/Exceptions.h"

namespace tarvelo {

TExifRational::~TExifRational() {
    if (FOwner) FOwner->RationalDestroyed(this);
}

void TExifRational::Assign(const TExifRational& source) {
    FDenominator = source.FDenominator;
    FNamerator = source.FNamerator;
    FUnsigned = source.FUnsigned;
}

void TExifRational::AssignData(uint64_t raw, bool isUnsigned) {
    // The casts keep the bits: raw 0x0000000AFFFFFFFF stores -1 and 10, which an unsigned rational
    // shows as 4294967295/10.
    FNamerator = static_cast<int32_t>(static_cast<uint32_t>(raw));
    FDenominator = static_cast<int32_t>(static_cast<uint32_t>(raw >> 32));
    FUnsigned = isUnsigned;
}

void TExifRational::SetValues(int32_t namerator, int32_t denominator) {
    FNamerator = namerator;
    FDenominator = denominator;
    FUnsigned = false;
}

String RationalText(int32_t namerator, int32_t denominator) {
    // 64-bit magnitudes: the absolute value of -2147483648 does not fit 32 bits.
    const int64_t n = namerator, d = denominator;
    // Zero counts as not negative, so 0/-5 gives "-0/5" and -1/-2 gives "1/2".
    const bool negative = (n < 0) != (d < 0);
    const std::string digits = std::to_string(std::llabs(n)) + "/" + std::to_string(std::llabs(d));
    return (negative ? u"-" : u"") + String(digits.begin(), digits.end());
}

String TExifRational::Text() const {
    if (!FUnsigned) return RationalText(FNamerator, FDenominator);
    const std::string digits = std::to_string(static_cast<uint32_t>(FNamerator)) + "/" +
                               std::to_string(static_cast<uint32_t>(FDenominator));
    return String(digits.begin(), digits.end());
}

double TExifRational::Value() const {
    // Tested before the signedness matters, since zero has the same bits either way; 0/0 must be
    // told apart from n/0 first.
    if (FDenominator == 0) {
        if (FNamerator == 0) throw EInvalidOp();
        throw EZeroDivide();
    }
    if (FUnsigned)
        return static_cast<double>(static_cast<uint32_t>(FNamerator)) /
               static_cast<double>(static_cast<uint32_t>(FDenominator));
    return static_cast<double>(FNamerator) / static_cast<double>(FDenominator);
}

}  // namespace tarvelo
