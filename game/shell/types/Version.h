#pragma once
// An application version of two to four components ("1.9.3"). Versions order component by
// component; an absent component orders below any present one, so 1.2 < 1.2.0 < 1.2.0.0.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Frostmere {

class Version {
public:
    Version() = default; // no components: below every parsed version
    Version(std::int32_t major, std::int32_t minor);
    Version(std::int32_t major, std::int32_t minor, std::int32_t build);
    Version(std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t revision);

    // Two to four dot-separated non-negative 32-bit integers; surrounding spaces are allowed.
    static std::optional<Version> TryParse(std::string_view text);

    int ComponentCount() const { return _count; }
    // -1 when absent.
    std::int32_t Component(int index) const { return _parts[static_cast<std::size_t>(index)]; }
    std::string ToString() const;

    std::strong_ordering operator<=>(const Version& other) const { return _parts <=> other._parts; }
    bool operator==(const Version& other) const { return _parts == other._parts; }

private:
    std::array<std::int32_t, 4> _parts{-1, -1, -1, -1};
    int _count = 0;
};

} // namespace Frostmere
