/*
 * Gives three kinds of currency explicit 32-bit values.
 */
#pragma once
#include <cstdint>

namespace Frostmere {

enum class CurrencyType : std::int32_t { Soft = 0, Hard = 1, Ads = 2 };

} // namespace Frostmere
