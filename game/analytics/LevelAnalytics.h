#pragma once
// Run progression: the mission of a run and its mini levels, with the attribution milestones of
// runs. The game manager calls LevelStart when a launch succeeds and LevelCompleted or LevelFail
// when the run ends.
#include "game/analytics/AnalyticsContext.h"
#include "game/analytics/BoosterUsageService.h"
#include "game/analytics/TurnUsageService.h"

#include <memory>
#include <optional>
#include <set>

namespace Frostmere::Analytics {

enum class LevelResult : std::int32_t { Started = 0, Completed = 1, Failed = 2 };

class LevelAnalytics {
public:
    static constexpr const char* FINISH_LEVEL_1_50_KEY = "finish_level_1_50";

    explicit LevelAnalytics(AnalyticsContext context);
    ~LevelAnalytics();
    LevelAnalytics(const LevelAnalytics&) = delete;
    LevelAnalytics& operator=(const LevelAnalytics&) = delete;

    void LevelStart(const RunInfo& info);
    void LevelCompleted(const RunInfo& info) { SendEvent(info, LevelResult::Completed); }
    void LevelFail(const RunInfo& info) { SendEvent(info, LevelResult::Failed); }
    void Dispose();

private:
    void SendEvent(const RunInfo& info, LevelResult result);
    void MiniLevelStarted(std::int32_t levelID, std::int32_t miniLevelID);
    void MiniLevelEnded(std::int32_t miniLevelID, LevelResult result);
    void AddEventCycleInfo(AnalyticsParams& map, const std::optional<RunInfo>& info) const;
    void AddTicketMultiplierInfo(AnalyticsParams& map) const;
    void AttributionRunEnd(const RunInfo& info, LevelResult result);

    AnalyticsContext _context;
    BoosterUsageService _boosterUsage;
    TurnUsageService _turnUsage;
    std::optional<RunInfo> _currentRunInfo;
    IAnalyticsProgressionProvider* _progressionProvider;
    std::shared_ptr<AnalyticsParams> _miniLevelParams;
    std::optional<std::int32_t> _runTicketMultiplier;
    const std::set<std::int32_t> _attributionFinishWhitelist{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20, 30, 40, 50, 70, 100};
};

} // namespace Frostmere::Analytics
