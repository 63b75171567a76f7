/*
 * Turns amounts into a number of visible pieces and passes them to whatever can show them: the
 * currency's own world fountain first, then the presenter. The screen burst functions are plain
 * arithmetic that CurrencyScreenBurst uses for its pacing. HUD icons form a stack whose last entry
 * is the current one.
 */
#include "game/shell/currencies/Currency.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {

Currency::Currency(std::string id, std::string name, std::int32_t defaultValue)
    : PrefsInt(std::move(id), defaultValue), _name(std::move(name)) {}

Currency::~Currency() = default;

void Currency::OnSessionStart() {
    PrefsInt::OnSessionStart();
    if (_presenter && !PrefabUI.empty() && _spendAnimation) _presenter->AttachSpendAnimation(*this);
}

int Currency::GetCountToSpawn(int count) {
    if (count < 1) return 0;
    // With the default values, 2500 / 50 = 50 lies halfway along the curve from 1 to 50, which
    // gives 25.5 and rounds to 26 pieces.
    const float pieces = _diminishingCurve.Evaluate(static_cast<float>(count) / static_cast<float>(m_countToSpawn));
    // nearbyint rounds half to even in the default rounding mode.
    return std::max(1, static_cast<int>(std::nearbyint(pieces)));
}

void Currency::EmitAsync(const Engine::Vector3& position, int amount, const Engine::Vector3& up, std::function<void()> onDone) {
    if (amount <= 0 || (!_presenter && !_worldFountain)) {
        if (onDone) onDone();
        return;
    }
    // An override may answer 0, as RestorableCurrency does for a maximum of 0, so a positive
    // amount is lifted to one piece here.
    const int pieces = std::max(GetCountToSpawn(amount), 1);
    if (_worldFountain) _worldFountain->Emit(pieces, position, up, std::move(onDone));
    else _presenter->EmitWorld(*this, pieces, position, up, std::move(onDone));
}

float Currency::Collect(bool updateCounters) {
    const float seconds = _worldFountain ? _worldFountain->Collect() : (_presenter ? _presenter->CollectWorld(*this) : 0.0f);
    if (updateCounters) Update(false);
    return seconds;
}

float Currency::ScreenBurstDuration(int count, float intervalPerItem, float maxTotalDuration) {
    if (count < 2) return 0;
    return std::min(intervalPerItem * static_cast<float>(count), maxTotalDuration);
}

int Currency::ScreenBurstDue(int count, float fraction) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (fraction >= 1) return count;
    return static_cast<int>(fraction * static_cast<float>(count));
}

void Currency::SetIconRectTransform(ICurrencyHudIcon* icon) {
    // Removing first moves an icon that is already listed to the end instead of listing it twice.
    UnsetIconRectTransform(icon);
    _iconRectTransforms.push_back(icon);
}

void Currency::UnsetIconRectTransform(ICurrencyHudIcon* icon) {
    _iconRectTransforms.erase(std::remove(_iconRectTransforms.begin(), _iconRectTransforms.end(), icon),
                              _iconRectTransforms.end());
}

} // namespace Frostmere
