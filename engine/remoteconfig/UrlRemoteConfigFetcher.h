#pragma once
// Fetches the remote-configuration document with one HTTP(S) GET (TLS verification on).
#include "engine/remoteconfig/IRemoteConfigFetcher.h"

#include <string>

namespace Engine {

class UrlRemoteConfigFetcher final : public IRemoteConfigFetcher {
public:
    UrlRemoteConfigFetcher(std::string url, float timeoutSeconds)
        : _url(std::move(url)), _timeoutSeconds(timeoutSeconds) {}
    RemoteConfigFetchResult Fetch(const std::atomic<bool>& cancel) override;
    bool IsSlow() const override { return true; }

    static constexpr std::size_t MaximumBytes = 4u * 1024u * 1024u;

private:
    std::string _url;
    float _timeoutSeconds;
};

} // namespace Engine
