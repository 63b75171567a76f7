#pragma once
// Which lookup and comparison a database condition uses. One declaration serves every condition
// kind (they all use the same values).
#include <cstdint>

namespace Frostmere::Runtime::Utils::Database {

enum class ConditionType : std::int32_t { Bool = 0, Int = 1, Float = 2, String = 3 };

} // namespace Frostmere::Runtime::Utils::Database
