/*
 * Keeps labels, switches and a score bar in step with the values behind them. The integer label
 * follows its stored value only while enabled: enabling shows the current number and subscribes,
 * and later updates count to the new one. The bar's overrides run from the base class once it has
 * stored the value. The two switches keep a flag to tell a first or repeated value from a real
 * change.
 */
#include "game/ui/PrefsIntLabel.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/audio/AudioManager.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/haptics/HapticType.h"
#include "game/shell/storage/PrefsInt.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::UI {

void PrefsIntLabel::Show(int value) {
    if (auto* label = _label.Get()) label->SetText(Extensions::FormatIdleNumber(value));
}

void PrefsIntLabel::SetTextImmedietly(int value) {
    Show(value);
    _value = value;
}

void PrefsIntLabel::OnEnable() {
    // Setup must come before enabling: without a stored value nothing is subscribed until the next
    // enable.
    if (!_prefsInt) return;
    SetTextImmedietly(_prefsInt->Value());
    _subscription = _prefsInt->OnUpdated.Add([this](int value, bool immediately) { SetText(value, immediately); });
}

void PrefsIntLabel::OnDisable() { _subscription.Release(); }

// Counts from the last target, not from the number on screen, because _value takes the new target
// at once: 10 to 20 and then to 35 runs the second count from 20.
void PrefsIntLabel::SetText(int value, bool immedietly) {
    Show(value);
    auto* tweens = Tweens::Of(*this);
    if (_duration > 0 && !immedietly && tweens) {
        // A new count does not stop a running one: the later one writes last.
        Tweens::Count(
            *tweens, static_cast<float>(_value), static_cast<float>(value), _duration,
            [this](float v) { Show(Tweens::RoundHalfEven(v)); }, this)
            .SetEase(Engine::Ease::InOutSine);
        if (auto* label = _label.Get()) {
            // A punch still running may have left the label off its size, so the new one starts
            // from 1.
            label->GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(1));
            Tweens::PunchScale(*tweens, label->GetGameObject(), Engine::Vector3(0.1f), 0.5f);
        }
    } else {
        SetTextImmedietly(value);
    }
    _value = value;
}

void ImageToggle::SetActive(bool value) {
    // Written before the toggle is touched, so a listener it notifies reads the new state from
    // IsOn.
    _isActive = value;
    if (_gameObjects[0]) _gameObjects[0]->SetActive(value);
    if (_gameObjects[1]) _gameObjects[1]->SetActive(!value);
    if (auto* toggle = _toggle.Get()) {
        if (_shown) toggle->SetIsOn(value);
        else toggle->SetIsOnWithoutNotify(value);
    }
    _shown = true;
}

void BestScoreProgressBar::Setup(Engine::RectTransform* fill, Engine::RectTransform* header, Engine::RectTransform* bestScore,
                                 Engine::Vector2 basePosition, Engine::Vector2 filledPosition, float bestScoreOffset) {
    _fillTransform = fill;
    _headerTransform = header;
    _bestScoreRect = bestScore;
    _basePosition = basePosition;
    _filledPosition = filledPosition;
    _bestScoreOffset = bestScoreOffset;
}

bool BestScoreProgressBar::MarkerShown() const {
    auto* marker = _bestScoreRect.Get();
    return marker && marker->GetGameObject().ActiveSelf();
}

void BestScoreProgressBar::ApplyValue() {
    const float t = std::clamp(Value01(), 0.0f, 1.0f);
    if (auto* fill = _fillTransform.Get()) fill->SetAnchoredPosition(At(t));
    if (auto* header = _headerTransform.Get()) header->SetAnchoredPosition(At(t));
    // Passing the best score hides the marker and a tie keeps it; SetBestScore can turn it on
    // again.
    if (Value() > _bestScore && MarkerShown()) _bestScoreRect->GetGameObject().SetActive(false);
}

void BestScoreProgressBar::ApplyLabel() {
    // Rounds down: 0.5 gives 49.5 and shows "49%", 1 shows "99%".
    if (auto* label = Label()) label->SetText(std::to_string(static_cast<int>(std::floor(Value() * 99))) + "%");
}

void BestScoreProgressBar::SetBestScore(float value) {
    _bestScore = value;
    auto* marker = _bestScoreRect.Get();
    if (!marker) return;
    marker->GetGameObject().SetActive(value > 0);
    // Only the position is clamped to the track; _bestScore keeps the full value for the
    // comparison in ApplyValue.
    marker->SetAnchoredPosition(At(std::clamp(value, 0.0f, 1.0f)) + Engine::Vector2(0, _bestScoreOffset));
}

std::string FormattedText::SetText(std::initializer_list<long long> arguments) {
    if (!Text) return {};
    std::string text = FormatNumbers(textFormat, arguments);
    Text->SetText(text);
    return text;
}

} // namespace Frostmere::UI

namespace Frostmere {

void HapticToggle::Awake() {
    Toggle::Awake();
    // Read before the listener is added, so the starting state does not count as a change.
    _state = IsOn();
    OnValueChanged.AddPersistentListener([this](bool value) { OnValueChange(value); });
}

void HapticToggle::OnValueChange(bool value) {
    if (value == _state) return;
    // Stored for switching off too, or the next switching on would look like a repeat and stay
    // silent.
    _state = value;
    if (!value) return; // switching off is silent
    if (m_onClickSound) AudioManager::Play(m_onClickSound);
    if (m_hapticType != Haptic::HapticType::None) EventBus<HapticTapEvent>::Raise(HapticTapEvent(m_hapticType));
}

} // namespace Frostmere
