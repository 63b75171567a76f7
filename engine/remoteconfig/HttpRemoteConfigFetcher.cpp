/*
 * Starts an HTTP GET and translates its response into a fetch result, remembering the request so
 * that destruction can cancel it.
 */
#include "engine/remoteconfig/HttpRemoteConfigFetcher.h"

namespace Engine {

HttpRemoteConfigFetcher::~HttpRemoteConfigFetcher() {
    if (_running) _http.Cancel(*_running);
}

void HttpRemoteConfigFetcher::Fetch(Done done) {
    _running = _http.Get(_request, [this, done = std::move(done)](const HttpResponse& response) {
        // Cleared before done runs, so the destructor does not cancel a request that has already
        // answered.
        _running.reset();
        if (!response.ok) {
            std::string error = response.error;
            if (error.empty()) error = "HTTP status " + std::to_string(response.status);
            done(RemoteConfigFetchResult{false, {}, error});
            return;
        }
        done(RemoteConfigFetchResult{true, response.body, {}});
    });
}

} // namespace Engine
