#pragma once
// Starts the one time request during start-up so the answer is ready when the game scene
// composes itself. Every consumer gets the same answer, whenever it asks.
#include "game/shell/clocks/DefaultServerTimeFetcher.h"

#include <memory>
#include <utility>
#include <vector>

namespace Frostmere {

class EarlyServerTimeFetcher {
public:
    // An answer that can be waited on more than once.
    class SharedFetch : public std::enable_shared_from_this<SharedFetch> {
    public:
        bool IsDone() const { return _done; }
        const std::optional<std::int64_t>& Result() const { return _result; }
        // Calls back at once when the answer is in, else when it arrives.
        FetchCancel Subscribe(IServerTimeFetcher::Callback callback);

    private:
        friend class EarlyServerTimeFetcher;
        void Resolve(std::optional<std::int64_t> result);
        bool _done = false;
        std::optional<std::int64_t> _result;
        std::vector<std::pair<std::uint64_t, IServerTimeFetcher::Callback>> _waiting;
        std::uint64_t _nextId = 0;
    };

    static void Bootstrap(Engine::HttpClient& http, ServerTimeSettings settings);
    static bool TryConsume(std::shared_ptr<SharedFetch>& fetch);
    // Forgets the request (tests, or a shutdown before the client goes away).
    static void Reset();
};

} // namespace Frostmere
