#pragma once
// The four upgrade slots: what the run reads and the economy sells.
#include <cstdint>

namespace Frostmere {

enum class UpgradeType : std::int32_t { Slingshot = 0, Sled = 1, Income = 2, Booster = 3 };

} // namespace Frostmere
