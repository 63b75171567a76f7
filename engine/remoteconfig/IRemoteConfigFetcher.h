#pragma once
// Where the remote-configuration document comes from (a local file, a URL).
#include <functional>
#include <string>

namespace Engine {

struct RemoteConfigFetchResult {
    bool ok = false;
    std::string document; // the JSON text when ok
    std::string error;    // why not, when !ok
};

class IRemoteConfigFetcher {
public:
    using Done = std::function<void(const RemoteConfigFetchResult&)>;

    // Destroying the fetcher cancels a fetch that is still running; `done` is then never called.
    virtual ~IRemoteConfigFetcher() = default;
    // Calls `done` once on the main thread: at once, or later from the main loop.
    virtual void Fetch(Done done) = 0;
};

} // namespace Engine
