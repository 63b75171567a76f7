/*
 * Describes a clock that divides time into daily cycles and weeks around a reset hour, handing
 * back each pair of bounds through reference parameters.
 */
#pragma once
#include "game/shell/clocks/DateTime.h"

namespace Frostmere {

class IDailyResetClock {
public:
    virtual ~IDailyResetClock() = default;
    virtual int ResetHour() const = 0;
    virtual void GetCycle(DateTime time, DateTime& cycleStartDate, DateTime& cycleEndDate) const = 0;
    virtual bool IsWithinCycle(DateTime dateToCheck, DateTime cycleStartDate, DateTime cycleEndDate) const = 0;
    virtual void GetWeek(DateTime time, DateTime& weekStartDate, DateTime& weekEndDate) const = 0;
};

} // namespace Frostmere
