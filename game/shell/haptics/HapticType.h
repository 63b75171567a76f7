#pragma once
#include "game/shell/events/IEvent.h"

#include <cstdint>

namespace Frostmere::Haptic {

enum class HapticType : std::int32_t { None = 0, Light = 1, Medium = 2, Heavy = 3 };

} // namespace Frostmere::Haptic

namespace Frostmere {

// A control's tap, played by the game's haptics (a button is no service's and has none to ask).
struct HapticTapEvent : IEvent {
    explicit HapticTapEvent(Haptic::HapticType tap) : type(tap) {}
    Haptic::HapticType type;
};

} // namespace Frostmere
