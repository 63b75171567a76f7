#pragma once
// The desktop remote configuration: values from a JSON document (a local file or a URL, both
// settings). The document is one JSON object; each member is a value, kept as text (a member that
// is not a string keeps its compact JSON form, so "fileConfig_" lists can be written inline).
// With no source the service is ready at once with no values.
#include "engine/core/ListenerList.h"
#include "engine/remoteconfig/IRemoteConfig.h"
#include "engine/remoteconfig/IRemoteConfigFetcher.h"
#include "engine/remoteconfig/RemoteConfigSettings.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Engine {

class HttpClient;

class RemoteConfigService final : public IRemoteConfig {
public:
    // A URL source needs `http` (the engine's HTTP client, polled by the main loop).
    explicit RemoteConfigService(RemoteConfigSettings settings, HttpClient* http = nullptr);
    // Takes a fetcher of its own choosing (tests, other transports); null means no source.
    RemoteConfigService(RemoteConfigSettings settings, std::unique_ptr<IRemoteConfigFetcher> fetcher);
    ~RemoteConfigService() override;
    RemoteConfigService(const RemoteConfigService&) = delete;
    RemoteConfigService& operator=(const RemoteConfigService&) = delete;

    // Starts the fetch; subscribe to the ready signal before this. A local file is read at once;
    // a URL answers later, on the main thread, when the HTTP client is polled.
    void Start();

    bool IsReady() const override { return _ready; }
    [[nodiscard]] Connection SubscribeReady(ReadyCallback callback) override { return _readyCallbacks.Add(std::move(callback)); }
    std::string GetValue(std::string_view name) const override;
    const std::filesystem::path& DownloadFolder() const override { return _settings.downloadFolder; }

    // The values of a document; nullopt (with the reason in `error`) when it is not a JSON object.
    static std::optional<std::map<std::string, std::string, std::less<>>> ParseDocument(std::string_view document,
                                                                                        std::string& error);

private:
    void Finish(const RemoteConfigFetchResult& result);

    RemoteConfigSettings _settings;
    std::unique_ptr<IRemoteConfigFetcher> _fetcher;
    std::map<std::string, std::string, std::less<>> _values;
    std::string _document;
    bool _ready = false;
    bool _started = false;
    ListenerList<const std::string&> _readyCallbacks;
};

} // namespace Engine
