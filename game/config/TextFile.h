#pragma once
// Reads data-set files as UTF-8 text: a byte-order mark selects UTF-8 or UTF-16 (either order),
// otherwise UTF-8. Files over a size limit are refused, so a stray download cannot eat memory.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere::Runtime::Database {

class TextFile {
public:
    static constexpr std::uintmax_t MaximumBytes = 16u * 1024u * 1024u;

    // The whole text; nullopt (with the reason in `error`) when it cannot be read.
    static std::optional<std::string> Read(const std::filesystem::path& path, std::string& error);
    // Raw bytes to UTF-8 by the byte-order mark, which is dropped.
    static std::string Decode(std::string_view bytes);
    // Lines split at CR, LF or CR LF.
    static std::vector<std::string> SplitLines(std::string_view text);
};

} // namespace Frostmere::Runtime::Database
