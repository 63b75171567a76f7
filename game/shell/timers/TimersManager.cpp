#include "game/shell/timers/TimersManager.h"

#include "game/shell/storage/LocalStorage.h"

#include "engine/core/Log.h"
#include "engine/storage/RecordFile.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/clocks/TrustedTime.h"
#include "game/shell/storage/Binary.h"
#include "game/shell/timers/TimersFile.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {
namespace {

bool IsReadable(std::span<const std::uint8_t> bytes) { return TimersFile::Decode(bytes).has_value(); }

} // namespace

TimersManager::TimersManager() {
    Engine::Log::Info("[Timers Manager]: Create Instance");
    Load();
}

std::filesystem::path TimersManager::FilePath() { return Binary::DefaultPath() / (std::string(SAVE_NAME) + ".dat"); }

void TimersManager::Load() {
    const auto path = FilePath();
    if (!Engine::RecordFile::Exists(path)) return;
    auto read = Engine::RecordFile::Read(path, IsReadable);
    // The record file has said once that neither copy reads; the timers start empty.
    if (!read) return;
    auto records = TimersFile::Decode(read->bytes);
    const DateTime now = GameTime::Now();
    _timers.clear();
    for (auto& record : *records) {
        std::shared_ptr<Timer> existing;
        if (TryGetTimer(record.key, existing)) {
            // The timers read so far stay; the rest are dropped and the next save rewrites the file.
            Engine::Log::Error("[Timers Manager]: An item with the same key has already been added. Key: {}", record.key);
            break;
        }
        record.isPaused = false;
        auto timer = std::make_shared<Timer>(std::move(record));
        timer->Update(now);
        _timers.push_back(std::move(timer));
    }
}

bool TimersManager::TryGetTimer(const std::string& key, std::shared_ptr<Timer>& timer) const {
    for (const auto& t : _timers)
        if (t->Key() == key) {
            timer = t;
            return true;
        }
    return false;
}

void TimersManager::Add(std::shared_ptr<Timer> timer) {
    Remove(timer->Key());
    _timers.push_back(std::move(timer));
}

std::shared_ptr<Timer> TimersManager::Start(const std::string& key, float duration) {
    auto timer = std::make_shared<Timer>(key, duration);
    Add(timer);
    return timer;
}

void TimersManager::Remove(const std::string& key) {
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [&](const auto& t) { return t->Key() == key; }), _timers.end());
}

void TimersManager::SaveNow() {
    // The timers are only as good as the clock under them: its mark goes out with them.
    TrustedTime::Save();
    std::vector<TimerRecord> records;
    records.reserve(_timers.size());
    for (const auto& t : _timers) records.push_back(t->Record());
    try {
        Engine::RecordFile::Write(FilePath(), TimersFile::Encode(records), IsReadable);
    } catch (const std::exception& e) {
        // The timers stay in memory and go out with the next save.
        LocalStorage::ReportSaveFailed("the timers file", e.what());
    }
}

void TimersManager::Pass() {
    const DateTime now = GameTime::Now();
    const auto timers = _timers;
    std::vector<std::shared_ptr<Timer>> runOut;
    for (const auto& timer : timers) {
        timer->Update(now);
        if (timer->SecondsRemaining() <= 0) runOut.push_back(timer);
    }
    // Handlers may start, remove or replace timers; the walk above is already over.
    for (const auto& timer : runOut) timer->Complete();
}

void TimersManager::AdvanceRealTime(double seconds) {
    // Passes read the clock, so after a long hitch one pass catches up.
    _sincePass += seconds;
    if (_sincePass < 1.0) return;
    _sincePass = std::fmod(_sincePass, 1.0);
    Pass();
}

} // namespace Frostmere
