#pragma once
// Spreads the spawning of a currency's screen icons over a short time: all at once for a single
// icon, otherwise in batches as the burst's time runs, each batch spawned by the presenter.
namespace Frostmere {

class Currency;

class CurrencyScreenBurst {
public:
    // startTime: the unscaled game clock in seconds.
    CurrencyScreenBurst(Currency& currency, int count, float intervalPerItem, float maxTotalDuration, double startTime);

    // Spawns what is due by now; true once every icon is out or the burst was cancelled.
    bool Update(double now, bool cancelled = false);
    int Spawned() const { return _spawned; }
    int Count() const { return _count; }

private:
    void Spawn(int due);
    Currency& _currency;
    int _count;
    float _duration;
    double _startTime;
    int _spawned = 0;
};

} // namespace Frostmere
