/*
 * Answers which version and commit this build is, from values fixed at compile time and from a
 * small text file. The macros have defaults, so the code also compiles when the build defines none
 * of them.
 */
#include "game/devtools/MetaInfo.h"

#include <fstream>
#include <sstream>

#ifndef BRINDLE_COMMIT
#define BRINDLE_COMMIT "unknown"
#endif
#ifndef BRINDLE_GENERATED_CONTENT_DIR
#define BRINDLE_GENERATED_CONTENT_DIR ""
#endif
#ifndef BRINDLE_VERSION
#define BRINDLE_VERSION "0.0.0"
#endif

namespace Frostmere {

// Returns no value if the file can't be opened and an empty string if it is blank. At most 4096
// bytes are read, so longer text is cut.
std::optional<std::string> MetaInfo::ReadText(const std::filesystem::path& content, const std::string& fileName) {
    std::ifstream in(content / fileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file leaves zero bytes behind the text, which the trim wouldn't remove.
    text.resize(static_cast<std::size_t>(in.gcount()));
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::string> MetaInfo::BuildSha(const std::filesystem::path& content) {
    // A shipped content folder carries the file; a build tree writes it beside its generated content.
    if (auto sha = ReadText(content, BuildShaFile)) return sha;
    return ReadText(GeneratedContentFolder(), BuildShaFile);
}

std::filesystem::path MetaInfo::GeneratedContentFolder() { return BRINDLE_GENERATED_CONTENT_DIR; }

std::string MetaInfo::ConfiguredCommit() { return BRINDLE_COMMIT; }
std::string MetaInfo::Version() { return BRINDLE_VERSION; }

} // namespace Frostmere
