#pragma once
// The tickets feature switch: enabled by configuration and active from a level number on.
#include <functional>

namespace Frostmere {

class TicketsFeatureConfig {
public:
    using IntSetting = std::function<int()>;
    TicketsFeatureConfig(IntSetting isTicketsFeatureEnabled, IntSetting ticketsFeatureActivationLevel)
        : _isTicketsFeatureEnabled(std::move(isTicketsFeatureEnabled)),
          _ticketsFeatureActivationLevel(std::move(ticketsFeatureActivationLevel)) {}

    bool IsTicketsFeatureEnabled() const { return _isTicketsFeatureEnabled && _isTicketsFeatureEnabled() != 0; }
    int TicketsFeatureActivationLevel() const { return _ticketsFeatureActivationLevel ? _ticketsFeatureActivationLevel() : 0; }
    // The rule every feature applies: enabled, and the player has reached the activation level.
    bool IsTicketsFeatureActive(int overallLevelNumber) const {
        return IsTicketsFeatureEnabled() && overallLevelNumber >= TicketsFeatureActivationLevel();
    }

private:
    IntSetting _isTicketsFeatureEnabled;
    IntSetting _ticketsFeatureActivationLevel;
};

} // namespace Frostmere
