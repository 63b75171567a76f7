#pragma once
// GET "/" on the time server; the trimmed body is the Unix time in seconds. An empty address
// means there is no server and every fetch yields none.
#include "game/shell/clocks/IServerTimeFetcher.h"

#include <string>
#include <string_view>

namespace Engine {
class HttpClient;
}

namespace Frostmere {

struct ServerTimeSettings {
    std::string address;         // e.g. "https://time.example.com"; empty: no server
    double timeoutSeconds = 5.0;
    bool allowPlainHttpToLoopback = false; // local test servers only
    bool verboseLogs = false;
};

class DefaultServerTimeFetcher : public IServerTimeFetcher {
public:
    DefaultServerTimeFetcher(Engine::HttpClient& http, ServerTimeSettings settings);

    FetchCancel FetchServerEpochAsync(Callback onDone) override;
    const std::string& TimeEndpoint() const { return _endpoint; }

    // A decimal number (sign, point and exponent allowed) truncated to whole seconds; none for
    // anything else, for negative times and for times outside years 1 to 9999.
    static std::optional<std::int64_t> TryParseEpoch(std::string_view text);

private:
    Engine::HttpClient& _http;
    ServerTimeSettings _settings;
    std::string _endpoint;
};

} // namespace Frostmere
