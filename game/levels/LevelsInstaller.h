#pragma once
// The levels' services of the game scene: downloads, the attempt and core-run counters and the
// level progress. The levels manager itself is a core service.
#include "engine/di/IInstaller.h"
#include "game/levels/LevelDownloadService.h"
#include "game/levels/LevelsManager.h"

#include <memory>

namespace Frostmere::Runtime::Features::Levels {

class LevelsInstaller final : public Engine::IInstaller {
public:
    LevelsInstaller(Downloading::LevelDownloadConfig levelDownloadConfig, LevelsEnvironment environment)
        : _levelDownloadConfig(levelDownloadConfig), _environment(std::move(environment)) {}
    void Install(Engine::ContainerBuilder& builder) override;

private:
    Downloading::LevelDownloadConfig _levelDownloadConfig;
    LevelsEnvironment _environment;
};

} // namespace Frostmere::Runtime::Features::Levels
