/*
 * Turns a 128-bit identifier, held as four 32-bit words, into bytes, hyphenated hex text, Base64
 * and JSON, and back. The 16-byte array is the meeting point: each text form is built from it or
 * parsed into it, and FromBytes and ToBytes alone map it to the words. JSON is written as Base64
 * but read from either Base64 or hex text. Parse and Base64Decode report bad text by returning
 * none, which the JSON reader turns into a default guid; a JSON value that is neither a string nor
 * null throws.
 */
#include "game/shell/storage/SerializableGuid.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <random>

namespace Frostmere {
namespace {

// Shifting byte by byte gives the same result whatever the machine's byte order: 78 56 34 12 reads
// as 0x12345678.
std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

void WriteLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// '=' gives -1 like any foreign character, so Base64Decode has to deal with padding before it
// calls this.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

SerializableGuid SerializableGuid::FromBytes(const Bytes& bytes) {
    return {ReadLe32(&bytes[0]), ReadLe32(&bytes[4]), ReadLe32(&bytes[8]), ReadLe32(&bytes[12])};
}

SerializableGuid::Bytes SerializableGuid::ToBytes() const {
    Bytes bytes{};
    WriteLe32(&bytes[0], _a);
    WriteLe32(&bytes[4], _b);
    WriteLe32(&bytes[8], _c);
    WriteLe32(&bytes[12], _d);
    return bytes;
}

SerializableGuid SerializableGuid::NewGuid() {
    // One engine per thread needs no lock. Two 32-bit draws fill both halves of its 64-bit seed.
    static thread_local std::mt19937_64 engine{std::random_device{}() ^ (std::uint64_t(std::random_device{}()) << 32)};
    Bytes bytes{};
    for (auto& b : bytes) b = static_cast<std::uint8_t>(engine());
    // Byte 7 is printed first in the third group, so a random 0xAB becomes 0x4B and that group
    // starts with 4. Byte 8 likewise makes the fourth group start with 8, 9, a or b.
    bytes[7] = static_cast<std::uint8_t>((bytes[7] & 0x0F) | 0x40); // version 4 (high half of the third group)
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return FromBytes(bytes);
}

// Text digits are in reading order; the 16-byte form keeps the first three groups little-endian.
std::string SerializableGuid::ToString() const {
    const Bytes b = ToBytes();
    return fmt::format("{:02x}{:02x}{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-"
                       "{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}",
                       b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

// Takes 32 bare digits, 36 characters with hyphens, or those 36 inside matching braces or
// parentheses, in either letter case. The length alone picks the form, so surrounding white space
// is trimmed first.
std::optional<SerializableGuid> SerializableGuid::Parse(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    std::string_view body;
    bool hyphens = true;
    if (text.size() == 32) {
        body = text;
        hyphens = false;
    } else if (text.size() == 36) {
        body = text;
    } else if (text.size() == 38 &&
               ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')'))) {
        body = text.substr(1, 36);
    } else {
        return std::nullopt;
    }
    std::uint8_t digits[16]{};
    int count = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // Hyphens must stand at exactly these offsets; one anywhere else fails as a hex digit.
        // Each pair of digits advances i twice, here and in the loop header.
        if (hyphens && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (body[i] != '-') return std::nullopt;
            continue;
        }
        const int hi = HexValue(body[i]);
        const int lo = i + 1 < body.size() ? HexValue(body[i + 1]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        digits[count++] = static_cast<std::uint8_t>(hi << 4 | lo);
        ++i;
    }
    if (count != 16) return std::nullopt;
    // Undoes the reordering of ToString: text starting 00112233-4455-6677 gives the bytes 33 22 11
    // 00 55 44 77 66, so the first word is 0x00112233. The last eight bytes keep their text order.
    const Bytes bytes = {digits[3], digits[2], digits[1],  digits[0],  digits[5],  digits[4],  digits[7],  digits[6],
                         digits[8], digits[9], digits[10], digits[11], digits[12], digits[13], digits[14], digits[15]};
    return FromBytes(bytes);
}

std::string SerializableGuid::ToBase64() const {
    const Bytes bytes = ToBytes();
    return Base64Encode(bytes.data(), bytes.size());
}

std::size_t SerializableGuid::Hash() const {
    std::size_t h = _a;
    // Multiplying before each addition makes a word's position count, not just its value.
    for (std::uint32_t part : {_b, _c, _d}) h = h * 0x9E3779B97F4A7C15ull + part;
    return h;
}

// Three bytes become four characters, and a short last group is padded with '='. The single byte
// 0x4D gives indices 19 and 16, hence "TQ==". A guid's 16 bytes always give 24 characters ending
// in "==".
std::string Base64Encode(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t n = static_cast<std::uint32_t>(data[i]) << 16 |
                                (i + 1 < size ? static_cast<std::uint32_t>(data[i + 1]) << 8 : 0) |
                                (i + 2 < size ? data[i + 2] : 0);
        out += Alphabet[(n >> 18) & 63];
        out += Alphabet[(n >> 12) & 63];
        out += i + 1 < size ? Alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < size ? Alphabet[n & 63] : '=';
    }
    return out;
}

// Empty text decodes to an empty string, not to none. The length must be a multiple of four, so
// unpadded text is refused.
std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            // Padding counts only in the last two places of the final group. Once one '=' is seen,
            // any other character after it refuses the text, so "TQ=A" fails.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                values[k] = 0;
                ++padding;
            } else if (padding > 0 || (values[k] = Base64Value(c)) < 0) {
                return std::nullopt;
            }
        }
        const std::uint32_t n = static_cast<std::uint32_t>(values[0]) << 18 | static_cast<std::uint32_t>(values[1]) << 12 |
                                static_cast<std::uint32_t>(values[2]) << 6 | static_cast<std::uint32_t>(values[3]);
        out += static_cast<char>(n >> 16);
        // Each '=' drops one output byte: "TQ==" yields one byte, a group with a single '=' two.
        if (padding < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

void to_json(nlohmann::json& json, const SerializableGuid& guid) { json = guid.ToBase64(); }

void from_json(const nlohmann::json& json, SerializableGuid& guid) {
    if (json.is_null()) {
        guid = {};
        return;
    }
    if (!json.is_string())
        throw JsonSerializationError(
            fmt::format("Unexpected token parsing SerializableGuid. Expected String, got {}.", json.type_name()));
    const auto& text = json.get_ref<const std::string&>();
    if (text.empty()) {
        guid = {};
    } else if (text.size() == 24 && text.ends_with("==")) {
        auto bytes = Base64Decode(text);
        SerializableGuid::Bytes raw{};
        if (bytes && bytes->size() == 16) {
            std::copy(bytes->begin(), bytes->end(), raw.begin());
            guid = SerializableGuid::FromBytes(raw);
        } else {
            guid = {};
        }
    } else {
        guid = SerializableGuid::Parse(text).value_or(SerializableGuid{});
    }
}

void to_json(nlohmann::json& json, const std::optional<SerializableGuid>& guid) {
    if (guid) to_json(json, *guid);
    else json = nullptr;
}

// Only null reads as absent. Empty or unreadable text still gives a present value, holding the
// default guid.
void from_json(const nlohmann::json& json, std::optional<SerializableGuid>& guid) {
    if (json.is_null()) {
        guid.reset();
        return;
    }
    SerializableGuid value;
    from_json(json, value);
    guid = value;
}

} // namespace Frostmere
