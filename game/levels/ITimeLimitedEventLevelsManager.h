#pragma once
// The switch into and out of time-limited event levels.
#include <string>
#include <vector>

namespace Frostmere {
class UpgradePrefsInt;
}

namespace Frostmere::Runtime::Features::Levels {

class ITimeLimitedEventLevelsManager {
public:
    virtual ~ITimeLimitedEventLevelsManager() = default;
    virtual const std::string& CurrentEventRunKey() const = 0;
    virtual void LoadEventLevel(const std::string& eventRunKey, const std::vector<UpgradePrefsInt*>& eventUpgrades,
                                const std::string& eventSceneName, const std::string& eventMusic) = 0;
    virtual void BackToNormalGame() = 0;
    // True from a switch's request until its level has begun loading (the fade runs first).
    virtual bool IsSwitching() const { return false; }
    // True while an event level is played; read everywhere to tell it from the normal game.
    virtual bool IsEventActive() const = 0;
};

} // namespace Frostmere::Runtime::Features::Levels
