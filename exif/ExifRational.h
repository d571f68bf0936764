// A signed rational handed out by the engine's rational properties.
#pragma once

#include <cstdint>

#include "rtl/Text.h"

namespace tarvelo {

class TExifRational;

// What hands out a shared rational (the engine): told when a caller destroys it, so that it never
// hands out a destroyed object.
class TRationalOwner {
  public:
    virtual void RationalDestroyed(TExifRational* rational) = 0;

  protected:
    ~TRationalOwner() = default;
};

class TExifRational {
  public:
    explicit TExifRational(TRationalOwner* owner = nullptr) : FOwner(owner) {}
    // Tells the owner.
    ~TExifRational();
    TExifRational(const TExifRational&) = delete;
    TExifRational& operator=(const TExifRational&) = delete;

    int32_t Namerator() const { return FNamerator; }
    int32_t Denominator() const { return FDenominator; }

    // Copies the two numbers of another rational (not its owner).
    void Assign(const TExifRational& source);
    // A RATIONAL or SRATIONAL value as held by an entry: numerator in the low 32 bits. A RATIONAL
    // is unsigned: its Text and Value read both numbers as unsigned (Namerator and Denominator
    // stay the signed 32-bit views of the same bits).
    void AssignData(uint64_t raw, bool isUnsigned = false);
    void SetValues(int32_t namerator, int32_t denominator);

    // "%d/%d" of the absolute values, "-" in front when exactly one of the two is negative;
    // "%u/%u" of an unsigned one.
    String Text() const;
    // The quotient; EZeroDivide for n/0, EInvalidOp for 0/0.
    double Value() const;

  private:
    int32_t FDenominator = 0;
    int32_t FNamerator = 0;
    bool FUnsigned = false;
    TRationalOwner* FOwner;
};

// The text of a rational pair, as TExifRational::Text gives it.
String RationalText(int32_t namerator, int32_t denominator);

}  // namespace tarvelo
