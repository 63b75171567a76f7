#pragma once
// Metric or imperial units, by the player's country.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere::Utility {

class MetricSystemUtility {
public:
    static bool IsImperial() { return _isImperial; }
    static void SetIsImperial(bool imperial) { _isImperial = imperial; }

    // First guess from the device's region; the publisher's country code, when it arrives, goes
    // to SetCountryCode.
    static void InitCountryCode(std::string_view deviceRegion);
    static void SetCountryCode(std::string_view code);
    // The publisher's country code has arrived.
    static bool IsInitialized() { return _initialized; }

    using Listener = std::function<void()>;
    static int AddOnInitialized(Listener listener);
    static void RemoveOnInitialized(int id);

    // Tests start from a clean state.
    static void Reset();

private:
    static bool IsImperialCountry(std::string_view code);
    static inline bool _isImperial = false;
    static inline bool _initialized = false;
    static inline std::vector<std::pair<int, Listener>> _listeners;
    static inline int _nextListener = 1;
};

} // namespace Frostmere::Utility
