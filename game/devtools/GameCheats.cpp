/*
 * Carries out the page's actions on level, run count, debug clocks, seen popups and stored
 * progress, working directly on the game's services and local storage. DrawCategory reads the
 * figures it shows from those services and runs an action in the same pass in which its button
 * reports a click. Between passes the page keeps the typed level and whether a wipe is awaiting
 * its second click.
 */
#include "game/devtools/GameCheats.h"

#include "engine/core/Log.h"
#include "game/devtools/CheatManager.h"
#include "game/levels/ILevelsManager.h"
#include "game/notifications/NotificationsManager.h"
#include "game/run/GameOverProcessor.h"
#include "game/run/player/TutorialManagerLegacy.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/clocks/TimeProviderCheatOffset.h"
#include "game/shell/counters/CoreRunCounter.h"
#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace Frostmere::Runtime::Cheats {

bool GameCheats::SetLevel(int levelNumber) {
    // Out-of-range numbers are refused before the queue moves or a level loads.
    if (levelNumber < 1 || levelNumber > MaxLevel) return false;
    // Level numbers start at 1 and the index at 0, so level 5 walks to index 4.
    const int target = levelNumber - 1;
    // The queue only steps one level at a time; a step that does not move ends the walk.
    for (int guard = 0; _levels.OverallLevelIndex() != target && guard <= 2 * MaxLevel; ++guard) {
        // Compared after the step to notice a queue that is stuck. The guard covers the other
        // case, a queue that keeps moving but misses the target: it ends the walk after 2 *
        // MaxLevel + 1 steps.
        const int before = _levels.OverallLevelIndex();
        if (before < target) _levels.SetNextLevel();
        else _levels.SetPreviousLevel();
        if (_levels.OverallLevelIndex() == before) break;
    }
    const bool reached = _levels.OverallLevelIndex() == target;
    Engine::Log::Info("[GameCheats] Level set to {} (overall index {})", levelNumber, _levels.OverallLevelIndex());
    // Runs even when the walk stopped short, loading the level it ended on; the return value tells
    // the caller whether that is the requested one.
    _levels.LoadLevel();
    return reached;
}

void GameCheats::AddRuns(int count) {
    // Reports each run separately through the counter's own start call; a count of zero or less
    // adds none.
    for (int i = 0; i < count; ++i) _runs.OnRunStarted();
    Engine::Log::Info("[GameCheats] Added {} runs: {} in all", count, _runs.TotalCoreRuns());
}

void GameCheats::MoveClock(double hours) {
    // Rounded to the nearest tick, and negative hours move the clocks back.
    const TimeSpan by{static_cast<std::int64_t>(std::llround(hours * static_cast<double>(TimeSpan::TicksPerHour)))};
    // Each clock adds the step to its own offset, so both move by the same amount and any
    // difference between them remains.
    _timeOffset.SetOffset(TimeSpan{_timeOffset.Offset().ticks + by.ticks});
    GameTime::SetOffset(TimeSpan{GameTime::Offset().ticks + by.ticks});
    Engine::Log::Info("[GameCheats] Debug clocks moved by {} h", hours);
}

void GameCheats::ResetClock() {
    _timeOffset.SetOffset(TimeSpan{0});
    GameTime::SetOffset(TimeSpan{0});
}

void GameCheats::ClearSeenPopups() {
    LocalStorage::SetBool("ice_tutor", false);
    Frostmere::TutorialManagerLegacy::Init();
    LocalStorage::DeleteKey(Frostmere::GameOverProcessor::FIRST_REVIEW_KEY);
    LocalStorage::DeleteKey(Frostmere::GameOverProcessor::FIRST_REVIEW_LEVEL_KEY);
    LocalStorage::DeleteKey(Frostmere::GameOverProcessor::SECOND_REVIEW_KEY);
    LocalStorage::DeleteKey(Frostmere::Notifications::NotificationsManager::DONT_ASK_AGAIN_KEY);
    Engine::Log::Info("[GameCheats] Seen popups cleared");
}

void GameCheats::ResetProgress() {
    Engine::Log::Info("[GameCheats] Progress reset");
    LocalStorage::DeleteAllAndRaiseCleared();
}

void GameCheats::DrawCategory() {
    CheatManager::SectionHeader("Level");
    CheatManager::Label(fmt::format("Current level: {}", _levels.OverallLevelIndex() + 1));
    _levelText = CheatManager::TextField(_levelText);
    if (CheatManager::Button("Set Level", 56)) {
        int number = 0;
        const auto [end, error] = std::from_chars(_levelText.data(), _levelText.data() + _levelText.size(), number);
        // The whole text must be a number: "12a" parses as 12 but stops before the end, and empty
        // text is an error. SetLevel runs only once both tests pass, and its own failure ends in
        // the same warning.
        if (error != std::errc() || end != _levelText.data() + _levelText.size() || !SetLevel(number))
            Engine::Log::Warning("[GameCheats] Not a level to go to: '{}'", _levelText);
    }
    CheatManager::SectionHeader("Runs");
    CheatManager::Label(fmt::format("Runs: {}", _runs.TotalCoreRuns()));
    const auto [one, ten] = CheatManager::ButtonPair("+1 Run", "+10 Runs", 56);
    if (one) AddRuns(1);
    if (ten) AddRuns(10);
    CheatManager::SectionHeader("Debug Clock");
    CheatManager::Label(fmt::format("Offset: {:.2f} h   Game time: {}",
                                    static_cast<double>(_timeOffset.Offset().ticks) / static_cast<double>(TimeSpan::TicksPerHour),
                                    GameTime::Now().ToRoundTrip().substr(0, 19)));
    const auto [hour, day] = CheatManager::ButtonPair("+1 Hour", "+1 Day", 56);
    if (hour) MoveClock(1);
    if (day) MoveClock(24);
    const auto [back, reset] = CheatManager::ButtonPair("-1 Day", "Reset Clock", 56);
    if (back) MoveClock(-24);
    if (reset) ResetClock();
    CheatManager::SectionHeader("Popups");
    if (CheatManager::Button("Clear Seen Popups", 56)) ClearSeenPopups();
    CheatManager::SectionHeader("Progress");
    // A wipe asks twice.
    if (!_confirmReset) {
        // The first click only arms the wipe; the two answers appear on the next pass.
        if (CheatManager::Button("Reset Progress", 56, {1, 0.45f, 0.45f, 1})) _confirmReset = true;
    } else {
        const auto [yes, no] = CheatManager::ButtonPair("Wipe Everything", "Keep", 56);
        if (yes) ResetProgress();
        // Either answer disarms it, so another wipe again takes two clicks.
        if (yes || no) _confirmReset = false;
    }
}

} // namespace Frostmere::Runtime::Cheats
