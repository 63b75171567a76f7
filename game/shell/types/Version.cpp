/*
 * Builds versions from numbers or text and prints them back. Unused parts hold -1, which the
 * comparisons rely on, while the count tells parsing and printing how many parts are real.
 */
#include "game/shell/types/Version.h"

#include <charconv>

namespace Frostmere {

Version::Version(std::int32_t major, std::int32_t minor) : _parts{major, minor, -1, -1}, _count(2) {}
Version::Version(std::int32_t major, std::int32_t minor, std::int32_t build) : _parts{major, minor, build, -1}, _count(3) {}
Version::Version(std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t revision)
    : _parts{major, minor, build, revision}, _count(4) {}

std::optional<Version> Version::TryParse(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);

    Version v;
    while (true) {
        // Reached with four parts stored only when another dot followed, so "1.2.3.4.5" fails
        // here.
        if (v._count == 4) return std::nullopt;
        const auto dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        // Catches empty text, a leading or doubled dot and a trailing one: "1.2." leaves nothing
        // after its last dot.
        if (part.empty()) return std::nullopt;
        for (char c : part)
            if (c < '0' || c > '9') return std::nullopt;
        std::int32_t value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Digits alone can still overflow: 2147483647 is accepted, 2147483648 is not.
        if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
        v._parts[static_cast<std::size_t>(v._count++)] = value;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    if (v._count < 2) return std::nullopt;
    return v;
}

std::string Version::ToString() const {
    std::string out;
    for (int i = 0; i < _count; ++i) {
        if (i) out += '.';
        out += std::to_string(_parts[static_cast<std::size_t>(i)]);
    }
    return out;
}

} // namespace Frostmere
