/*
 * Parses a version one dot-separated piece at a time and prints it back with as many components as
 * were given. Components not given stay -1 in the array, which the comparison relies on, and the
 * count tells ToString where to stop.
 */
#include "game/shell/utility/Version.h"

#include <charconv>
#include <limits>

namespace Frostmere {

std::optional<Version> Version::TryParse(std::string_view text) {
    std::array<int, 4> parts{-1, -1, -1, -1};
    int count = 0;
    std::size_t start = 0;
    while (true) {
        // A fifth piece gets here with count at 4, so "1.2.3.4.5" is refused before a write past
        // the array.
        if (count == 4) return std::nullopt;
        const std::size_t dot = text.find('.', start);
        const std::string_view piece = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        // Surrounding blanks are tolerated, as installers sometimes write them.
        std::size_t b = 0, e = piece.size();
        while (b < e && piece[b] == ' ') ++b;
        while (e > b && piece[e - 1] == ' ') --e;
        const std::string_view digits = piece.substr(b, e - b);
        // Catches "", "1." and "1..2", which each contain an empty piece.
        if (digits.empty()) return std::nullopt;
        long long value = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first non-digit, so "2b" yields 2 and fails the pointer check;
        // 3000000000 fits a long long and fails the range check.
        if (ec != std::errc() || ptr != digits.data() + digits.size() || value < 0 ||
            value > std::numeric_limits<int>::max())
            return std::nullopt;
        parts[static_cast<std::size_t>(count++)] = static_cast<int>(value);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A lone number such as "7" is not a version.
    if (count < 2) return std::nullopt;
    Version v;
    v._parts = parts;
    v._count = count;
    return v;
}

std::string Version::ToString() const {
    std::string text = std::to_string(_parts[0]) + "." + std::to_string(_parts[1]);
    if (_count >= 3) text += "." + std::to_string(_parts[2]);
    if (_count >= 4) text += "." + std::to_string(_parts[3]);
    return text;
}

} // namespace Frostmere
