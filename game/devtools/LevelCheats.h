#pragma once
// The panel's page "Levels": where the player stands in the level queue, stepping to the
// previous or next level, and every level scene that can be loaded: the level list's, then the
// numbered scenes only the content catalog holds. Scenes still to download show their size and
// can be fetched from here; a running download shows its progress.
#include "engine/async/FlowSlot.h"
#include "game/devtools/ICheatCategory.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {
class GameManager;
}
namespace Frostmere::Runtime::Features::Levels {
class ILevelsManager;
namespace Downloading {
class ILevelDownloadService;
}
} // namespace Frostmere::Runtime::Features::Levels

namespace Frostmere::Runtime::Cheats {

class LevelCheats final : public ICheatCategory {
public:
    static constexpr const char* EXTRA_LEVEL_PREFIX = "level_";
    static constexpr float BYTES_IN_MB = 1048576.0f;

    struct Row {
        std::string displayName;
        std::string sceneName;
        bool extra = false;
    };
    // The content catalog's text keys that locate scenes.
    using SceneKeys = std::function<std::vector<std::string>()>;

    LevelCheats(GameManager& gameManager, Features::Levels::ILevelsManager& levelsManager,
                Features::Levels::Downloading::ILevelDownloadService& downloadService, SceneKeys sceneKeys);

    const std::string& Name() const override { return _name; }
    void Begin() override {}
    void End() override { _sizes.Cancel(); }
    void DrawCategory() override;

    static bool IsNumberedLevelName(std::string_view name);
    static int ExtractNumber(std::string_view name);
    // Less-than: by number, then by name.
    static bool CompareLevelNames(std::string_view a, std::string_view b);
    // The rows as the page shows them, built on first use.
    const std::vector<Row>& Rows();
    std::string HeaderText() const;

private:
    void BuildLevelList();
    void DrawLevelRow(const Row& row);
    void DrawPendingRow(const Row& row, const std::string& label, bool canStart);

    std::string _name = "Levels";
    GameManager& _gameManager;
    Features::Levels::ILevelsManager& _levelsManager;
    Features::Levels::Downloading::ILevelDownloadService& _downloadService;
    SceneKeys _sceneKeys;
    std::optional<std::vector<Row>> _levels;
    Engine::FlowSlot _sizes;
};

} // namespace Frostmere::Runtime::Cheats
