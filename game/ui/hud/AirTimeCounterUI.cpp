/*
 * Runs the plain counter and decides which of the two counters is active. For the plain one, a
 * positive reward starts a fade in and later rewards just rewrite the text, until the flight's end
 * starts a delayed fade out. Both fades share _sequence, so starting one cancels the other. The
 * choice is made in OnEnable from a query that Inject supplies.
 */
#include "game/ui/hud/AirTimeCounterUI.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/UiTweens.h"

namespace Frostmere::UI {

// Thresholds must ascend, as the highest is tested first: with the defaults 99 gives 1 and 100
// gives 2.
int AirTimeCounterUI::Tier(int reward, int tier1, int tier2, int tier3) {
    if (reward >= tier3) return 3;
    if (reward >= tier2) return 2;
    if (reward >= tier1) return 1;
    return 0;
}

void AirTimeCounterChoice::Inject(Engine::Container& container) {
    auto& events = container.Resolve<Runtime::Features::Levels::ITimeLimitedEventLevelsManager>();
    // The query holds a reference to the manager, which therefore has to outlive it.
    SetEventLevelActive([&events] { return events.IsEventActive(); });
}

void AirTimeCounterUI::Setup(Engine::Text* label, Engine::CanvasGroup* root, std::vector<std::string> timeLabels) {
    _label = label;
    _root = root;
    if (!timeLabels.empty()) _timeLabels = std::move(timeLabels);
}

void AirTimeCounterUI::OnEnable() {
    _subscriptions.push_back(EventBus<AirTimeUpdatedEvent>::Register(this, &AirTimeCounterUI::OnAirTimeUpdate));
    _subscriptions.push_back(EventBus<AirTimeEndedEvent>::Register(this, &AirTimeCounterUI::OnAirTimeEnded));
    FadeNow();
}

void AirTimeCounterUI::OnDisable() {
    _subscriptions.clear();
    FadeNow();
}

void AirTimeCounterUI::FadeNow() {
    _shown = false;
    _prevFormatIndex = -1;
    if (_sequence.IsActive()) _sequence.Kill();
    if (auto* root = _root.Get()) {
        root->SetAlpha(0);
        root->GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(_fadedScale, _fadedScale, 1));
    }
}

// Animates alpha and scale together after the delay. With the default 1 s delay and 0.5 s fade,
// the counter is gone 1.5 s after the flight ends.
void AirTimeCounterUI::StartSequence(float alpha, float scale, float delay) {
    auto* root = _root.Get();
    if (!root) return;
    if (_sequence.IsActive()) _sequence.Kill();
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        root->SetAlpha(alpha);
        root->GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(scale, scale, 1));
        return;
    }
    _sequence = tweens->MakeSequence();
    if (delay > 0) _sequence.AppendInterval(delay);
    _sequence.Append(Tweens::Alpha(*tweens, *root, alpha, _fadeDuration));
    _sequence.Join(Tweens::Scale(*tweens, root->GetGameObject(), Engine::Vector3(scale, scale, 1), _fadeDuration));
}

void AirTimeCounterUI::Show() {
    if (_shown) return;
    _shown = true;
    StartSequence(1, 1, 0);
}

void AirTimeCounterUI::UpdateLabel(int reward) {
    if (reward <= 0) return;
    if (!_shown) Show();
    auto* label = _label.Get();
    // The index is -1 until a flight's first reward, so the label is punched once per flight, not
    // on each update.
    if (_prevFormatIndex != 0) {
        _prevFormatIndex = 0;
        ++_punches;
        if (auto* tweens = Tweens::Of(*this); tweens && label)
            Tweens::PunchRotation(*tweens, label->GetGameObject(), _punchStrength, _punchDuration);
    }
    if (label) label->SetText(FormatNumbers(_timeLabels[0], {reward}));
}

void AirTimeCounterUI::OnAirTimeUpdate(const AirTimeUpdatedEvent& e) { UpdateLabel(e.reward); }

void AirTimeCounterUI::OnAirTimeEnded(const AirTimeEndedEvent&) {
    if (!_shown) return;
    // Marked hidden before the fade runs, so a reward during the delay calls Show, which replaces
    // the pending fade.
    _shown = false;
    StartSequence(0, _fadedScale, _fadeDelay);
    _prevFormatIndex = -1;
}

void AirTimeCounterChoice::Setup(Engine::GameObject* animated, Engine::GameObject* plain) {
    _animated = animated;
    _plain = plain;
}

void AirTimeCounterChoice::OnEnable() {
    // Without a query the animated counter is chosen.
    const bool plain = _isEventLevelActive && _isEventLevelActive();
    if (_plain) _plain->SetActive(plain);
    if (_animated) _animated->SetActive(!plain);
}

} // namespace Frostmere::UI
