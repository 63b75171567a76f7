#pragma once
#include <cstdint>

namespace Frostmere::Haptic {

enum class HapticType : std::int32_t { None = 0, Light = 1, Medium = 2, Heavy = 3 };

} // namespace Frostmere::Haptic
