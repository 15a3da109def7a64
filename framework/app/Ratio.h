// A fraction kept in lowest terms, such as the display's aspect ratio 4:3.
#pragma once

namespace Zest {

class Ratio {
public:
    Ratio() = default;
    Ratio(int numerator, int denominator) { Set(numerator, denominator); }

    // Stores both divided by their greatest common divisor; a denominator of 0 stores 1:0.
    void Set(int numerator, int denominator);

    bool operator==(const Ratio& other) const = default;

    int mNumerator = 1;
    int mDenominator = 1;
};

}  // namespace Zest
