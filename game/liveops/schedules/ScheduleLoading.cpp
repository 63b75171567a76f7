// The schedules' data-set readers: a data set that is absent or not built reads as absent text
// and 0, so the load fails and the caller keeps no schedule.
#include "game/config/DatabaseController.h"
#include "game/liveops/schedules/Schedules.h"

#include <string>

namespace Frostmere::Runtime::Features::RecurringSchedules {

using Runtime::Database::DatabaseController;

bool RecurringSchedule::TryLoadFromDatabase(std::string_view dataSetId, RecurringSchedule& schedule) {
    return TryCreate(DatabaseController::GetString(dataSetId, "schedule_anchor", "value"),
                     DatabaseController::GetInt(dataSetId, "schedule_duration_days", "value"),
                     DatabaseController::GetInt(dataSetId, "schedule_cooldown_days", "value"), schedule);
}

bool WeeklyPhaseSchedule::TryLoadFromDatabase(std::string_view dataSetId, WeeklyPhaseSchedule& schedule,
                                              std::string_view keyPrefix) {
    const std::string prefix(keyPrefix);
    return TryCreate(DatabaseController::GetString(dataSetId, prefix + "_anchor", "value"),
                     DatabaseController::GetString(dataSetId, prefix + "_phases", "value"), schedule);
}

} // namespace Frostmere::Runtime::Features::RecurringSchedules
