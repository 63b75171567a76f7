/*
 * Keeps a prepared request and the id of the fetch in flight, so that the fetcher's lifetime
 * bounds that of its callback.
 */
#pragma once
// Fetches the remote-configuration document with one GET through the engine's HTTP client.
#include "engine/net/HttpClient.h"
#include "engine/remoteconfig/IRemoteConfigFetcher.h"

#include <optional>
#include <string>

namespace Engine {

class HttpRemoteConfigFetcher final : public IRemoteConfigFetcher {
public:
    HttpRemoteConfigFetcher(HttpClient& http, HttpRequest request) : _http(http), _request(std::move(request)) {}
    ~HttpRemoteConfigFetcher() override;
    // Not copyable, because the pending callback captures this and one object must own the
    // cancellation.
    HttpRemoteConfigFetcher(const HttpRemoteConfigFetcher&) = delete;
    HttpRemoteConfigFetcher& operator=(const HttpRemoteConfigFetcher&) = delete;

    void Fetch(Done done) override;

private:
    // Must outlive the fetcher, whose destructor may call Cancel on it.
    HttpClient& _http;
    HttpRequest _request;
    std::optional<HttpClient::RequestId> _running;
};

} // namespace Engine
