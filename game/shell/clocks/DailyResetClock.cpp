/*
 * Finds the reset cycle and the calendar week around a given time.
 */
#include "game/shell/clocks/DailyResetClock.h"

namespace Frostmere {

void DailyResetClock::GetCycle(DateTime time, DateTime& cycleStartDate, DateTime& cycleEndDate) const {
    DateTime day = time.Date().WithKind(DateTimeKind::Unspecified);
    // Before the reset hour the running cycle began a day earlier: 07:59 on 10 March belongs to 9
    // March 08:00 until 10 March 08:00.
    if (time.Hour() < DAILY_RESET_HOUR) day = day.AddDays(-1);
    cycleStartDate = day + TimeSpan{DAILY_RESET_HOUR * TimeSpan::TicksPerHour};
    cycleEndDate = cycleStartDate.AddDays(1);
}

bool DailyResetClock::IsWithinCycle(DateTime dateToCheck, DateTime cycleStartDate, DateTime cycleEndDate) const {
    // Both bounds are exclusive, so a time equal to the cycle start returns false.
    return dateToCheck > cycleStartDate && dateToCheck < cycleEndDate;
}

void DailyResetClock::GetWeek(DateTime time, DateTime& weekStartDate, DateTime& weekEndDate) const {
    // With Sunday as 0, this maps Monday to 0 and Sunday to 6.
    const int sinceMonday = (time.DayOfWeek() + 6) % 7;
    weekStartDate = time.Date().AddDays(-sinceMonday);
    weekEndDate = weekStartDate.AddDays(7);
}

} // namespace Frostmere
