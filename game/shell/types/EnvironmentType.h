#pragma once
#include <cstdint>

namespace Frostmere {

// The surface kind under the grounded rider.
enum class EnvironmentType : std::int32_t {
    Snow = 0,
    Grass = 1,
};

} // namespace Frostmere
