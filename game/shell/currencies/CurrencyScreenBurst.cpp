/*
 * Paces the icons of one burst. The constructor fixes the duration and spawns everything at once
 * when that is zero; otherwise the owner calls Update on the same clock until it returns true, and
 * each call spawns the icons that are due but not yet out.
 */
#include "game/shell/currencies/CurrencyScreenBurst.h"

#include "game/shell/currencies/Currency.h"

namespace Frostmere {

CurrencyScreenBurst::CurrencyScreenBurst(Currency& currency, int count, float intervalPerItem, float maxTotalDuration,
                                         double startTime)
    : _currency(currency), _count(count > 0 ? count : 0),
      _duration(Currency::ScreenBurstDuration(count, intervalPerItem, maxTotalDuration)), _startTime(startTime) {
    if (_duration <= 0) Spawn(_count);
}

bool CurrencyScreenBurst::Update(double now, bool cancelled) {
    if (_spawned >= _count || cancelled) return true;
    // No zero duration gets here, because the constructor has then already spawned every icon.
    const float fraction = static_cast<float>((now - _startTime) / _duration);
    Spawn(Currency::ScreenBurstDue(_count, fraction));
    return _spawned >= _count;
}

void CurrencyScreenBurst::Spawn(int due) {
    if (due - _spawned <= 0) return;
    if (auto* presenter = _currency.Presenter()) presenter->SpawnScreenBatch(_currency, _spawned, due - _spawned);
    _spawned = due;
}

} // namespace Frostmere
