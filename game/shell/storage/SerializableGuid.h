#pragma once
// A GUID held as four unsigned 32-bit parts, so authored data can store it. The parts are the
// GUID's standard 16-byte form read as four little-endian numbers.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Frostmere {

class SerializableGuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr SerializableGuid() = default;
    constexpr SerializableGuid(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) : _a(a), _b(b), _c(c), _d(d) {}

    static SerializableGuid FromBytes(const Bytes& bytes);
    Bytes ToBytes() const;
    static SerializableGuid NewGuid();

    // Text in the usual forms: 32 digits, hyphenated, in braces or in parentheses.
    static std::optional<SerializableGuid> Parse(std::string_view text);

    bool IsEmpty() const { return _a == 0 && _b == 0 && _c == 0 && _d == 0; }
    SerializableGuid EnsureValid() const { return IsEmpty() ? NewGuid() : *this; }
    // Lower-case, 8-4-4-4-12.
    std::string ToString() const;
    // Base64 of the 16-byte form (24 characters ending in "==").
    std::string ToBase64() const;

    std::uint32_t A() const { return _a; }
    std::uint32_t B() const { return _b; }
    std::uint32_t C() const { return _c; }
    std::uint32_t D() const { return _d; }

    bool operator==(const SerializableGuid&) const = default;
    std::size_t Hash() const;

private:
    std::uint32_t _a = 0, _b = 0, _c = 0, _d = 0;
};

class JsonSerializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// JSON form: the Base64 text; reading also takes GUID text, empty text and null (the empty GUID).
// A token that is not a string throws JsonSerializationError.
void to_json(nlohmann::json& json, const SerializableGuid& guid);
void from_json(const nlohmann::json& json, SerializableGuid& guid);
void to_json(nlohmann::json& json, const std::optional<SerializableGuid>& guid);
void from_json(const nlohmann::json& json, std::optional<SerializableGuid>& guid);

std::string Base64Encode(const std::uint8_t* data, std::size_t size);
std::optional<std::string> Base64Decode(std::string_view text);

} // namespace Frostmere

template <>
struct std::hash<Frostmere::SerializableGuid> {
    std::size_t operator()(const Frostmere::SerializableGuid& guid) const { return guid.Hash(); }
};
