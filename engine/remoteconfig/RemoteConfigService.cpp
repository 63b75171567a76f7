/*
 * Picks a source for the configuration, fetches the document once and turns it into text values by
 * name. Start hands the answer to Finish, which parses it, stores the values, marks the service
 * ready and then calls the subscribers. A failed fetch or a bad document still ends in ready, only
 * without values, so the game is not left waiting.
 */
#include "engine/remoteconfig/RemoteConfigService.h"

#include "engine/core/Log.h"
#include "engine/remoteconfig/FileRemoteConfigFetcher.h"
#include "engine/remoteconfig/HttpRemoteConfigFetcher.h"

#include <nlohmann/json.hpp>

namespace Engine {
namespace {

// A file path wins over a URL when both are set. Null means no source, and Start then finishes
// with an empty document.
std::unique_ptr<IRemoteConfigFetcher> FetcherFor(const RemoteConfigSettings& settings, HttpClient* http) {
    if (!settings.filePath.empty()) return std::make_unique<FileRemoteConfigFetcher>(settings.filePath);
    if (settings.url.empty()) return nullptr;
    if (!http) {
        Log::Warning("[RemoteConfigService] A remote configuration URL is set but there is no HTTP client.");
        return nullptr;
    }
    HttpRequest request;
    request.url = settings.url;
    request.timeoutSeconds = settings.fetchTimeoutSeconds;
    // The same size limit holds for both sources.
    request.maxBodyBytes = FileRemoteConfigFetcher::MaximumBytes;
    request.allowPlainHttpToLoopback = settings.allowPlainHttpToLoopback;
    return std::make_unique<HttpRemoteConfigFetcher>(*http, std::move(request));
}

} // namespace

// The fetcher is chosen from _settings, since the parameter has been moved from by then. This
// relies on _settings being declared before _fetcher.
RemoteConfigService::RemoteConfigService(RemoteConfigSettings settings, HttpClient* http)
    : _settings(std::move(settings)), _fetcher(FetcherFor(_settings, http)) {}

RemoteConfigService::RemoteConfigService(RemoteConfigSettings settings, std::unique_ptr<IRemoteConfigFetcher> fetcher)
    : _settings(std::move(settings)), _fetcher(std::move(fetcher)) {}

// The fetcher goes first, so a late answer never reaches a service that is gone.
RemoteConfigService::~RemoteConfigService() { _fetcher.reset(); }

void RemoteConfigService::Start() {
    if (_started) return;
    _started = true;
    if (!_fetcher) {
        Log::Info("[RemoteConfigService] No remote configuration set; using shipped data.");
        // An empty object takes the normal path through Finish, so subscribers are called before
        // Start returns.
        Finish(RemoteConfigFetchResult{true, "{}", {}});
        return;
    }
    _fetcher->Fetch([this](const RemoteConfigFetchResult& result) { Finish(result); });
}

void RemoteConfigService::Finish(const RemoteConfigFetchResult& result) {
    // Only the first result counts; values and readiness never change after it.
    if (_ready) return;
    if (!result.ok) {
        Log::Warning("[RemoteConfigService] Could not fetch the remote configuration: {}", result.error);
    } else {
        std::string error;
        if (auto values = ParseDocument(result.document, error)) {
            _values = std::move(*values);
            _document = result.document;
            Log::Info("[RemoteConfigService] Remote configuration ready with {} values.", _values.size());
        } else {
            Log::Warning("[RemoteConfigService] Ignored the remote configuration: {}", error);
        }
    }
    // Set before the callbacks, so one that asks IsReady or GetValue already sees the final state.
    // After a failure they receive an empty string.
    _ready = true;
    _readyCallbacks(_document);
}

std::string RemoteConfigService::GetValue(std::string_view name) const {
    // The map's transparent comparison lets the view be looked up without making a string.
    if (const auto it = _values.find(name); it != _values.end()) return it->second;
    return {};
}

std::optional<std::map<std::string, std::string, std::less<>>> RemoteConfigService::ParseDocument(std::string_view document,
                                                                                                  std::string& error) {
    // Values are shallow; a deeply nested document is refused before it can exhaust the stack.
    constexpr int maximumDepth = 64;
    // Once set, it makes the callback refuse every later element as well, so nothing more is kept.
    bool tooDeep = false;
    const nlohmann::json json = nlohmann::json::parse(
        document,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > maximumDepth) tooDeep = true;
            return !tooDeep;
        },
        false);
    // Tested first, because refused elements can also leave the result discarded or not an object,
    // and the error would then name the wrong cause.
    if (tooDeep) {
        error = "the document is nested too deeply";
        return std::nullopt;
    }
    // Exceptions are turned off in the parse call, so a syntax error shows up as a discarded
    // value.
    if (json.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!json.is_object()) {
        error = "the document is not a JSON object";
        return std::nullopt;
    }
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& [name, value] : json.items()) {
        // A null member is dropped and so reads the same as an absent one.
        if (value.is_null()) continue;
        // Strings are stored without quotes and other values as compact JSON: 5 becomes "5" and
        // [1, 2] becomes "[1,2]". The replace handler substitutes invalid UTF-8, where the default
        // would throw.
        values.emplace(name, value.is_string() ? value.get<std::string>()
                                               : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    return values;
}

} // namespace Engine
