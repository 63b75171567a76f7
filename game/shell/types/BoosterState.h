/*
 * Names the four booster states, each with an explicit 32-bit value.
 */
#pragma once
#include <cstdint>

namespace Frostmere {

enum class BoosterState : std::int32_t {
    Unavailable = 0,
    Available = 1,
    Active = 2,
    Ended = 3,
};

} // namespace Frostmere
