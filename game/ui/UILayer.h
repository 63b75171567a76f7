#pragma once
#include <cstdint>

namespace Frostmere {

// The UI's layers; a window can hide whole layers while it is shown.
enum class UILayer : std::int32_t {
    Screen = 1,
    Popup = 2,
    Overlay = 3,
    CurrencyOverlay = 4,
};

} // namespace Frostmere
