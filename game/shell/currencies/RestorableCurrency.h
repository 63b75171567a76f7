#pragma once
// A currency that refills by a persistent timer up to a maximum: RestoreCount every
// RestoreDuration seconds, offline time included (the timer's target survives restarts).
#include "game/shell/currencies/Currency.h"
#include "game/shell/currencies/CurrencyRefillTransaction.h"

#include "engine/core/Connection.h"

#include <functional>
#include <memory>

namespace Frostmere {

class Timer;
class TimersManager;

class RestorableCurrency : public Currency {
public:
    using IntSetting = std::function<int()>;

    RestorableCurrency(TimersManager& timers, std::string id, std::string name, std::int32_t defaultValue, IntSetting maxCount,
                       IntSetting restoreDuration, IntSetting restoreCount);
    ~RestorableCurrency() override;

    // Read afresh on every use, so a remote change applies at once.
    int MaxValue() const { return _maxCount ? _maxCount() : 0; }
    int RestoreDuration() const { return _restoreDuration ? _restoreDuration() : 0; }
    int RestoreCount() const { return _restoreCount ? _restoreCount() : 0; }
    float TimerRemaining() const { return _timerRemaining; }
    const std::string& TimerKey() const { return _timerKey; }
    CallbackList<float> OnTimerUpdated;

    int GetCountToSpawn(int count) override;

    // Refill transactions wait here until a sink is set (analytics ready), then go out in order.
    static void SetTransactionSink(ICurrencyTransactionSink* sink);

protected:
    void OnSessionStart() override;
    void OnValueChanged(bool silent) override;

private:
    bool IsRefillEnabled() const;
    bool IsBelowMaximum() { return Value() < MaxValue(); }
    void RunRefillCycle();
    void StartTimer(float secondsPassed);
    void OnTimerCompleted(float secondsRemaining);
    void Bind(const std::shared_ptr<Timer>& timer);
    void Unbind();
    void RemoveTimer();
    void PublishRemaining(float seconds);
    void RaiseRefill(int amount);

    TimersManager& _timers;
    IntSetting _maxCount, _restoreDuration, _restoreCount;
    std::string _timerKey;
    float _timerRemaining = 0;
    std::weak_ptr<Timer> _bound;
    Engine::Connection _completedConnection, _updatedConnection;
};

} // namespace Frostmere
