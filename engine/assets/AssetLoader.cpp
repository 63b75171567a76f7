/*
 * Turns addresses into files on disk, fetches from the content server what the cache lacks, and
 * hands scene and prefab files to the runtime. Until ApplyCatalog has taken a catalog, an address
 * can only resolve to a shipped file. Downloads run one file at a time: DownloadDependencies
 * queues what IsCached rejects, StartNext requests the head of the queue and is called again from
 * the reply, and Finish closes the operation. LoadScene and InstantiatePrefab start no download;
 * they use what ResolveFile finds at that moment.
 */
#include "engine/assets/AssetLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneFile.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/Crc32.h"

#include <nlohmann/json.hpp>

#include <fstream>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#include <span>
#include <stdexcept>
#include <system_error>

namespace Engine {
namespace {

constexpr const char* CatalogFile = "catalog.json";

// Binary mode keeps the bytes as stored, which the checksum test relies on. nullopt means the file
// did not open; an empty file gives an empty string.
std::optional<std::string> ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

std::uint32_t CrcOf(std::string_view bytes) {
    return Crc32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A temporary file beside the target, renamed over it once it is complete on disk.
bool WriteAtomically(const std::filesystem::path& target, std::string_view bytes, std::string& error) {
    std::error_code ec;
    // A folder that cannot be created is not reported here; the stream below then fails to open
    // and takes the error path.
    std::filesystem::create_directories(target.parent_path(), ec);
    const auto temp = std::filesystem::path(target.string() + ".part");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushed before the test, so that a failure of still buffered bytes shows here and a
        // short file is not renamed into place.
        out.flush();
        if (!out) {
            error = "could not write " + temp.string() + " (disk full?)";
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        error = "could not move " + temp.string() + " into place: " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace

AssetLoader::AssetLoader(Runtime& runtime, HttpClient* http, AssetLoaderSettings settings)
    : _runtime(runtime), _http(http), _settings(std::move(settings)) {
    // PlatformFolder throws on unsupported builds, so it is asked only when there is remote
    // content and no folder was given. A build with only shipped content does not need a platform
    // name.
    if (_settings.platformFolder.empty() && HasRemoteContent()) _settings.platformFolder = PlatformFolder();
}

// The request callbacks capture this, so requests still open are cancelled before the members go
// away. A _request of 0 marks an operation with none open.
AssetLoader::~AssetLoader() {
    if (!_http) return;
    for (auto& [address, operation] : _running)
        if (operation->_request) _http->Cancel(operation->_request);
    for (auto id : _catalogRequests) _http->Cancel(id);
}

// The order of the tests matters: Android builds define __linux__ too, and iOS builds define
// __APPLE__, so the narrower case comes first.
std::string AssetLoader::PlatformFolder() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return "iOS";
#elif defined(__APPLE__)
    throw std::runtime_error("OSX is not supported.");
#elif defined(__linux__)
    return "Linux";
#elif defined(_WIN32)
    throw std::runtime_error("Windows is not supported.");
#else
    throw std::runtime_error("This platform is not supported.");
#endif
}

SceneManager& AssetLoader::Scenes() const { return _runtime.Scenes(); }

// A cache folder "cache" with platform Linux and release 0.0.0 gives cache/assets/Linux/0.0.0, so
// another release gets its own catalog and files.
std::filesystem::path AssetLoader::CacheRoot() const {
    return _settings.cacheFolder / "assets" / _settings.platformFolder / _settings.release;
}

std::string AssetLoader::RemoteUrl(std::string_view path) const {
    std::string base = _settings.contentServer;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + _settings.platformFolder + "/" + _settings.release + "/" + std::string(path);
}

// Parses before touching a member, so text that does not parse leaves the current catalog, its
// text and the verified set as they were. store is false for text that came from the cache or from
// SetCatalog.
void AssetLoader::ApplyCatalog(std::string text, bool store) {
    std::string error;
    auto parsed = AssetCatalog::Parse(text, &error);
    if (!parsed) {
        Log::Warning("[AssetLoader] The content catalog does not read: {}", error);
        return;
    }
    _catalog = std::move(parsed);
    _catalogText = std::move(text);
    // The set is keyed by path alone, and the new catalog may give the same path another size or
    // checksum, so files have to be checked again.
    _verified.clear();
    if (store && !_settings.cacheFolder.empty()) {
        std::string writeError;
        if (!WriteAtomically(CacheRoot() / CatalogFile, _catalogText, writeError))
            Log::Warning("[AssetLoader] Could not keep the catalog: {}", writeError);
    }
}

// ApplyCatalog returns nothing, so success is read from the text now in use: after a rejection the
// previous text is still there and differs from a new one.
bool AssetLoader::SetCatalog(std::string_view text) {
    ApplyCatalog(std::string(text), false);
    return _catalog.has_value() && _catalogText == text;
}

// With no server or no client this reports success with an empty body, before it returns; the
// callers have to tell that empty body from a catalog.
void AssetLoader::FetchCatalog(std::function<void(bool, std::string, std::string)> done) {
    if (!HasRemoteContent() || !_http) {
        done(true, {}, {});
        return;
    }
    HttpRequest request;
    request.url = RemoteUrl(CatalogFile);
    request.timeoutSeconds = _settings.timeoutSeconds;
    // 4 << 20 is 4,194,304 bytes, the limit for a catalog reply.
    request.maxBodyBytes = 4 << 20;
    request.allowPlainHttpToLoopback = _settings.allowPlainHttpToLoopback;
    // The callback needs the id to remove itself from _catalogRequests, but Get returns it only
    // after the callback has been built, so both share this cell.
    auto id = std::make_shared<std::uint64_t>(0);
    *id = _http->Get(request, [this, id, done = std::move(done)](const HttpResponse& response) {
        std::erase(_catalogRequests, *id);
        if (!response.ok) {
            done(false, response.error.empty() ? "HTTP status " + std::to_string(response.status) : response.error, {});
            return;
        }
        done(true, {}, response.body);
    });
    _catalogRequests.push_back(*id);
}

void AssetLoader::Initialize(Completion done) {
    if (!HasRemoteContent()) {
        done(true, {});
        return;
    }
    FetchCatalog([this, done = std::move(done)](bool ok, std::string error, std::string body) {
        // Parsed here to choose between the new text and the cached copy, then again in
        // ApplyCatalog, which does not say whether it took the text.
        if (ok && AssetCatalog::Parse(body)) {
            ApplyCatalog(std::move(body), true);
            done(true, {});
            return;
        }
        if (ok) error = "the content catalog does not read";
        // Offline: the catalog of the last good fetch still tells what is cached.
        if (auto cached = ReadWhole(CacheRoot() / CatalogFile)) ApplyCatalog(std::move(*cached), false);
        // Reported as failed even when the cached catalog was taken, so after a false result
        // Catalog() may still be usable.
        done(false, error);
    });
}

void AssetLoader::CheckForCatalogUpdates(std::function<void(bool, const std::string&, std::vector<std::string>)> done) {
    FetchCatalog([this, done = std::move(done)](bool ok, std::string error, std::string body) {
        if (!ok) {
            done(false, error, {});
            return;
        }
        std::vector<std::string> catalogs;
        // An empty body, the text already in use or text that does not parse counts as no update:
        // the check succeeds with an empty list. New text is only set aside; the current catalog
        // stays until UpdateCatalogs.
        if (!body.empty() && body != _catalogText && AssetCatalog::Parse(body)) {
            _fetchedCatalogText = std::move(body);
            catalogs.push_back("remote");
        }
        done(true, {}, std::move(catalogs));
    });
}

void AssetLoader::UpdateCatalogs(const std::vector<std::string>& catalogs, Completion done) {
    // The exchange empties the text set aside, so a second call applies nothing until another
    // check finds a new catalog.
    if (!catalogs.empty() && !_fetchedCatalogText.empty()) ApplyCatalog(std::exchange(_fetchedCatalogText, {}), true);
    done(true, {});
}

// Tests run from cheap to costly: already verified, then the size on disk, then a checksum over
// the whole file. A crc32 of 0 skips the checksum, so the size decides. A pass is remembered, and
// the file is not read again until ApplyCatalog clears the set.
bool AssetLoader::IsCached(const AssetFile& file) {
    if (_settings.cacheFolder.empty()) return false;
    if (_verified.contains(file.path)) return true;
    const auto path = CacheRoot() / file.path;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || static_cast<std::int64_t>(size) != file.size) return false;
    if (file.crc32 != 0) {
        auto bytes = ReadWhole(path);
        if (!bytes || CrcOf(*bytes) != file.crc32) return false;
    }
    _verified.insert(file.path);
    return true;
}

// A catalog entry wins over a shipped file of the same address, whether or not its files are
// cached yet.
std::vector<std::string> AssetLoader::ResourceLocations(std::string_view address) const {
    std::vector<std::string> out;
    if (_catalog)
        if (const auto* entry = _catalog->Find(address)) {
            for (const auto& file : entry->files) out.push_back(RemoteUrl(file.path));
            return out;
        }
    auto shipped = _runtime.Scenes().FindSceneFile(address);
    if (!shipped.empty()) out.push_back(shipped.string());
    return out;
}

std::vector<std::string> AssetLoader::AddressesWithLabel(std::string_view label) const {
    return _catalog ? _catalog->AddressesWithLabel(label) : std::vector<std::string>{};
}

// Not const, because IsCached records what it verifies; the first call may read whole files to
// check them.
std::int64_t AssetLoader::GetDownloadSize(std::string_view address) {
    if (!_catalog) return 0;
    const auto* entry = _catalog->Find(address);
    if (!entry) return 0;
    std::int64_t size = 0;
    for (const auto& file : entry->files)
        if (!IsCached(file)) size += file.size;
    return size;
}

// A running operation is returned as it is. Otherwise nothing pending means success, even without
// a server, which also covers addresses the catalog does not list; a missing server is an error
// only when files are needed.
std::shared_ptr<const DownloadOperation> AssetLoader::DownloadDependencies(std::string_view address) {
    if (auto it = _running.find(address); it != _running.end()) return it->second;
    auto operation = std::make_shared<DownloadOperation>();
    operation->_address = std::string(address);
    const auto* entry = _catalog ? _catalog->Find(address) : nullptr;
    if (entry)
        for (const auto& file : entry->files)
            if (!IsCached(file)) {
                operation->_pending.push_back(file);
                // Cached files are left out: with 100 bytes cached and 50 missing, TotalBytes is
                // 50.
                operation->_total += file.size;
            }
    if (operation->_pending.empty()) {
        operation->_done = true;
        operation->_succeeded = true;
        return operation;
    }
    if (!_http || !HasRemoteContent()) {
        operation->_done = true;
        operation->_error = "no content server is set";
        return operation;
    }
    // Registered before the first request, so that Finish has an entry to erase.
    _running.emplace(operation->_address, operation);
    StartNext(operation);
    return operation;
}

// The file stays at the head of the queue until it is in place; only then does the reply handler
// remove it and call this again. An empty queue therefore means that all files arrived.
void AssetLoader::StartNext(const std::shared_ptr<DownloadOperation>& operation) {
    if (operation->_pending.empty()) {
        Finish(operation, true, {});
        return;
    }
    const AssetFile file = operation->_pending.front();
    HttpRequest request;
    request.url = RemoteUrl(file.path);
    request.timeoutSeconds = _settings.timeoutSeconds;
    // One byte more than promised tells an oversized reply from a complete one.
    request.maxBodyBytes = static_cast<std::size_t>(file.size) + 1;
    request.allowPlainHttpToLoopback = _settings.allowPlainHttpToLoopback;
    // The callback holds the operation weakly; _running keeps it alive during the download even if
    // the caller drops the returned pointer.
    std::weak_ptr<DownloadOperation> weak = operation;
    operation->_request = _http->Get(request, [this, weak, file](const HttpResponse& response) {
        auto op = weak.lock();
        if (!op) return;
        op->_request = 0;
        if (!response.ok) {
            Finish(op, false,
                   response.error.empty() ? "HTTP status " + std::to_string(response.status) + " for " + file.path
                                          : response.error + " (" + file.path + ")");
            return;
        }
        // With 100 bytes promised, a body of 99 or 101 is refused here, before anything reaches
        // the disk.
        if (static_cast<std::int64_t>(response.body.size()) != file.size) {
            Finish(op, false,
                   "incomplete download of " + file.path + ": " + std::to_string(response.body.size()) + " of " +
                       std::to_string(file.size) + " bytes");
            return;
        }
        if (file.crc32 != 0 && CrcOf(response.body) != file.crc32) {
            Finish(op, false, "corrupt download of " + file.path);
            return;
        }
        std::string error;
        if (!WriteAtomically(CacheRoot() / file.path, response.body, error)) {
            Finish(op, false, error);
            return;
        }
        // These bytes were checked before they were written, so IsCached need not read them back.
        _verified.insert(file.path);
        // Progress moves by whole files, not by the bytes received so far.
        op->_downloaded += file.size;
        op->_pending.erase(op->_pending.begin());
        StartNext(op);
    });
}

// Files stored before a failure stay in the cache, so a new request for the address queues only
// the rest. Erasing the entry lets that request start afresh; the caller's shared_ptr keeps the
// operation valid meanwhile.
void AssetLoader::Finish(const std::shared_ptr<DownloadOperation>& operation, bool succeeded, std::string error) {
    operation->_done = true;
    operation->_succeeded = succeeded;
    operation->_error = std::move(error);
    operation->_pending.clear();
    _running.erase(operation->_address);
}

std::optional<std::filesystem::path> AssetLoader::ResolveFile(std::string_view address) {
    if (_catalog)
        if (const auto* entry = _catalog->Find(address)) {
            bool complete = true;
            // The remote copy is used only when all of the entry's files are cached; after the
            // first miss the others are not checked. An incomplete entry falls back to a shipped
            // file of the same address.
            for (const auto& file : entry->files) complete = complete && IsCached(file);
            if (complete) return CacheRoot() / entry->files.front().path;
        }
    auto shipped = _runtime.Scenes().FindSceneFile(address);
    if (!shipped.empty()) return shipped;
    return std::nullopt;
}

Scene* AssetLoader::LoadScene(std::string_view address) {
    auto file = ResolveFile(address);
    if (!file) {
        Log::Error("[AssetLoader] The scene '{}' is neither shipped nor downloaded", address);
        return nullptr;
    }
    auto document = SceneFile::Read(*file);
    if (!document) return nullptr;
    return _runtime.Scenes().LoadSceneFromJson(std::string(address), *document);
}

// An unresolved address and an unreadable file both give an empty list. The objects are created in
// the parent's own scene.
std::vector<GameObject*> AssetLoader::InstantiatePrefab(std::string_view address, GameObject& parent) {
    auto file = ResolveFile(address);
    if (!file) {
        Log::Error("[AssetLoader] The prefab '{}' is neither shipped nor downloaded", address);
        return {};
    }
    auto document = SceneFile::Read(*file);
    if (!document) return {};
    return SceneFile::Instantiate(*document, parent.GetScene(), &parent);
}

} // namespace Engine
