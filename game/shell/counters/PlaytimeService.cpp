/*
 * Adds up play time on the unscaled clock. Start reads the stored total and sets a mark; Save
 * folds the time since that mark into the total, moves the mark and writes the result. Tick, focus
 * loss and Dispose all lead to Save, and the current total is the folded part plus the time since
 * the mark.
 */
#include "game/shell/counters/PlaytimeService.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>

namespace Frostmere {

PlaytimeService::PlaytimeService(const Engine::Time& time, bool verboseLogs) : _time(time), _verbose(verboseLogs) {}

void PlaytimeService::Start() {
    _startMark = _time.UnscaledSeconds();
    _loaded = LocalStorage::GetFloat(Key, 0);
    _nextAutoSave = _time.GameSeconds() + AutoSaveSeconds;
    _running = true;
    if (_verbose) Engine::Log::Info("[PlaytimeService] Started. Initial playtime: {:.2f}s", _loaded);
}

void PlaytimeService::Tick() {
    if (!_running || _time.GameSeconds() < _nextAutoSave) return;
    // The next due time counts from now, so one long frame causes a single save.
    _nextAutoSave = _time.GameSeconds() + AutoSaveSeconds;
    Save();
    if (_verbose) Engine::Log::Info("[PlaytimeService] Periodic auto-save completed. Total: {:.2f}s", TotalPlaytime());
}

void PlaytimeService::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) return;
    if (_verbose) Engine::Log::Info("[PlaytimeService] Application lost focus. Triggering save.");
    Save();
}

void PlaytimeService::Dispose() {
    if (!_running) return;
    _running = false;
    Save();
    if (_verbose) Engine::Log::Info("[PlaytimeService] Disposed and final data saved.");
}

void PlaytimeService::Save() {
    const double now = _time.UnscaledSeconds();
    if (now == 0) return;
    _loaded += static_cast<float>(std::max(0.0, now - _startMark));
    // Moving the mark keeps seconds from being added twice: with 100 loaded and the mark at 10, a
    // save at 40 gives 130 and another at 40 adds 0.
    _startMark = now;
    LocalStorage::SetFloat(Key, _loaded);
    if (_verbose) Engine::Log::Info("[PlaytimeService] Data persisted to LocalStorage. Total accumulated: {:.2f}s", _loaded);
}

float PlaytimeService::TotalPlaytime() const { return _loaded + SessionPlaytime(); }
float PlaytimeService::SessionPlaytime() const { return static_cast<float>(_time.UnscaledSeconds() - _startMark); }

} // namespace Frostmere
