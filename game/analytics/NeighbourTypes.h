/*
 * Brings the shell's currency, transaction, daily-runs and task types into the analytics namespace
 * so that code here can name them unqualified, and gives each transaction type its event text.
 * TaskRewardData is the one alias that changes its name, to RewardData.
 */
#pragma once
// The shell and task types analytics reads: currencies and their transaction event, the daily
// runs average and the task events.
#include "game/shell/clocks/DateTime.h"
#include "game/shell/counters/DailyCoreRunsService.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/IEvent.h"
#include "game/shell/events/TaskEvents.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Frostmere::Analytics {

using ::Frostmere::Currencies;
using ::Frostmere::Currency;
using ::Frostmere::CurrencyTransactionEvent;
using ::Frostmere::IDailyCoreRunsProvider;
using ::Frostmere::RestorableCurrency;
using ::Frostmere::TransactionType;
using RewardData = ::Frostmere::TaskRewardData;
using ::Frostmere::TaskClaimedEvent;
using ::Frostmere::TaskCompletedEvent;
using ::Frostmere::TaskDefinitionData;
using ::Frostmere::TaskProgressData;
using ::Frostmere::TaskResultsEvent;
using ::Frostmere::TaskSetAnalyticsData;

inline const char* ToString(TransactionType type) {
    switch (type) {
    case TransactionType::earn: return "earn";
    case TransactionType::trade: return "trade";
    case TransactionType::spend: return "spend";
    }
    // Reached only by a value outside the three cases, such as one cast from another number; it is
    // reported as earn.
    return "earn";
}

} // namespace Frostmere::Analytics
