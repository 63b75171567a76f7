/*
 * Lets callers read UTC time without knowing which clock supplies it.
 */
#pragma once
#include "game/shell/clocks/DateTime.h"

namespace Frostmere {

class ITimeProvider {
public:
    virtual ~ITimeProvider() = default;
    virtual DateTime UtcNow() const = 0;
};

} // namespace Frostmere
