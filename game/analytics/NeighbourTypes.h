#pragma once
// The shell and task types analytics reads: currencies and their transaction event, the daily
// runs average and the task events. Until the task events are part of the build, small
// stand-ins with their members serve here; when they land, this header includes theirs and the
// aliases point at them.
#include "game/shell/clocks/DateTime.h"
#include "game/shell/counters/DailyCoreRunsService.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/IEvent.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Frostmere::Analytics {

namespace StandIn {

struct TaskSetAnalyticsData {
    int DayID = 0;
    int RoundID = 0;
    int TasksCount = 0;
    int TasksCompleted = 0;
    std::string TaskType; // "daily" or "weekly"
};

struct TaskDefinitionData {
    std::string ID;
    std::string Description;
    int SatisfyValue = 0;
};

struct TaskProgressData {
    int CurrentValue = 0;
    DateTime LastProgressTime;
};

struct RewardData {
    std::string ID;
    float Value = 0;
};

struct TaskCompletedEvent : IEvent {
    TaskSetAnalyticsData SetData;
    ::Frostmere::Analytics::StandIn::TaskDefinitionData TaskDefinitionData;
    RewardData Reward;
    bool TaskUnlocked = false;
};

struct TaskResultsEvent : IEvent {
    TaskSetAnalyticsData SetData;
    ::Frostmere::Analytics::StandIn::TaskDefinitionData TaskDefinitionData;
    ::Frostmere::Analytics::StandIn::TaskProgressData TaskProgressData;
    RewardData TaskRewardData;
};

struct TaskClaimedEvent : IEvent {
    TaskSetAnalyticsData SetData;
    ::Frostmere::Analytics::StandIn::TaskDefinitionData TaskDefinitionData;
    ::Frostmere::Analytics::StandIn::TaskProgressData TaskProgressData;
    RewardData TaskRewardData;
};

} // namespace StandIn

using ::Frostmere::Currencies;
using ::Frostmere::Currency;
using ::Frostmere::CurrencyTransactionEvent;
using ::Frostmere::IDailyCoreRunsProvider;
using ::Frostmere::RestorableCurrency;
using ::Frostmere::TransactionType;
using StandIn::RewardData;
using StandIn::TaskClaimedEvent;
using StandIn::TaskCompletedEvent;
using StandIn::TaskDefinitionData;
using StandIn::TaskProgressData;
using StandIn::TaskResultsEvent;
using StandIn::TaskSetAnalyticsData;

inline const char* ToString(TransactionType type) {
    switch (type) {
    case TransactionType::earn: return "earn";
    case TransactionType::trade: return "trade";
    case TransactionType::spend: return "spend";
    }
    return "earn";
}

} // namespace Frostmere::Analytics
