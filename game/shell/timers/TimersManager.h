#pragma once
// Owns every persistent timer by key for the whole process, updates them once per second of real
// time, announces completions after each pass, and writes them all to "game_data_01.dat" in the
// saves folder (atomically, keeping the previous copy).
#include "game/shell/timers/Timer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Frostmere {

class TimersManager {
public:
    static constexpr const char* SAVE_NAME = "game_data_01";

    // Created (and loaded from the saves folder) on first use.
    static TimersManager& Instance();
    static bool HasInstance();
    // Drops the instance without saving: a process end as far as the timers can tell.
    static void DestroyInstance();
    static std::filesystem::path FilePath();

    bool TryGetTimer(const std::string& key, std::shared_ptr<Timer>& timer) const;
    void Add(std::shared_ptr<Timer> timer);
    // Removes whatever timer is stored under that timer's key.
    void Remove(const Timer& timer);
    void SaveNow();

    // One update pass on the game clock: every timer updated, then the run-out ones completed.
    void Pass();
    // Runs a pass once a whole second of real time has gone by.
    void AdvanceRealTime(double seconds);

    const std::vector<std::shared_ptr<Timer>>& Timers() const { return _timers; }

private:
    TimersManager() = default;
    void Load();

    std::vector<std::shared_ptr<Timer>> _timers;
    double _sincePass = 0;
};

} // namespace Frostmere
