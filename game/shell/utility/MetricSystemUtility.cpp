/*
 * Keeps one process-wide units flag derived from a country code. InitCountryCode sets it quietly;
 * SetCountryCode overwrites it, marks the state initialized and calls the listeners, which are
 * held under ids.
 */
#include "game/shell/utility/MetricSystemUtility.h"

#include <algorithm>
#include <cctype>

namespace Frostmere::Utility {

bool MetricSystemUtility::IsImperialCountry(std::string_view code) {
    static const char* const ImperialCountries[] = {"US", "GB", "LR"};
    std::string upper(code);
    // toupper is undefined for negative values, hence the unsigned char; "us" matches as "US".
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return std::any_of(std::begin(ImperialCountries), std::end(ImperialCountries), [&](const char* c) { return upper == c; });
}

void MetricSystemUtility::InitCountryCode(std::string_view deviceRegion) { _isImperial = IsImperialCountry(deviceRegion); }

void MetricSystemUtility::SetCountryCode(std::string_view code) {
    // Flag and mark are set before the listeners run, so a listener reads the new values.
    _isImperial = IsImperialCountry(code);
    _initialized = true;
    auto listeners = _listeners; // listeners usually unsubscribe when called
    for (auto& [id, listener] : listeners) listener();
}

// A listener added after the code has arrived waits for the next SetCountryCode; it is not called
// on registration.
int MetricSystemUtility::AddOnInitialized(Listener listener) {
    const int id = _nextListener++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void MetricSystemUtility::RemoveOnInitialized(int id) {
    std::erase_if(_listeners, [id](const auto& l) { return l.first == id; });
}

// The id counter keeps running, so an id from before the reset cannot remove a later listener.
void MetricSystemUtility::Reset() {
    _isImperial = false;
    _initialized = false;
    _listeners.clear();
}

} // namespace Frostmere::Utility
