#pragma once
// The panel's page "Git Info": the build's identity, and its recent commits and local changes
// when the build carries them (this one does not, so the page shows its fallbacks).
#include "game/devtools/ICheatCategory.h"
#include "game/devtools/MetaInfo.h"

#include <filesystem>

namespace Frostmere::Runtime::Cheats {

class GitInfoCheats final : public ICheatCategory {
public:
    explicit GitInfoCheats(std::filesystem::path content) : _content(std::move(content)) {}
    const std::string& Name() const override { return _name; }
    void Begin() override {}
    void End() override {}
    void DrawCategory() override;

    static std::string FormatForLog(const CommitHistory& history);

private:
    std::string _name = "Git Info";
    std::filesystem::path _content;
    std::optional<CommitHistory> _cachedHistory;
    bool _isLoaded = false;
    std::optional<std::string> _buildSha;
};

} // namespace Frostmere::Runtime::Cheats
