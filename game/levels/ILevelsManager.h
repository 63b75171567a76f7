/*
 * A pure interface for moving through the levels. Some calls report the position in the queue and
 * the loaded level's controller, some step that position, and others load a scene or restore from
 * storage. LevelController is only forward-declared here, so code that calls into the controller
 * must include its header as well.
 */
#pragma once
// Which level the player plays: the level queue, the overall counter, and loading the current one.
#include "engine/core/Math.h"
#include "game/shell/types/LevelInfo.h"

#include <string>
#include <string_view>
#include <vector>

namespace Frostmere::Runtime::Features::Levels {

class LevelController;

class ILevelsManager {
public:
    virtual ~ILevelsManager() = default;
    virtual LevelController* CurrentLoadedLevelController() const = 0;
    virtual bool IsLevelLoaded() const = 0;
    virtual int LevelIndex() const = 0;
    virtual int OverallLevelIndex() const = 0;
    virtual const LevelInfo& CurrentLevelInfo() const = 0;
    virtual int LevelsCount() const = 0;
    virtual std::vector<std::string> GetUpcomingSceneNames(int count) const = 0;
    virtual void Restart() = 0;
    virtual void Finish(const Engine::Vector3& position) = 0;
    virtual void SetNextLevel() = 0;
    virtual void SetPreviousLevel() = 0;
    virtual void LoadLevel() = 0;
    virtual void LoadLevel(std::string_view sceneName) = 0;
    virtual void LoadEventScene(std::string_view sceneName) = 0;
    virtual void RestoreFromStorage() = 0;
};

} // namespace Frostmere::Runtime::Features::Levels
