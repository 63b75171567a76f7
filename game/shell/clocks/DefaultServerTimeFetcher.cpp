/*
 * Asks the time server for its Unix time and turns the answer's text into whole seconds. The
 * constructor settles the endpoint, each fetch sends one GET with a timeout and a body limit, and
 * failed requests and unreadable bodies both reach the callback as nullopt, so callers need one
 * check for all failures.
 */
#include "game/shell/clocks/DefaultServerTimeFetcher.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "game/shell/clocks/DateTime.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace Frostmere {
namespace {

std::string_view Trim(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// What goes into the log from a remote body: short and printable.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 64)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (text.size() > 64) out += "...";
    return out;
}

} // namespace

DefaultServerTimeFetcher::DefaultServerTimeFetcher(Engine::HttpClient& http, ServerTimeSettings settings)
    : _http(http), _settings(std::move(settings)) {
    if (!_settings.address.empty()) {
        _endpoint = _settings.address;
        if (_endpoint.back() != '/') _endpoint += '/';
    }
}

std::optional<std::int64_t> DefaultServerTimeFetcher::TryParseEpoch(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // One leading plus was removed above because from_chars accepts none: "+5" gives 5, while
    // "++5" stops here.
    if (text.empty() || text.front() == '+') return std::nullopt;
    // Only digits, a sign, a point and an exponent: no "inf", "nan" or hexadecimal forms.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The end check refuses text that parses only in part, such as "12-3", where from_chars stops
    // after 12.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    const double whole = std::trunc(value);
    constexpr double maxSeconds = static_cast<double>((DateTime::MaxTicks - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond);
    // The limit works out at 253402300799, the last second of year 9999. Truncation comes first,
    // so "1.7e9" gives 1700000000 and "-0.5" becomes zero and passes, while "-1" is refused.
    if (whole < 0 || whole > maxSeconds) return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

FetchCancel DefaultServerTimeFetcher::FetchServerEpochAsync(Callback onDone) {
    if (_endpoint.empty()) {
        // With no server the callback runs before this method returns, so callers must be ready
        // for an answer before they hold the FetchCancel.
        onDone(std::nullopt);
        return {};
    }
    if (_settings.verboseLogs) Engine::Log::Info("[ServerTimeProvider] Trying to fetch server time.");
    Engine::HttpRequest request;
    request.url = _endpoint;
    request.timeoutSeconds = _settings.timeoutSeconds;
    request.maxBodyBytes = 4096;
    request.allowPlainHttpToLoopback = _settings.allowPlainHttpToLoopback;
    const bool verbose = _settings.verboseLogs;
    // The handler captures the callback and a copy of the flag, not this object, so it doesn't
    // depend on the fetcher still existing when the response arrives.
    const auto id = _http.Get(std::move(request), [onDone = std::move(onDone), verbose](const Engine::HttpResponse& r) {
        if (!r.ok) {
            if (verbose) Engine::Log::Info("[ServerTimeProvider] HTTP request failed: {}", r.error);
            onDone(std::nullopt);
            return;
        }
        auto epoch = TryParseEpoch(r.body);
        if (!epoch && verbose)
            Engine::Log::Warning("[ServerTimeProvider] Failed to parse server response as epoch: {}", Printable(Trim(r.body)));
        onDone(epoch);
    });
    Engine::HttpClient* http = &_http;
    return FetchCancel([http, id, alive = http->Lifetime()] {
        // A cancel may come after the client is gone; the lifetime token is checked before the raw
        // pointer is used.
        if (!alive.expired()) http->Cancel(id);
    });
}

} // namespace Frostmere
