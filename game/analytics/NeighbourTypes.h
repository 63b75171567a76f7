#pragma once
// The shell and task types analytics reads: currencies and their transaction event, the daily
// runs average and the task events. Until the shell's currencies and counters and the task
// events are part of the build, small stand-ins with the same members serve here; when they
// land, this header only includes theirs and the aliases point at them.
#include "game/shell/clocks/DateTime.h"
#include "game/shell/events/IEvent.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Frostmere::Analytics {

namespace StandIn {

class Currency {
public:
    using Listeners = CallbackList<std::int32_t, bool>;

    explicit Currency(std::string id, std::string name = {}, std::int32_t defaultValue = 0)
        : _id(std::move(id)), _name(std::move(name)), _value(defaultValue) {}
    virtual ~Currency() = default;
    Currency(const Currency&) = delete;
    Currency& operator=(const Currency&) = delete;

    const std::string& ID() const { return _id; }
    const std::string& Name() const { return _name; }
    std::int32_t Value() { return _value; }
    void SetValue(std::int32_t value, bool silent, bool /*immedietly*/) {
        _value = value;
        OnUpdated(value, silent);
    }
    void AddValue(std::int32_t value, bool silent) { SetValue(_value + value, silent, false); }
    void SubValue(std::int32_t value, bool silent) { SetValue(_value - value, silent, false); }

    Listeners OnUpdated;

private:
    std::string _id;
    std::string _name;
    std::int32_t _value;
};

class RestorableCurrency : public Currency {
public:
    using IntSetting = std::function<int()>;

    RestorableCurrency(std::string id, std::string name, std::int32_t defaultValue, IntSetting maxCount,
                       IntSetting restoreDuration, IntSetting restoreCount)
        : Currency(std::move(id), std::move(name), defaultValue), _maxCount(std::move(maxCount)),
          _restoreDuration(std::move(restoreDuration)), _restoreCount(std::move(restoreCount)) {}

    int MaxValue() const { return _maxCount ? _maxCount() : 0; }
    int RestoreDuration() const { return _restoreDuration ? _restoreDuration() : 0; }
    int RestoreCount() const { return _restoreCount ? _restoreCount() : 0; }
    float TimerRemaining() const { return _timerRemaining; }

private:
    IntSetting _maxCount, _restoreDuration, _restoreCount;
    float _timerRemaining = 0;
};

class Currencies {
public:
    static constexpr const char* CoinsId = "_coins";
    static constexpr const char* GemsId = "_diamonds";
    static constexpr const char* DiamondsId = "_hard";
    static constexpr const char* TicketsId = "_sledpass";

    explicit Currencies(const std::vector<Currency*>& currencies) {
        for (Currency* c : currencies)
            if (c && !_byId.emplace(c->ID(), c).second)
                throw std::invalid_argument("Currencies: the ID " + c->ID() + " is listed twice");
    }
    Currency& Get(const std::string& id) const {
        auto it = _byId.find(id);
        if (it == _byId.end()) throw std::logic_error("Currencies: no currency with the ID " + id);
        return *it->second;
    }
    Currency& Coins() const { return Get(CoinsId); }
    Currency& Gems() const { return Get(GemsId); }
    Currency& Diamonds() const { return Get(DiamondsId); }
    Currency& Tickets() const { return Get(TicketsId); }

private:
    std::unordered_map<std::string, Currency*> _byId;
};

enum class TransactionType : std::int32_t { earn = 0, trade = 1, spend = 2 };

struct CurrencyTransactionEvent : IEvent {
    Currency* currency = nullptr;
    TransactionType transactionType = TransactionType::earn;
    std::int32_t transactionAmount = 0;
    std::string transactionReason;
    std::string buttonID;
    std::string buttonName;
    std::string location;
    bool isBatched = false;

    CurrencyTransactionEvent() = default;
    CurrencyTransactionEvent(Currency* c, TransactionType type, std::int32_t amount, std::string reason,
                             std::string button, std::string name, std::string where, bool batched)
        : currency(c), transactionType(type), transactionAmount(amount), transactionReason(std::move(reason)),
          buttonID(std::move(button)), buttonName(std::move(name)), location(std::move(where)), isBatched(batched) {}
};

class IDailyCoreRunsProvider {
public:
    virtual ~IDailyCoreRunsProvider() = default;
    virtual float AverageRunsPerActiveDay() const = 0;
};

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

using StandIn::Currencies;
using StandIn::Currency;
using StandIn::CurrencyTransactionEvent;
using StandIn::IDailyCoreRunsProvider;
using StandIn::RestorableCurrency;
using StandIn::RewardData;
using StandIn::TaskClaimedEvent;
using StandIn::TaskCompletedEvent;
using StandIn::TaskDefinitionData;
using StandIn::TaskProgressData;
using StandIn::TaskResultsEvent;
using StandIn::TaskSetAnalyticsData;
using StandIn::TransactionType;

inline const char* ToString(TransactionType type) {
    switch (type) {
    case TransactionType::earn: return "earn";
    case TransactionType::trade: return "trade";
    case TransactionType::spend: return "spend";
    }
    return "earn";
}

} // namespace Frostmere::Analytics
