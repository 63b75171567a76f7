#pragma once
// Short number texts and the growth curves shared by rewards, upgrades and the booster.
#include <string>

namespace Frostmere {

class Extensions {
public:
    // 9999 → "9999", 12345 → "12.3K", 1500000 → "1.5M".
    static std::string FormatIdleNumber(int number);
    // The device culture's decimal separator for FormatIdleNumber; '.' until set.
    static void SetDecimalSeparator(char separator) { _decimalSeparator = separator; }

    static float LinearGrowthWithDegradation(int i, float b, float growthRate = 1.0f, float degradationFactor = 0.95f);
    static float CalculatePartedLinearGrowth(int level, float baseValue = 10.0f, int parts = 5, float substepMultiplier = 1.0f);
    static float CalculateCubicGrowth(int level);

private:
    static inline char _decimalSeparator = '.';
};

} // namespace Frostmere
