#pragma once
// A whole file in memory, read in one call (an istreambuf_iterator range copies byte by byte).
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace Engine {

inline std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

} // namespace Engine
