#pragma once
// UTC time taken from the time server once and advanced by the real-time counter since start-up.
// Invalid until the first good answer, valid from then on for the provider's life.
#include "game/shell/clocks/EarlyServerTimeFetcher.h"
#include "game/shell/clocks/IServerTimeFetcher.h"
#include "game/shell/clocks/IServerTimeProvider.h"
#include "game/shell/clocks/TimeProviderCheatOffset.h"

#include "engine/di/EntryPoints.h"

#include <cstdint>
#include <functional>

namespace Frostmere {

class ServerTimeProvider : public IServerTimeProvider, public Engine::IInitializable, public Engine::IDisposable {
public:
    // realtimeSinceStartup: seconds of the device's monotonic counter (defaults to the process clock).
    ServerTimeProvider(IServerTimeFetcher& fetcher, const TimeProviderCheatOffset& offset,
                       std::function<double()> realtimeSinceStartup = {}, bool verboseLogs = false);
    ~ServerTimeProvider() override;
    ServerTimeProvider(const ServerTimeProvider&) = delete;
    ServerTimeProvider& operator=(const ServerTimeProvider&) = delete;

    // Throws std::logic_error while invalid.
    DateTime UtcNow() const override;
    bool IsServerTimeValid() const override { return _isServerTimeValid; }
    CallbackList<bool>& OnServerTimeValidChanged() override { return _onValidChanged; }

    // Container entry points; focus comes from the application.
    void Initialize() override;
    void OnApplicationFocus(bool hasFocus);
    void Dispose() override;

    static double ProcessRealtime();
    // Hears every good answer (Unix seconds): the trusted time adopts them.
    void SetOnAnswer(std::function<void(std::int64_t)> onAnswer) { _onAnswer = std::move(onAnswer); }

private:
    void Fetch(bool mayUseEarlyRequest);
    void OnResult(std::optional<std::int64_t> epoch);

    IServerTimeFetcher& _fetcher;
    const TimeProviderCheatOffset& _offset;
    std::function<double()> _realtime;
    bool _verbose;
    std::int64_t _serverEpochAtFetch = 0;
    float _realtimeSinceStartupAtFetch = 0;
    bool _isServerTimeValid = false;
    bool _isDisposed = false;
    std::uint64_t _fetchGeneration = 0;
    FetchCancel _fetchCancel;
    std::shared_ptr<EarlyServerTimeFetcher::SharedFetch> _early;
    CallbackList<bool> _onValidChanged;
    std::function<void(std::int64_t)> _onAnswer;
};

} // namespace Frostmere
