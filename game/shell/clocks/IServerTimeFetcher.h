#pragma once
// One request for the time server's Unix time. The answer comes back on the main thread; a
// cancelled fetch never calls back. Kept as callback + cancel so a coroutine task can wrap it.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace Frostmere {

class FetchCancel {
public:
    FetchCancel() = default;
    explicit FetchCancel(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
    void Cancel() {
        if (auto cancel = std::exchange(_cancel, {})) cancel();
    }

private:
    std::function<void()> _cancel;
};

class IServerTimeFetcher {
public:
    using Callback = std::function<void(std::optional<std::int64_t> unixSeconds)>;
    virtual ~IServerTimeFetcher() = default;
    virtual FetchCancel FetchServerEpochAsync(Callback onDone) = 0;
};

} // namespace Frostmere
