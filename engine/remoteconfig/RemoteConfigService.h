#pragma once
// The desktop remote configuration: values from a JSON document (a local file or a URL, both
// settings). The document is one JSON object; each member is a value, kept as text (a member that
// is not a string keeps its compact JSON form, so "fileConfig_" lists can be written inline).
// With no source the service is ready at once with no values.
#include "engine/core/ISystem.h"
#include "engine/remoteconfig/IRemoteConfig.h"
#include "engine/remoteconfig/IRemoteConfigFetcher.h"
#include "engine/remoteconfig/RemoteConfigSettings.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Engine {

class RemoteConfigService final : public IRemoteConfig, public ISystem {
public:
    explicit RemoteConfigService(RemoteConfigSettings settings);
    // Takes a fetcher of its own choosing (tests, other transports); null means no source.
    RemoteConfigService(RemoteConfigSettings settings, std::unique_ptr<IRemoteConfigFetcher> fetcher);
    ~RemoteConfigService() override;
    RemoteConfigService(const RemoteConfigService&) = delete;
    RemoteConfigService& operator=(const RemoteConfigService&) = delete;

    // Starts the fetch. Subscribe to the ready signal before this. Quick sources finish here; slow
    // ones finish on a worker thread and are published by Poll() on the main thread.
    void Start();
    // Publishes a finished fetch and raises the ready signal; called once per frame.
    void Poll();

    bool IsReady() const override { return _ready; }
    int SubscribeReady(ReadyCallback callback) override;
    void UnsubscribeReady(int id) override;
    std::string GetValue(std::string_view name) const override;
    const std::filesystem::path& DownloadFolder() const override { return _settings.downloadFolder; }

    // ISystem: polls at the start of each frame.
    int Order() const override { return -100; }
    void EarlyUpdate() override { Poll(); }

    // The values of a document; nullopt (with the reason in `error`) when it is not a JSON object.
    static std::optional<std::map<std::string, std::string, std::less<>>> ParseDocument(
        std::string_view document, std::string& error);

private:
    void Finish(const RemoteConfigFetchResult& result);

    RemoteConfigSettings _settings;
    std::unique_ptr<IRemoteConfigFetcher> _fetcher;
    std::map<std::string, std::string, std::less<>> _values;
    std::string _document;
    bool _ready = false;
    bool _started = false;
    std::vector<std::pair<int, ReadyCallback>> _readyCallbacks;
    int _nextId = 1;

    std::thread _worker;
    std::atomic<bool> _cancel{false};
    std::atomic<bool> _workerDone{false};
    std::mutex _pendingMutex;
    std::optional<RemoteConfigFetchResult> _pending;
};

} // namespace Engine
