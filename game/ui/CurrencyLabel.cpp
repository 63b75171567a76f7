/*
 * Keeps one balance on screen in step with its currency. While enabled, the label listens for
 * balance updates and landed icons and offers itself as the target for flying icons; disabling
 * undoes all three. Updates count the text up or down, while landings step it at once, and both
 * end in a punch. The stored number is always the one being counted to, not the one drawn at that
 * moment.
 */
#include "game/ui/CurrencyLabel.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/UiTweens.h"

#include <algorithm>

namespace Frostmere::UI {

using Engine::Vector3;

// Call this before the label is enabled: OnEnable does nothing without a currency, and setting one
// later does not subscribe by itself.
void CurrencyLabel::Setup(Currency* currency, Engine::Text* label, Engine::Image* icon, Engine::GameObject* iconHolder,
                          const Engine::SpriteAtlas* sprites) {
    _currency = currency;
    _label = label;
    _icon = icon;
    _iconHolder = iconHolder;
    _sprites = sprites;
}

void CurrencyLabel::Show(int value) {
    if (auto* label = _label.Get()) label->SetText(Extensions::FormatIdleNumber(value));
}

void CurrencyLabel::OnEnable() {
    if (!_currency) return;
    // Shown at once, without a count, so a label that was off picks up the current balance.
    SetText(_currency->ShownValue(), true);
    _updatedConnection = _currency->OnUpdated.Add([this](int value, bool immediately) { SetText(value, immediately); });
    _landedConnection = _currency->IconLanded.Add([this](int amount) { OnIconLanded(amount); });
    _currency->SetIconRectTransform(this);
    if (auto* icon = _icon.Get(); icon && _sprites && !_currency->Icon().empty())
        if (const auto* sprite = _sprites->Find(_currency->Icon())) icon->SetSprite(sprite);
}

void CurrencyLabel::OnDisable() {
    if (!_currency) return;
    _updatedConnection.Release();
    _landedConnection.Release();
    _currency->UnsetIconRectTransform(this);
}

void CurrencyLabel::Punch(float strength, float duration, bool realTime) {
    auto* tweens = Tweens::Of(*this);
    if (!tweens) return;
    const auto clock = realTime ? Engine::TweenClock::Real : Engine::TweenClock::Game;
    for (Engine::GameObject* target : {_iconHolder.Get(), _label ? &_label->GetGameObject() : nullptr}) {
        if (!target) continue;
        // Earlier tweens on the object are killed and its scale reset first, so punches in quick
        // succession do not add up to a lasting size change.
        tweens->KillTarget(Engine::Ref<Engine::Object>(target));
        target->GetTransform().SetLocalScale(Vector3(1));
        Tweens::PunchScale(*tweens, *target, Vector3(strength), duration).SetClock(clock);
    }
}

void CurrencyLabel::SetText(int value, bool immediately) {
    auto* tweens = Tweens::Of(*this);
    if (immediately || !tweens) {
        _counterTween.Kill();
        _value = value;
        Show(value);
        return;
    }
    const int old = _value;
    // Stored before the count begins. A second update in mid-count therefore starts from the
    // previous goal: going from 100 to 200, a new 300 counts from 200.
    _value = value;
    Show(old);
    _counterTween.Kill();
    // A falling balance counts four times as fast, 0.25 seconds instead of 1 with the authored
    // value.
    const float duration = value < old ? _counterTextDuration * 0.25f : _counterTextDuration;
    _counterTween = Tweens::Count(
                        *tweens, static_cast<float>(old), static_cast<float>(value), duration,
                        [this](float v) { Show(Tweens::RoundHalfEven(v)); }, this)
                        .SetEase(Engine::Ease::InOutSine)
                        .SetClock(Engine::TweenClock::Game);
    Punch(_punchScale, _punchDuration, false);
}

void CurrencyLabel::OnIconLanded(int amount) {
    // A running count would overwrite the stepped number on its next tick.
    _counterTween.Kill();
    _value += amount;
    // The balance was already counted up to its stored value: a late icon never shows more.
    if (amount > 0 && _currency) _value = std::min(_value, _currency->Value());
    Show(_value);
    // This punch runs on real time, unlike the one after a count, which follows the game clock.
    Punch(_landPunchScale, _landPunchDuration, true);
}

} // namespace Frostmere::UI
