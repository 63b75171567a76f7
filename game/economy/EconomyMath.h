#pragma once
// Amounts are 32-bit and never wrap: every amount read from data is checked, and sums saturate.
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace Frostmere::Economy {

constexpr std::int32_t MaxAmount = std::numeric_limits<std::int32_t>::max();

// A whole decimal number in [minimum, MaxAmount], surrounding blanks allowed; none otherwise.
inline std::optional<std::int32_t> ParseAmount(std::string_view text, std::int32_t minimum = 0) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < minimum || value > MaxAmount) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Both non-negative: the one place where a sum past the top stays at the top.
inline std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a < 0 ? 0 : a) + (b < 0 ? 0 : b);
    return sum > MaxAmount ? MaxAmount : static_cast<std::int32_t>(sum);
}

inline std::int32_t SaturatingMultiply(std::int32_t a, std::int32_t b) {
    const std::int64_t product = static_cast<std::int64_t>(a < 0 ? 0 : a) * (b < 0 ? 0 : b);
    return product > MaxAmount ? MaxAmount : static_cast<std::int32_t>(product);
}

} // namespace Frostmere::Economy
