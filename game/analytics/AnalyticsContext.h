#pragma once
// What the event writers share: the provider, the SDK for attribution events, and the
// neighbours they read for the common parameter blocks. Any source may be absent; its block is
// then filled with zeros.
#include "game/analytics/AnalyticsSources.h"
#include "game/analytics/IAnalyticsProvider.h"
#include "game/analytics/NeighbourTypes.h"

namespace Engine {
class IAnalyticsSink;
}

namespace Frostmere::Analytics {

struct AnalyticsContext {
    IAnalyticsProvider& provider;
    Engine::IAnalyticsSink* sdk = nullptr;
    IRunAnalyticsSource* run = nullptr;
    ILevelScoreSource* score = nullptr;
    Currencies* currencies = nullptr;
    IEconomyAnalyticsSource* economy = nullptr;
    IEventPassAnalyticsSource* eventPass = nullptr;

    std::int32_t ProgressPercentage() const { return score ? score->ProgressPercentage() : 0; }
    std::int32_t BestPercentage() const { return score ? score->BestPercentage() : 0; }
    bool IsEventRun(const RunInfo& info) const { return run && run->IsEventRun(info); }
    std::int32_t MissionID(const RunInfo& info) const { return run ? run->MissionID(info) : info.OverallLevelIndex + 1; }
    // An attribution event with an empty map.
    void Attribution(std::string_view name) const;
};

} // namespace Frostmere::Analytics
