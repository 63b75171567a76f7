#pragma once
// The 24 task kinds and what feeds them. Most count one bus event each; a few accumulate a
// distance or air time; the upgrade kinds listen to an upgrade level's increases.
#include "game/tasks/TaskModel.h"

#include <vector>

namespace Frostmere {
class PrefsInt;
}

namespace Frostmere::Runtime::Features::Quests {

enum class TaskUpgradeType { Slingshot, Sled, Income, Booster };

// What the kinds need of the rest of the game besides the bus: the active upgrade levels, the
// rewarded-video reports, the skins left to buy and a delay in game time.
class ITaskFeeds {
public:
    virtual ~ITaskFeeds() = default;
    // Null when the active set has no upgrade of that type.
    virtual PrefsInt* ActiveUpgrade(TaskUpgradeType type) = 0;
    virtual CallbackList<bool>& RewardedVideoCompleted() = 0;
    // Skins not owned, not exclusive and priced above 0.
    virtual int PurchasableSkinsCount() const = 0;
    // Runs `then` on the main loop after that many seconds of scaled game time.
    virtual void AfterGameSeconds(float seconds, std::function<void()> then) = 0;
};

// The kind ids, in the order they register.
const std::vector<std::string>& TaskKindIds();
// Registers every kind once.
void RegisterTaskKinds(TaskFactory& factory);

// The login kind's check-in: +1 when the last progress was on another local day.
void CheckInLogin(Task& task);

} // namespace Frostmere::Runtime::Features::Quests
