#pragma once
// Where the remote-configuration document comes from (a local file, a URL). Fetch may run on a
// worker thread: implementations touch no game state.
#include <atomic>
#include <string>

namespace Engine {

struct RemoteConfigFetchResult {
    bool ok = false;
    std::string document; // the JSON text when ok
    std::string error;    // why not, when !ok
};

class IRemoteConfigFetcher {
public:
    virtual ~IRemoteConfigFetcher() = default;
    // `cancel` turns true when the service goes away; long fetches should give up then.
    virtual RemoteConfigFetchResult Fetch(const std::atomic<bool>& cancel) = 0;
    // Whether Fetch may block for a while (then it runs off the main thread).
    virtual bool IsSlow() const { return false; }
};

} // namespace Engine
