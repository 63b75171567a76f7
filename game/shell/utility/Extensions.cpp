/*
 * Shortens integers for display and evaluates stateless growth curves; the only shared state is
 * the decimal separator, read when a shortened number has a fractional digit.
 */
#include "game/shell/utility/Extensions.h"

#include <cmath>
#include <fmt/format.h>

namespace Frostmere {

std::string Extensions::FormatIdleNumber(int number) {
    // Negative numbers leave here too, so the digit arithmetic below only sees values from 10000
    // up and needs no sign handling.
    if (number < 10000) return std::to_string(number);
    static constexpr const char* Suffixes[] = {"", "K", "M", "B"};
    double value = number;
    int divisions = 0;
    // The cap of three divisions keeps the index inside Suffixes: 2147483647 ends as 2.147 after
    // three and reads "2.1B".
    while (value >= 1000.0 && divisions < 3) {
        value /= 1000.0;
        ++divisions;
    }
    // "0.#": one decimal at most, midpoints away from zero, no trailing zero.
    const double tenths = std::round(value * 10.0);
    const long long whole = static_cast<long long>(tenths) / 10;
    const int decimal = static_cast<int>(static_cast<long long>(tenths) % 10);
    std::string text = std::to_string(whole);
    if (decimal != 0) {
        text += _decimalSeparator;
        text += static_cast<char>('0' + decimal);
    }
    return text + Suffixes[divisions];
}

// With a factor below 1 the curve rises, peaks and sinks back towards b; at the default 0.95 the
// peak lies near i = 19.
float Extensions::LinearGrowthWithDegradation(int i, float b, float growthRate, float degradationFactor) {
    return static_cast<float>(i) * growthRate * std::pow(degradationFactor, static_cast<float>(i)) + b;
}

// Level 8 with the defaults: l = 7, one full cycle and 2 of 5 steps, so 10 + 0.4 * 10 = 14.
float Extensions::CalculatePartedLinearGrowth(int level, float baseValue, int parts, float substepMultiplier) {
    if (parts <= 0) return 0.0f; // a zero cycle would divide by zero; treat it as no growth
    const int l = level - 1;
    const int q = l / parts;
    const int r = l - q * parts;
    const float f = static_cast<float>(r) / static_cast<float>(parts);
    return static_cast<float>(q) * baseValue + (f < 1.0f ? f * substepMultiplier * baseValue : 0.0f);
}

// Doubles every five levels with steps of a tenth between: level 5 gives 1.4, level 6 gives 2,
// level 8 gives 1.2 * 2 = 2.4.
float Extensions::CalculateCubicGrowth(int level) {
    const int l = level - 1;
    const int q = l / 5;
    const int r = l - 5 * q;
    const float power = std::pow(2.0f, static_cast<float>(q));
    return r == 0 ? power : (1.0f + static_cast<float>(r) / 10.0f) * power;
}

} // namespace Frostmere
