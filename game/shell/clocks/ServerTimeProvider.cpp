/*
 * Turns a single server answer into a running clock by pairing it with the real-time counter's
 * reading on arrival. Initialize may use the early shared request, while regaining focus asks the
 * fetcher afresh; both end in OnResult, which replaces the pair. UtcNow may be read only once an
 * answer has made the provider valid.
 */
#include "game/shell/clocks/ServerTimeProvider.h"

#include "engine/core/Log.h"

#include <chrono>
#include <stdexcept>

namespace Frostmere {

double ServerTimeProvider::ProcessRealtime() {
    // Counting starts at the first call, not at process start; that suffices because UtcNow uses
    // only differences between readings.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ServerTimeProvider::ServerTimeProvider(IServerTimeFetcher& fetcher, const TimeProviderCheatOffset& offset,
                                       std::function<double()> realtimeSinceStartup, bool verboseLogs)
    : _fetcher(fetcher), _offset(offset),
      _realtime(realtimeSinceStartup ? std::move(realtimeSinceStartup) : std::function<double()>(&ProcessRealtime)),
      _verbose(verboseLogs) {}

ServerTimeProvider::~ServerTimeProvider() { Dispose(); }

void ServerTimeProvider::Initialize() { Fetch(true); }

void ServerTimeProvider::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) Fetch(false);
}

void ServerTimeProvider::Dispose() {
    if (_isDisposed) return;
    _isDisposed = true;
    // Raising the generation makes any callback still on its way fail its check, in addition to
    // the cancel below.
    ++_fetchGeneration;
    _fetchCancel.Cancel();
    _early.reset();
}

// A newer fetch cancels the older one, so only the latest answer is stored.
void ServerTimeProvider::Fetch(bool mayUseEarlyRequest) {
    if (_isDisposed) return;
    _fetchCancel.Cancel();
    const std::uint64_t generation = ++_fetchGeneration;
    auto onDone = [this, generation](std::optional<std::int64_t> epoch) {
        // The generation is compared before anything is stored, so a late answer to a superseded
        // fetch is dropped.
        if (generation != _fetchGeneration || _isDisposed) return;
        OnResult(epoch);
    };
    std::shared_ptr<EarlyServerTimeFetcher::SharedFetch> early;
    // The shared request keeps its first answer for good, so a refresh on focus must not take this
    // branch.
    if (mayUseEarlyRequest && EarlyServerTimeFetcher::TryConsume(early)) {
        _early = early;
        _fetchCancel = early->Subscribe(std::move(onDone));
    } else {
        _fetchCancel = _fetcher.FetchServerEpochAsync(std::move(onDone));
    }
}

void ServerTimeProvider::OnResult(std::optional<std::int64_t> epoch) {
    // The fetcher already refuses answers outside the calendar; this keeps reads safe whatever
    // fetcher is plugged in.
    if (epoch && !DateTime::FromUnixSeconds(*epoch)) {
        Engine::Log::Warning("[ServerTimeProvider] Server time {} is outside the supported dates; ignored", *epoch);
        epoch.reset();
    }
    if (!epoch) {
        if (_verbose) Engine::Log::Warning("[ServerTimeProvider] Failed to fetch server time (null response)");
        // A failed refresh leaves the earlier answer and its validity untouched, so the clock
        // keeps running from it.
        return;
    }
    _serverEpochAtFetch = *epoch;
    _realtimeSinceStartupAtFetch = static_cast<float>(_realtime());
    if (_onAnswer) _onAnswer(*epoch);
    if (_verbose) Engine::Log::Info("[ServerTimeProvider] Successfully fetched server time: {}", *epoch);
    if (!_isServerTimeValid) {
        // The flag is set before the listeners run, so they can already call UtcNow; later answers
        // move the time without notifying them again.
        _isServerTimeValid = true;
        _onValidChanged(true);
    }
}

DateTime ServerTimeProvider::UtcNow() const {
    if (!_isServerTimeValid)
        throw std::logic_error("ServerTimeProvider.UtcNow read while server time is invalid — check IsServerTimeValid first.");
    const float elapsed = static_cast<float>(_realtime()) - _realtimeSinceStartupAtFetch;
    // The dereference relies on OnResult having refused epochs outside the calendar. An epoch of
    // 1700000000 taken at counter 10 and read at counter 25 gives 1700000015, plus the debug
    // offset.
    return DateTime::FromUnixSeconds(_serverEpochAtFetch)->AddSeconds(elapsed) + _offset.Offset();
}

} // namespace Frostmere
