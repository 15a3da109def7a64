#include "framework/app/Ratio.h"

#include <cstdint>

namespace Zest {

void Ratio::Set(int numerator, int denominator) {
    // Euclid's algorithm in 64 bits, so that no remainder can overflow.
    int64_t a = numerator;
    int64_t b = denominator;
    while (b != 0) {
        const int64_t remainder = a % b;
        a = b;
        b = remainder;
    }
    if (a == 0) {
        // Both were 0: there is no divisor to reduce by.
        mNumerator = numerator;
        mDenominator = denominator;
        return;
    }
    mNumerator = static_cast<int>(numerator / a);
    mDenominator = static_cast<int>(denominator / a);
}

}  // namespace Zest
