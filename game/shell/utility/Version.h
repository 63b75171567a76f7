#pragma once
// Application and content versions: two to four dot-separated non-negative numbers.
// An absent component orders below any present one, so 1.2 < 1.2.0 < 1.2.0.0.
#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace Frostmere {

class Version {
public:
    Version() = default; // 0.0.0.0
    Version(int major, int minor) : _parts{major, minor, -1, -1}, _count(2) {}
    Version(int major, int minor, int build) : _parts{major, minor, build, -1}, _count(3) {}
    Version(int major, int minor, int build, int revision) : _parts{major, minor, build, revision}, _count(4) {}

    // Nothing for anything but 2–4 dot-separated non-negative 32-bit numbers.
    static std::optional<Version> TryParse(std::string_view text);
    // The lenient form: an unparsable or empty text reads as 0.0.0.0.
    static Version ParseOrZero(std::string_view text) { return TryParse(text).value_or(Version()); }

    int Major() const { return _parts[0]; }
    int Minor() const { return _parts[1]; }
    int Build() const { return _parts[2]; }    // -1 when absent
    int Revision() const { return _parts[3]; } // -1 when absent
    std::string ToString() const;

    std::strong_ordering operator<=>(const Version& other) const { return _parts <=> other._parts; }
    bool operator==(const Version& other) const { return _parts == other._parts; }

private:
    std::array<int, 4> _parts{0, 0, 0, 0};
    int _count = 4;
};

} // namespace Frostmere
