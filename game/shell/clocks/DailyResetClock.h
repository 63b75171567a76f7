#pragma once
// Days run from 08:00 to 08:00; weeks start on Monday at 00:00. Both are computed on the calendar
// fields of the time passed in, without any zone conversion.
#include "game/shell/clocks/IDailyResetClock.h"

namespace Frostmere {

class DailyResetClock : public IDailyResetClock {
public:
    static constexpr int DAILY_RESET_HOUR = 8;

    int ResetHour() const override { return DAILY_RESET_HOUR; }
    void GetCycle(DateTime time, DateTime& cycleStartDate, DateTime& cycleEndDate) const override;
    bool IsWithinCycle(DateTime dateToCheck, DateTime cycleStartDate, DateTime cycleEndDate) const override;
    void GetWeek(DateTime time, DateTime& weekStartDate, DateTime& weekEndDate) const override;
};

} // namespace Frostmere
