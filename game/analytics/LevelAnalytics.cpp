/*
 * Turns the start and end of a run into mission and mini-level calls on the progression sink, plus
 * attribution milestones. LevelStart records the run and its ticket multiplier, reports the
 * mission and opens the first mini level. The end of a run goes through SendEvent, which reports
 * the mission result and then closes the mini levels from the recorded start to the one reached.
 * Booster and turn usage collects during the run, is read for those reports and is reset after
 * them.
 */
#include "game/analytics/LevelAnalytics.h"

#include "game/analytics/AnalyticsUtils.h"
#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>

#include <algorithm>

namespace Frostmere::Analytics {

// The progression sink is fetched once here; a null one skips the sink calls while the other work
// goes on.
LevelAnalytics::LevelAnalytics(AnalyticsContext context)
    : _context(context), _boosterUsage(context.run), _turnUsage(context.run),
      _progressionProvider(context.provider.ProgressionProvider()) {}

LevelAnalytics::~LevelAnalytics() { Dispose(); }

void LevelAnalytics::Dispose() {
    _boosterUsage.Dispose();
    _turnUsage.Dispose();
}

void LevelAnalytics::LevelStart(const RunInfo& info) {
    _currentRunInfo = info;
    // The multiplier is read once at the start and kept, so the end events carry the value the run
    // began with. A run without one clears the value of the run before.
    const IEconomyAnalyticsSource* economy = _context.economy;
    if (economy && economy->IsTicketMultiplierActiveForRun()) _runTicketMultiplier = economy->RunTicketMultiplier();
    else _runTicketMultiplier.reset();
    if (_context.IsEventRun(info) && _context.eventPass) _context.eventPass->RegisterEventRunStarted();
    SendEvent(info, LevelResult::Started);
    MiniLevelStarted(_context.MissionID(info), info.MiniLevelID);
}

void LevelAnalytics::SendEvent(const RunInfo& info, LevelResult result) {
    // Runs for a start too: the halfway milestone looks only at progress and mission, not at the
    // result.
    AttributionRunEnd(info, result);

    AnalyticsParams map = LevelInfoMapping::ToAnalyticsParams(_context, info);
    AnalyticsUtils::AddCurrenciesInfo(_context, map);
    AnalyticsUtils::AddUpgradesInfo(_context, map);
    AnalyticsUtils::AddScoreInfo(map, _context.ProgressPercentage(), _context.BestPercentage());
    AddEventCycleInfo(map, info);
    AddTicketMultiplierInfo(map);

    if (result == LevelResult::Started) {
        if (_progressionProvider) _progressionProvider->MissionStarted(_context.MissionID(info), map);
        return;
    }

    _boosterUsage.AddDataTo(map);
    if (_progressionProvider) {
        if (result == LevelResult::Failed) _progressionProvider->MissionFailed(map);
        else _progressionProvider->MissionComplete(map);
    }

    // A run end without a recorded start reports from where it ended.
    const std::int32_t first = _currentRunInfo ? _currentRunInfo->MiniLevelID : info.MiniLevelID;
    // Never below the first mini level, so the loop runs at least once even if the run ended on a
    // lower number than it began.
    const std::int32_t last = std::max(info.MiniLevelID, first);
    if (!_context.IsEventRun(info) && _context.run) _context.run->SaveMiniLevel(last);

    // Closes the mini levels passed during the run, opening those after the first, which
    // LevelStart already opened. Example: start at 2, fail at 4. Mini level 2 ends completed, 3
    // starts and ends completed, 4 starts and ends failed.
    for (std::int32_t m = first; m <= last; ++m) {
        if (m != first) MiniLevelStarted(_context.MissionID(info), m);
        const bool completed = result == LevelResult::Completed || m < info.MiniLevelID;
        MiniLevelEnded(m, completed ? LevelResult::Completed : LevelResult::Failed);
    }

    // Must follow the loop, since MiniLevelEnded still reads the usage of single mini levels.
    _boosterUsage.Reset();
    _turnUsage.Reset();
}

void LevelAnalytics::MiniLevelStarted(std::int32_t levelID, std::int32_t miniLevelID) {
    auto map = std::make_shared<AnalyticsParams>();
    const IRunAnalyticsSource* run = _context.run;
    map->Add("run_id", run ? run->CurrentRunId() : std::string());
    map->Add("run_number", run ? run->CurrentRunNumber() : 0);
    map->Add("missionID", levelID);
    map->Add("miniMissionID", miniLevelID);
    map->Add("miniMissionName", fmt::format("{}", miniLevelID));
    map->Add("skin", fmt::format("{}", _context.economy ? _context.economy->SelectedSkin() : 0));
    AnalyticsUtils::AddCurrenciesInfo(_context, *map);
    AnalyticsUtils::AddUpgradesInfo(_context, *map);
    AnalyticsUtils::AddScoreInfo(*map, _context.ProgressPercentage(), _context.BestPercentage());
    AddEventCycleInfo(*map, _currentRunInfo);
    AddTicketMultiplierInfo(*map);
    // This member and the sink share one map, so what MiniLevelEnded changes in it is seen by the
    // sink when the end is reported.
    _miniLevelParams = map;
    if (_progressionProvider) _progressionProvider->MiniLevelStarted(miniLevelID, std::move(map));
}

void LevelAnalytics::MiniLevelEnded(std::int32_t miniLevelID, LevelResult result) {
    // No mini level was ever opened, so there is no map to complete and nothing is reported.
    if (!_miniLevelParams) return;
    AnalyticsParams& map = *_miniLevelParams;
    AnalyticsUtils::AddScoreInfo(map, _context.ProgressPercentage(), _context.BestPercentage());

    // Milestone for the first five mini levels of mission 1 outside event runs. Completing mini
    // level 3 sends "reached_minilevel1_3_ltv". The mission is read back from the map, so it is
    // the one the mini level was opened with.
    if (_currentRunInfo && result == LevelResult::Completed && miniLevelID <= 5 && !_context.IsEventRun(*_currentRunInfo)) {
        const AnalyticsValue* mission = map.Find("missionID");
        if (mission && std::holds_alternative<std::int32_t>(*mission) && std::get<std::int32_t>(*mission) == 1)
            _context.Attribution(fmt::format("reached_minilevel{0}_{1}_ltv", 1, miniLevelID));
    }

    map.Remove("skin");
    _boosterUsage.AddDataTo(map, miniLevelID);
    _turnUsage.AddDataTo(map, miniLevelID);
    if (_progressionProvider) {
        if (result == LevelResult::Completed) _progressionProvider->MiniLevelCompleted();
        else _progressionProvider->MiniLevelFailed();
    }
}

void LevelAnalytics::AddEventCycleInfo(AnalyticsParams& map, const std::optional<RunInfo>& info) const {
    if (info && _context.IsEventRun(*info) && _context.eventPass)
        map.Set("event_cycle_number", _context.eventPass->ActiveCycleNumber());
}

void LevelAnalytics::AddTicketMultiplierInfo(AnalyticsParams& map) const {
    if (_runTicketMultiplier) map.Set("ticket_multiplier", *_runTicketMultiplier);
}

void LevelAnalytics::AttributionRunEnd(const RunInfo& info, LevelResult result) {
    if (_context.IsEventRun(info)) return;
    const std::int32_t mission = _context.MissionID(info);
    // Sent once per store: the flag is written before the milestone goes out, and without a store
    // it is not sent at all.
    if (LocalStorage::HasStore() && !LocalStorage::GetBool(FINISH_LEVEL_1_50_KEY, false) && _context.ProgressPercentage() >= 50 &&
        mission == 1) {
        LocalStorage::SetBool(FINISH_LEVEL_1_50_KEY, true);
        _context.Attribution("finish_level_1_50");
    }
    // Has no stored flag, so it repeats on each completion of a listed mission: 12 sends
    // "finish_level_12", 11 sends nothing.
    if (result == LevelResult::Completed && _attributionFinishWhitelist.contains(mission))
        _context.Attribution(fmt::format("{0}{1}", "finish_level_", mission));
}

} // namespace Frostmere::Analytics
