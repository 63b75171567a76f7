/*
 * Fills the parameter blocks that several events share, reading live values from the neighbours in
 * the context at the moment of the call. Each block handles an absent neighbour itself, so callers
 * need no null checks and an event keeps the same keys in any scene. Nothing is cached between
 * calls.
 */
#include "game/analytics/AnalyticsUtils.h"

#include "engine/services/IAnalyticsSink.h"
#include "game/shell/types/LevelStartType.h"

#include <fmt/format.h>

namespace Frostmere::Analytics {
namespace {

// Looks up by id and reads the value; exceptions outside std::logic_error still reach the caller.
std::int32_t Balance(Currencies* currencies, const char* id) {
    if (!currencies) return 0;
    try {
        return currencies->Get(id).Value();
    } catch (const std::logic_error&) {
        return 0; // a currency that is not part of this game counts 0
    }
}

} // namespace

void AnalyticsContext::Attribution(std::string_view name) const {
    // Without an SDK the event is silently dropped.
    if (sdk) sdk->Attribution(name, AnalyticsParams{});
}

void AnalyticsUtils::AddCurrenciesInfo(const AnalyticsContext& context, AnalyticsParams& map) {
    // Add rejects a key that is present, so this block can go into a map only once.
    map.Add("balance", Balance(context.currencies, Currencies::CoinsId));
    map.Add("sc_balance", Balance(context.currencies, Currencies::GemsId));
    map.Add("hc_balance", Balance(context.currencies, Currencies::DiamondsId));
    map.Add("sled_ticket_balance", Balance(context.currencies, Currencies::TicketsId));
}

void AnalyticsUtils::AddUpgradesInfo(const AnalyticsContext& context, AnalyticsParams& map) {
    // An absent economy yields a default UpgradeLevels, whose four fields are 0.
    const UpgradeLevels levels = context.economy ? context.economy->CurrentUpgradeLevels() : UpgradeLevels{};
    map.Add("slingshot_level", levels.slingshot);
    map.Add("sled_level", levels.sled);
    map.Add("income_level", levels.income);
    map.Add("rocket_level", levels.rocket);
}

// Set instead of Add lets a later score block overwrite "high_score", so both score blocks can be
// applied to one map.
void AnalyticsUtils::AddBestScoreInfo(AnalyticsParams& map, std::int32_t bestScore) { map.Set("high_score", bestScore); }

void AnalyticsUtils::AddScoreInfo(AnalyticsParams& map, std::int32_t currentScore, std::int32_t bestScore) {
    map.Set("current_score", currentScore);
    AddBestScoreInfo(map, bestScore);
}

void AnalyticsUtils::AddMissionInfo(const AnalyticsContext& context, const RunInfo& runInfo, AnalyticsParams& map) {
    // Without a run source the context falls back to the overall index plus one: index 4 gives
    // mission 5.
    map.Add("missionID", context.MissionID(runInfo));
    map.Add("miniMissionID", runInfo.MiniLevelID);
}

AnalyticsParams LevelInfoMapping::ToAnalyticsParams(const AnalyticsContext& context, const RunInfo& data) {
    AnalyticsParams map;
    const IRunAnalyticsSource* run = context.run;
    map.Add("run_id", run ? run->CurrentRunId() : std::string());
    map.Add("run_number", run ? run->CurrentRunNumber() : 0);
    // Fallbacks without a run source are an empty run id, number 0, type "regular" and the level's
    // ID as text, so ID 12 gives the name "12".
    map.Add("missionType", run ? run->MissionType(data) : std::string("regular"));
    map.Add("missionStartedType", std::string(ToString(data.StartedType)));
    map.Add("missionName", run ? run->MissionName(data) : fmt::format("{}", data.LevelInfo.ID));
    return map;
}

} // namespace Frostmere::Analytics
