#pragma once
// A scene's binary twin: the document the JSON text parses to, in MessagePack, made by the build
// beside a shipped scene so that a level load skips the text's tens of thousands of numbers.
// The twin is used only while it belongs to the text beside it: its header holds the text's
// length and hash, and a twin that does not match (an edited or replaced scene) is ignored.
// Header-only, so the build's level generator writes exactly what the game reads.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::SceneTwin {

inline constexpr std::string_view Magic = "BHSCENE1";
inline constexpr std::size_t HeaderSize = 24; // magic, text length, text hash

// 64-bit FNV-1a over 8-byte words, then the tail bytes: quick enough to check a megabyte per load.
inline std::uint64_t HashText(std::string_view text) {
    constexpr std::uint64_t prime = 1099511628211ull;
    std::uint64_t h = 14695981039346656037ull;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        h = (h ^ word) * prime;
    }
    for (; i < text.size(); ++i) h = (h ^ static_cast<unsigned char>(text[i])) * prime;
    return h;
}

inline void PutU64(std::string& out, std::uint64_t v) {
    for (int b = 0; b < 8; ++b) out.push_back(static_cast<char>((v >> (8 * b)) & 0xffu));
}

inline std::uint64_t GetU64(std::string_view in, std::size_t at) {
    std::uint64_t v = 0;
    for (int b = 0; b < 8; ++b) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + b])) << (8 * b);
    return v;
}

inline std::string Header(std::string_view text) {
    std::string out(Magic);
    PutU64(out, text.size());
    PutU64(out, HashText(text));
    return out;
}

// The twin's MessagePack bytes when it belongs to text; nothing otherwise.
inline std::optional<std::string_view> Payload(std::string_view twin, std::string_view text) {
    if (twin.size() < HeaderSize || twin.substr(0, Magic.size()) != Magic) return std::nullopt;
    if (GetU64(twin, 8) != text.size() || GetU64(twin, 16) != HashText(text)) return std::nullopt;
    return twin.substr(HeaderSize);
}

// "level_1.scene.json" -> "level_1.scene.msgpack"
inline std::string TwinName(std::string_view jsonName) {
    std::string name(jsonName);
    if (name.ends_with(".json")) name.resize(name.size() - 5);
    return name + ".msgpack";
}

} // namespace Engine::SceneTwin
