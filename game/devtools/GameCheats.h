#pragma once
// The panel's page "Progress": the cheats over what the game keeps today — the level, the run
// count, the debug clocks, the popups already seen, and wiping the progress. Later features
// bring their own pages through the same road (an ICheatCategory registered with the scene).
#include "game/devtools/ICheatCategory.h"

#include <string>

namespace Frostmere {
class CoreRunCounter;
class TimeProviderCheatOffset;
} // namespace Frostmere
namespace Frostmere::Runtime::Features::Levels {
class ILevelsManager;
}

namespace Frostmere::Runtime::Cheats {

class GameCheats final : public ICheatCategory {
public:
    static constexpr int MaxLevel = 9999;

    GameCheats(Features::Levels::ILevelsManager& levels, CoreRunCounter& runs, TimeProviderCheatOffset& timeOffset)
        : _levels(levels), _runs(runs), _timeOffset(timeOffset) {}
    const std::string& Name() const override { return _name; }
    void Begin() override {}
    void End() override {}
    void DrawCategory() override;

    // Steps the level queue to this overall level (1-based, as the menu shows it) and loads it.
    // False when the number is out of range or the queue cannot step back that far.
    bool SetLevel(int levelNumber);
    void AddRuns(int count);
    // Moves both debug clocks (the container's and the static game clock) by this many hours.
    void MoveClock(double hours);
    void ResetClock();
    // The one-time popups and prompts show again: the ice tutorial, the rating prompts and the
    // notification permission question.
    void ClearSeenPopups();
    void ResetProgress();

private:
    std::string _name = "Progress";
    Features::Levels::ILevelsManager& _levels;
    CoreRunCounter& _runs;
    TimeProviderCheatOffset& _timeOffset;
    std::string _levelText = "1";
    bool _confirmReset = false;
};

} // namespace Frostmere::Runtime::Cheats
