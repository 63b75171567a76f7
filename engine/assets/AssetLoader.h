#pragma once
// Addresses and labels over the shipped content and the content server. An address names a
// scene or prefab file: shipped ones are found in the scene folders; remote ones are listed in
// the content server's catalog and downloaded into the cache folder first. A download is used
// only once every byte has arrived and checked out: it is written to a temporary file and
// renamed into place. Two requests for the same address share one download.
//
// Remote addresses: <content server>/<platform folder>/<release>/<path>; the catalog is
// "catalog.json" there. With no content server everything ships and nothing downloads.
#include "engine/core/Fwd.h"
#include "engine/core/ISystem.h"
#include "engine/assets/AssetCatalog.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class HttpClient;

struct AssetLoaderSettings {
    std::string contentServer;          // base address; empty: nothing is remote
    std::string release = "0.0.0";      // the application version, part of remote addresses
    std::string platformFolder;         // empty: this build's platform (see PlatformFolder)
    std::filesystem::path cacheFolder;  // downloads go below it
    double timeoutSeconds = 60;
    // Plain http to 127.0.0.1, for local test servers only.
    bool allowPlainHttpToLoopback = false;
};

// A running or finished download of an address and its dependencies.
class DownloadOperation {
public:
    bool IsDone() const { return _done; }
    bool Succeeded() const { return _done && _succeeded; }
    const std::string& Error() const { return _error; }
    std::int64_t DownloadedBytes() const { return _downloaded; }
    std::int64_t TotalBytes() const { return _total; }

private:
    friend class AssetLoader;
    std::string _address;
    std::vector<AssetFile> _pending;
    std::uint64_t _request = 0;
    std::int64_t _downloaded = 0;
    std::int64_t _total = 0;
    bool _done = false;
    bool _succeeded = false;
    std::string _error;
};

class AssetLoader final : public ISystem {
public:
    using Completion = std::function<void(bool succeeded, const std::string& error)>;

    // http may be null when there is no content server.
    AssetLoader(Runtime& runtime, HttpClient* http, AssetLoaderSettings settings);
    ~AssetLoader() override;

    // "Linux" on the desktop, "Android" and "iOS" on those; anything else throws
    // std::runtime_error("<platform> is not supported.").
    static std::string PlatformFolder();
    const AssetLoaderSettings& Settings() const { return _settings; }
    SceneManager& Scenes() const;
    bool HasRemoteContent() const { return !_settings.contentServer.empty(); }

    // Fetches the remote catalog (or takes the cached copy when the server cannot be reached).
    void Initialize(Completion done);
    // Fetches the catalog again; the callback gets "remote" when it differs from the one in use.
    void CheckForCatalogUpdates(
        std::function<void(bool succeeded, const std::string& error, std::vector<std::string> catalogs)> done);
    // Switches to the catalog found by the last check.
    void UpdateCatalogs(const std::vector<std::string>& catalogs, Completion done);
    // For tests and tools: use this catalog text as if it had been fetched.
    bool SetCatalog(std::string_view text);
    const AssetCatalog* Catalog() const { return _catalog ? &*_catalog : nullptr; }

    // Where an address can be loaded from: remote file addresses, or the shipped file; empty
    // when the address is unknown.
    std::vector<std::string> ResourceLocations(std::string_view address) const;
    std::vector<std::string> AddressesWithLabel(std::string_view label) const;
    // Bytes still to download for the address; 0 when it ships or everything is cached.
    std::int64_t GetDownloadSize(std::string_view address);
    // A request for an address already downloading gets that same operation.
    std::shared_ptr<const DownloadOperation> DownloadDependencies(std::string_view address);

    // Additive load of a scene by address, activated at once; null (logged) when it cannot be
    // loaded, for example because its download has not completed.
    Scene* LoadScene(std::string_view address);
    // Prefab file by address, instantiated under parent; empty when it cannot be read.
    std::vector<GameObject*> InstantiatePrefab(std::string_view address, GameObject& parent);

    std::filesystem::path CacheRoot() const;

private:
    std::string RemoteUrl(std::string_view path) const;
    std::optional<std::filesystem::path> ResolveFile(std::string_view address);
    bool IsCached(const AssetFile& file);
    void StartNext(const std::shared_ptr<DownloadOperation>& operation);
    void Finish(const std::shared_ptr<DownloadOperation>& operation, bool succeeded, std::string error);
    void FetchCatalog(std::function<void(bool, std::string, std::string)> done);
    void ApplyCatalog(std::string text, bool store);

    Runtime& _runtime;
    HttpClient* _http;
    AssetLoaderSettings _settings;
    std::optional<AssetCatalog> _catalog;
    std::string _catalogText;
    std::string _fetchedCatalogText;
    std::set<std::string, std::less<>> _verified;
    std::map<std::string, std::shared_ptr<DownloadOperation>, std::less<>> _running;
    std::vector<std::uint64_t> _catalogRequests;
};

} // namespace Engine
