#pragma once
// Owns every persistent timer by key, updates them once per second of real time, announces
// completions after each pass, and writes them all to "game_data_01.dat" in the saves folder
// (atomically, keeping the previous copy). The game makes one when storage opens; the timers
// system drives it and the container hands it out.
#include "game/shell/timers/Timer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Frostmere {

class TimersManager {
public:
    static constexpr const char* SAVE_NAME = "game_data_01";

    // Loads what the saves folder holds; storage must be open.
    TimersManager();
    TimersManager(const TimersManager&) = delete;
    TimersManager& operator=(const TimersManager&) = delete;
    static std::filesystem::path FilePath();

    bool TryGetTimer(const std::string& key, std::shared_ptr<Timer>& timer) const;
    // Replaces any timer under the same key.
    void Add(std::shared_ptr<Timer> timer);
    void SaveNow();

    // Replaces any timer under the key. Starting does not save.
    std::shared_ptr<Timer> Start(const std::string& key, float duration);
    void Remove(const std::string& key);

    // One update pass on the game clock: every timer updated, then the run-out ones completed.
    void Pass();
    // Runs a pass once a whole second of real time has gone by.
    void AdvanceRealTime(double seconds);

    const std::vector<std::shared_ptr<Timer>>& Timers() const { return _timers; }

private:
    void Load();

    std::vector<std::shared_ptr<Timer>> _timers;
    double _sincePass = 0;
};

} // namespace Frostmere
