#pragma once
// What analytics reads from its neighbours, each through a small interface that the owning
// feature implements: the run (the game manager and its run descriptors), the level's progress,
// the economy (upgrade levels, the selected skin, the run's ticket multiplier) and the event pass.
#include "game/shell/types/RunInfo.h"

#include <cstdint>
#include <string>

namespace Frostmere::Analytics {

// The game manager's descriptors and what a descriptor derives.
class IRunAnalyticsSource {
public:
    virtual ~IRunAnalyticsSource() = default;
    // A new descriptor of the current run; 0 means no position is given.
    virtual RunInfo GetRunInfo(float distance) = 0;
    virtual bool IsEventRun(const RunInfo& info) const = 0;
    virtual std::int32_t MissionID(const RunInfo& info) const = 0;
    virtual std::string MissionType(const RunInfo& info) const = 0;
    virtual std::string MissionName(const RunInfo& info) const = 0;
    virtual std::string CurrentRunId() const = 0;
    virtual std::int32_t CurrentRunNumber() const = 0;
    // Stores "minimission_index".
    virtual void SaveMiniLevel(std::int32_t id) = 0;
};

// The current level's progress in percent.
class ILevelScoreSource {
public:
    virtual ~ILevelScoreSource() = default;
    virtual std::int32_t ProgressPercentage() const = 0;
    virtual std::int32_t BestPercentage() const = 0;
};

struct UpgradeLevels {
    std::int32_t slingshot = 0;
    std::int32_t sled = 0;
    std::int32_t income = 0;
    std::int32_t rocket = 0;
};

class IEconomyAnalyticsSource {
public:
    virtual ~IEconomyAnalyticsSource() = default;
    virtual UpgradeLevels CurrentUpgradeLevels() const = 0;
    virtual std::int32_t SelectedSkin() const = 0;
    // The ticket multiplier frozen for the run when it began.
    virtual bool IsTicketMultiplierActiveForRun() const = 0;
    virtual std::int32_t RunTicketMultiplier() const = 0;
};

class IEventPassAnalyticsSource {
public:
    virtual ~IEventPassAnalyticsSource() = default;
    virtual std::int32_t ActiveCycleNumber() const = 0;
    virtual void RegisterEventRunStarted() = 0;
};

} // namespace Frostmere::Analytics
