#pragma once
// Which build this is: the commit identifier from "build_sha.txt" in the shipped content, or the
// one the build was configured from.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere {

struct CommitEntry {
    std::string shortSha;
    std::string date;
    std::string message;
};
struct LocalChanges {
    bool hasChanges = false;
    std::string statusSummary;
    std::string diffStat;
};
struct CommitHistory {
    std::string headSha;
    std::string headDate;
    std::optional<std::vector<CommitEntry>> commits;
    std::optional<LocalChanges> localChanges;
};

class MetaInfo {
public:
    static constexpr const char* BuildShaFile = "build_sha.txt";
    // The file's text without surrounding white space; nothing when it cannot be read.
    static std::optional<std::string> ReadText(const std::filesystem::path& content, const std::string& fileName);
    // From the content folder, else from the build tree's generated content that the build writes it to.
    static std::optional<std::string> BuildSha(const std::filesystem::path& content);
    static std::filesystem::path GeneratedContentFolder();
    // The commit and version the build was configured from.
    static std::string ConfiguredCommit();
    static std::string Version();
    // This build carries no commit history.
    static std::optional<CommitHistory> History() { return std::nullopt; }
};

} // namespace Frostmere
