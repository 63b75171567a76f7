#pragma once
// Reads a downloaded file for the developer panel. The path comes from remote configuration, so
// it is outside input: only a relative path without ".." that resolves (links included) to a
// regular file inside the download folder is read, at most MaxBytes of it, and the text is made
// printable and cut to MaxShownChars before anything shows it.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Frostmere::Runtime::CheatsAB {

class RemoteFileReader {
public:
    static constexpr std::size_t MaxBytes = 256 * 1024;
    static constexpr std::size_t MaxShownChars = 8000;

    enum class Refusal { None, Absolute, ParentSegment, Outside, Missing, NotAFile, TooLarge, Unreadable };
    struct Result {
        Refusal refusal = Refusal::None;
        std::string text; // printable, truncated
    };

    // The file's path when `path` may be read inside `folder`; otherwise the reason.
    static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& folder, std::string_view path,
                                                        Refusal& refusal);
    static Result Read(const std::filesystem::path& folder, std::string_view path);
    // Control characters and broken UTF-8 become '?', tabs and line breaks stay; longer text is
    // cut at a character boundary and marked.
    static std::string Printable(std::string_view bytes, std::size_t maxChars = MaxShownChars);
    static const char* Describe(Refusal refusal);

    // A "fileConfig_" value: remote file name to local path. Non-text entries are skipped;
    // nullopt when it is not a JSON object, with the reason in error.
    static std::optional<std::map<std::string, std::string>> ParseFileConfig(std::string_view json, std::string& error);
};

} // namespace Frostmere::Runtime::CheatsAB
