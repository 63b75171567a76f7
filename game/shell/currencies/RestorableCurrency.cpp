/*
 * Refills a currency while its balance is below the maximum. Session starts and loud changes enter
 * RunRefillCycle, which starts a timer or binds to the existing one. When that timer completes,
 * OnTimerCompleted adds the gain, reports it and starts the next timer if there is still room.
 * Reports go to a sink shared by all currencies of this type, or wait in a queue until one is set.
 */
#include "game/shell/currencies/RestorableCurrency.h"

#include "game/shell/timers/TimersManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace Frostmere {
namespace {

struct SinkState {
    ICurrencyTransactionSink* sink = nullptr;
    std::deque<CurrencyRefillTransaction> waiting;
};

SinkState& Sink() {
    static SinkState state;
    return state;
}

} // namespace

RestorableCurrency::RestorableCurrency(TimersManager& timers, std::string id, std::string name, std::int32_t defaultValue,
                                       IntSetting maxCount, IntSetting restoreDuration, IntSetting restoreCount)
    : Currency(std::move(id), std::move(name), defaultValue), _timers(timers), _maxCount(std::move(maxCount)),
      _restoreDuration(std::move(restoreDuration)), _restoreCount(std::move(restoreCount)), _timerKey(ID() + "_timer") {}

// The timer's callbacks capture this, so they are released here; the timer itself stays with the
// manager.
RestorableCurrency::~RestorableCurrency() { Unbind(); }

void RestorableCurrency::SetTransactionSink(ICurrencyTransactionSink* sink) {
    auto& state = Sink();
    state.sink = sink;
    while (state.sink && !state.waiting.empty()) {
        // The entry leaves the queue before the call, and the sink is checked again each round, so
        // a sink that is cleared during the call leaves the rest waiting.
        auto transaction = std::move(state.waiting.front());
        state.waiting.pop_front();
        state.sink->OnRefillTransaction(transaction);
    }
}

bool RestorableCurrency::IsRefillEnabled() const { return RestoreCount() > 0 && RestoreDuration() > 0 && MaxValue() > 0; }

int RestorableCurrency::GetCountToSpawn(int count) { return MaxValue() == 0 ? 0 : Currency::GetCountToSpawn(count); }

void RestorableCurrency::OnSessionStart() {
    Currency::OnSessionStart();
    if (IsRefillEnabled() && IsBelowMaximum()) RunRefillCycle();
    else RemoveTimer();
}

// A silent change below the maximum leaves the timer as it is; the next loud change or session
// start picks it up. Reaching the maximum always stops the refill.
void RestorableCurrency::OnValueChanged(bool silent) {
    if (IsRefillEnabled() && IsBelowMaximum()) {
        if (!silent) RunRefillCycle();
    } else {
        RemoveTimer();
    }
}

void RestorableCurrency::RunRefillCycle() {
    if (!IsRefillEnabled() || !IsBelowMaximum()) {
        RemoveTimer();
        return;
    }
    std::shared_ptr<Timer> timer;
    if (!_timers.TryGetTimer(_timerKey, timer)) {
        StartTimer(0);
        return;
    }
    Bind(timer);
    // An existing timer that has already run out is settled at once, with its overdue seconds
    // passed on as a negative number.
    if (timer->SecondsRemaining() > 0) PublishRemaining(timer->SecondsRemaining());
    else OnTimerCompleted(timer->SecondsRemaining());
}

void RestorableCurrency::StartTimer(float secondsPassed) {
    _timers.Remove(_timerKey);
    // The floor of 0.001 keeps the duration above zero when almost the whole period has passed.
    auto timer = _timers.Start(_timerKey, std::max(static_cast<float>(RestoreDuration()) - secondsPassed, 0.001f));
    Bind(timer);
}

void RestorableCurrency::OnTimerCompleted(float secondsRemaining) {
    RemoveTimer();
    if (!IsRefillEnabled()) return;
    const int count = RestoreCount();
    const float duration = static_cast<float>(RestoreDuration());
    std::int64_t gained = count;
    float carry = secondsRemaining;
    if (secondsRemaining <= 0) {
        const float overdue = -secondsRemaining;
        // The completed period is already in gained, so only further whole periods are added. With
        // 2 every 60 seconds and -150 remaining, that is 2 + 2 * 2 = 6, and the 30 seconds left
        // over shorten the next timer to 30.
        gained += static_cast<std::int64_t>(count) * static_cast<std::int64_t>(std::floor(overdue / duration));
        carry = std::fmod(overdue, duration);
    }
    const std::int32_t before = Value();
    // A balance above the maximum (from rewards) is never lowered or raised by a refill.
    const std::int64_t target = std::min<std::int64_t>(static_cast<std::int64_t>(before) + gained, MaxValue());
    const auto after = static_cast<std::int32_t>(std::max<std::int64_t>(target, before));
    SetValue(after, false, false);
    // Reports what was really added: a gain of 6 on a balance of 7 with a maximum of 10 is
    // reported as 3, and a full balance reports nothing.
    if (after - before >= 1) RaiseRefill(after - before);
    if (IsBelowMaximum()) StartTimer(carry);
}

void RestorableCurrency::Bind(const std::shared_ptr<Timer>& timer) {
    Unbind();
    _completedConnection = timer->OnCompleted.Add([this](float remaining) { OnTimerCompleted(remaining); });
    _updatedConnection = timer->OnUpdated.Add([this](float remaining) { PublishRemaining(remaining); });
    _bound = timer;
    PublishRemaining(timer->SecondsRemaining());
}

void RestorableCurrency::Unbind() {
    // The connections belong to callback lists inside the timer, so they are released only while
    // it is still alive.
    if (auto timer = _bound.lock()) {
        _completedConnection.Release();
        _updatedConnection.Release();
    }
    _bound.reset();
}

void RestorableCurrency::RemoveTimer() {
    Unbind();
    _timers.Remove(_timerKey);
    PublishRemaining(0);
}

void RestorableCurrency::PublishRemaining(float seconds) {
    _timerRemaining = seconds;
    OnTimerUpdated(seconds);
}

void RestorableCurrency::RaiseRefill(int amount) {
    CurrencyRefillTransaction transaction;
    transaction.currency = this;
    transaction.transactionAmount = amount;
    transaction.buttonName = fmt::format("{} {} from timer", amount, Name());
    auto& state = Sink();
    // A waiting entry keeps a plain pointer to this currency, which must still be alive when the
    // sink receives it.
    if (state.sink) state.sink->OnRefillTransaction(transaction);
    else state.waiting.push_back(std::move(transaction));
}

} // namespace Frostmere
