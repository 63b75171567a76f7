/*
 * Drives the animated counter from two events: a positive reward shows or refreshes it, and the
 * end of the flight schedules its fade. _shown chooses between the full intro and a soft one,
 * while _waitingToHide lets a new reward cancel a pending fade. _sequence holds the current fade
 * in or out, so it is killed before another is built. Pulses, punches and shakes run beside it.
 * Setup has to come first, because the slides use the arrow positions it records. Without a tween
 * manager the fades jump straight to their end state and the punches are skipped.
 */
#include "game/ui/hud/AirTimeCounterAnimated.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/UiTweens.h"

#include <algorithm>

namespace Frostmere::UI {

namespace {
Engine::GameObject* ObjectOf(Engine::Component* c) { return c ? &c->GetGameObject() : nullptr; }
void SetScale(Engine::GameObject* o, float s) {
    if (o) o->GetTransform().SetLocalScale({s, s, 1});
}
void SetAlpha(Engine::Graphic* g, float a) {
    if (!g) return;
    Engine::Color c = g->GetColor();
    c.a = a;
    g->SetColor(c);
}
} // namespace

// Call this while the arrows rest at their layout positions, since those are recorded as slide
// targets. An empty timeLabels keeps the default format, so element 0 exists when the label is
// written.
void AirTimeCounterUI_B::Setup(const Parts& parts, std::vector<std::string> timeLabels) {
    _label = parts.Label;
    _titleLogo = parts.TitleLogo;
    _arrowsGroup = parts.Arrows;
    _arrows = {Engine::Ref<Engine::Image>(parts.LeftOuter), Engine::Ref<Engine::Image>(parts.LeftInner),
               Engine::Ref<Engine::Image>(parts.RightInner), Engine::Ref<Engine::Image>(parts.RightOuter)};
    if (!timeLabels.empty()) _timeLabels = std::move(timeLabels);
    // The arrows' authored places are where every slide ends.
    for (std::size_t i = 0; i < _arrows.size(); ++i)
        if (auto* a = _arrows[i].Get()) _arrowEnds[i] = a->GetRectTransform()->AnchoredPosition();
    _waitingToHide = _shown = false;
    ResetVisualState();
}

void AirTimeCounterUI_B::OnEnable() {
    _subscriptions.push_back(EventBus<AirTimeUpdatedEvent>::Register(this, &AirTimeCounterUI_B::OnAirTimeUpdate));
    _subscriptions.push_back(EventBus<AirTimeEndedEvent>::Register(this, &AirTimeCounterUI_B::OnAirTimeEnded));
}

// Events are disconnected before the reset, so an update cannot show the counter again afterwards.
void AirTimeCounterUI_B::OnDisable() {
    _subscriptions.clear();
    FadeNow();
}

// Hides at once. The running tweens are killed before the reset, otherwise they would keep writing
// alpha and scale over it.
void AirTimeCounterUI_B::FadeNow() {
    _waitingToHide = _shown = false;
    _sequence.Kill();
    _pulse.Kill();
    _hideCheck.Kill();
    ResetVisualState();
}

float AirTimeCounterUI_B::Now() const { return static_cast<float>(GetRuntime().GetTime().GameSeconds()); }

std::array<Engine::Image*, 4> AirTimeCounterUI_B::ArrowImages() const {
    return {_arrows[0].Get(), _arrows[1].Get(), _arrows[2].Get(), _arrows[3].Get()};
}

// Tests from the top down, so the thresholds must ascend. With the defaults, 120 fails 150 but
// passes 100 and gives tier 2; exactly 150 gives tier 3.
int AirTimeCounterUI_B::TierOf(int reward) const {
    if (reward >= _tier3) return 3;
    if (reward >= _tier2) return 2;
    if (reward >= _tier1) return 1;
    return 0;
}

// This is both the hidden state and the starting point of the full intro. The arrows are hidden
// through their group's alpha, so their own colours stay untouched.
void AirTimeCounterUI_B::ResetVisualState() {
    if (auto* l = _label.Get()) {
        SetAlpha(l, 0);
        SetScale(&l->GetGameObject(), _fadedScale);
    }
    if (auto* t = _titleLogo.Get()) {
        SetAlpha(t, 0);
        SetScale(&t->GetGameObject(), _fadedScale);
    }
    if (auto* g = _arrowsGroup.Get()) g->SetAlpha(0);
}

void AirTimeCounterUI_B::OnAirTimeUpdate(const AirTimeUpdatedEvent& e) { UpdateLabel(e.reward); }

void AirTimeCounterUI_B::UpdateLabel(int reward) {
    // A flight that has earned nothing yet does not bring the counter up.
    if (reward <= 0) return;
    if (_shown) {
        PlaySoftIntro();
        // Clearing the flag disarms a hide check that is already scheduled: it still fires but
        // does nothing. The new timestamp restarts the minimum display time.
        _waitingToHide = false;
        _showTimestamp = Now();
    } else {
        // The intro has to come first because it sets _shown, and StartArrowPulse returns at once
        // while that is false.
        ShowFullIntro();
        StartArrowPulse();
    }
    if (auto* l = _label.Get()) l->SetText(FormatNumbers(_timeLabels[0], {reward}));
    const int tier = TierOf(reward);
    if (tier != _currentTier) {
        const int previous = _currentTier;
        _currentTier = tier;
        ApplyTierColor(tier);
        for (auto* a : ArrowImages()) Shake(ObjectOf(a), _arrowShakeStrength, _arrowShakeDuration);
        // _currentTier is already updated here, so a reward that stays in the top tier does not
        // repeat the burst.
        if (tier == 3 && previous <= 2) PlayCrazyBurst();
    }
    if (_lastReward < reward) PlayIncrementPunch();
    _lastReward = reward;
}

void AirTimeCounterUI_B::ShowFullIntro() {
    _waitingToHide = false;
    _shown = true;
    ++_fullIntros;
    _sequence.Kill();
    ResetVisualState();
    _showTimestamp = Now();
    auto* tweens = Tweens::Of(*this);
    // With nothing to animate, the parts go directly to full alpha and scale. The arrows need no
    // placing, as no slide has moved them.
    if (!tweens) {
        if (auto* l = _label.Get()) SetAlpha(l, 1), SetScale(&l->GetGameObject(), 1);
        if (auto* t = _titleLogo.Get()) SetAlpha(t, 1), SetScale(&t->GetGameObject(), 1);
        if (auto* g = _arrowsGroup.Get()) g->SetAlpha(1);
        return;
    }
    _sequence = tweens->MakeSequence();
    auto grow = [&](Engine::Graphic* g) {
        if (!g) return;
        _sequence.Join(Tweens::GraphicAlpha(*tweens, *g, 1, _fadeDuration).SetEase(Engine::Ease::OutQuad));
        _sequence.Join(Tweens::Scale(*tweens, g->GetGameObject(), {1, 1, 1}, _fadeDuration).SetEase(Engine::Ease::OutQuad));
    };
    grow(_label.Get());
    grow(_titleLogo.Get());
    if (auto* g = _arrowsGroup.Get()) _sequence.Join(Tweens::Alpha(*tweens, *g, 1, _fadeDuration).SetEase(Engine::Ease::OutQuad));
    // Left arrows start 200 units to the left and right arrows 200 to the right by default. Starts
    // are staggered by 0.05 s, so the last arrow waits 0.15 s, slides for 0.35 s and lands at 0.5
    // s, together with the default fade.
    SlideArrow(0, -_arrowSlideOffset, 0);
    SlideArrow(1, -_arrowSlideOffset, 1);
    SlideArrow(2, _arrowSlideOffset, 2);
    SlideArrow(3, _arrowSlideOffset, 3);
}

void AirTimeCounterUI_B::SlideArrow(int arrow, float offset, int index) {
    auto* image = _arrows[static_cast<std::size_t>(arrow)].Get();
    if (!image) return;
    auto* rect = image->GetRectTransform();
    const Engine::Vector2 end = _arrowEnds[static_cast<std::size_t>(arrow)];
    // The arrow is moved out before its tween is joined, so it waits at the offset position
    // through its stagger delay.
    rect->SetAnchoredPosition(end + Engine::Vector2(offset, 0));
    SetScale(&image->GetGameObject(), 1);
    if (auto* tweens = Tweens::Of(*this))
        _sequence.Join(Tweens::Anchored(*tweens, *rect, end, _arrowSlideDuration)
                           .SetEase(Engine::Ease::OutCubic)
                           .SetDelay(_arrowStagger * static_cast<float>(index)));
    else rect->SetAnchoredPosition(end);
}

void AirTimeCounterUI_B::SoftSlide(int arrow) {
    auto* image = _arrows[static_cast<std::size_t>(arrow)].Get();
    auto* tweens = Tweens::Of(*this);
    if (!image || !tweens) return;
    auto* rect = image->GetRectTransform();
    const Engine::Vector2 end = _arrowEnds[static_cast<std::size_t>(arrow)];
    // The side is taken from the sign of the resting x, so an arrow is nudged away from the centre
    // and slides back in. This tween is not part of _sequence and runs alongside any fade.
    rect->SetAnchoredPosition(end + Engine::Vector2(end.x >= 0 ? _softIntroSlide : -_softIntroSlide, 0));
    Tweens::Anchored(*tweens, *rect, end, _softIntroDuration).SetEase(Engine::Ease::OutCubic);
}

void AirTimeCounterUI_B::PlaySoftIntro() {
    for (int i = 0; i < 4; ++i) SoftSlide(i);
    PunchScale(ObjectOf(_label.Get()), 0.1f, _softIntroDuration);
    if (auto* t = _titleLogo.Get()) PunchScale(&t->GetGameObject(), 0.08f, _softIntroDuration);
}

// Each pulse schedules the next through a delayed call, so the chain ends by itself once _shown is
// false. Killing the previous call first keeps a single chain when the counter is shown again
// before the old call has fired.
void AirTimeCounterUI_B::StartArrowPulse() {
    auto* tweens = Tweens::Of(*this);
    if (!_shown || !tweens) return;
    _pulse.Kill();
    // The callback captures a Ref and checks it on firing, because the component may be gone by
    // then.
    Engine::Ref<AirTimeCounterUI_B> self(this);
    _pulse = tweens->DelayedCall(_arrowPulseInterval, [self] {
        auto* counter = self.Get();
        if (!counter || !counter->_shown) return;
        // Higher tiers pulse harder: with the defaults tier 0 adds 0.05 to the scale, and tier 3
        // adds 0.05 * 1.9 = 0.095.
        const float s = counter->_arrowPulseScale * (static_cast<float>(counter->_currentTier) * 0.3f + 1);
        for (auto* a : counter->ArrowImages()) counter->PunchScale(ObjectOf(a), s, counter->_arrowPulseDuration);
        counter->StartArrowPulse();
    });
    _pulse.SetTarget(Engine::Ref<Engine::Object>(this));
}

void AirTimeCounterUI_B::ApplyTierColor(int tier) {
    auto* l = _label.Get();
    if (!l) return;
    const auto& colour = _tierColors[static_cast<std::size_t>(std::clamp(tier, 0, 3))];
    Engine::Color c = colour ? *colour : Engine::Color(1, 1, 1, 1);
    // The current alpha is kept so that a tier change during a fade does not make the label jump
    // to the tier colour's own opacity.
    c.a = l->GetColor().a;
    l->SetColor(c);
}

void AirTimeCounterUI_B::PlayCrazyBurst() {
    ++_bursts;
    // Shake strength is in degrees, so it is scaled down to a size factor here. The defaults give
    // 15 * 0.02 + 0.35 = 0.65, a peak of 1.65 times normal size.
    PunchScale(ObjectOf(_label.Get()), _labelPunchStrength * 0.02f + _crazyBurstExtra, _crazyBurstDuration);
}

void AirTimeCounterUI_B::PlayIncrementPunch() {
    ++_incrementPunches;
    // Higher tiers get quicker punches. At tier 2, k is 0.5, so the arrows take 0.125 s instead of
    // 0.25 s; the logo applies k a second time and takes 0.0625 s.
    const float k = 1 - std::clamp(static_cast<float>(_currentTier) * 0.25f, 0.0f, 1.0f);
    const float d = _punchBaseDuration * k;
    Shake(ObjectOf(_label.Get()), _labelPunchStrength, _labelPunchDuration);
    for (auto* a : ArrowImages()) PunchScale(ObjectOf(a), _arrowPunchScale, d);
    if (auto* t = _titleLogo.Get()) PunchScale(&t->GetGameObject(), _titlePunchScale, k * d);
}

// Grows the target to 1 + strength in the first half and returns it to exactly 1 in the second.
// Strength 0.1 over 0.18 s peaks at 1.1 after 0.09 s. A null target or a non-positive duration is
// ignored, so callers can pass missing parts.
void AirTimeCounterUI_B::PunchScale(Engine::GameObject* target, float strength, float duration) {
    auto* tweens = Tweens::Of(*this);
    if (!target || !tweens || duration <= 0) return;
    auto sequence = tweens->MakeSequence();
    sequence.Append(
        Tweens::Scale(*tweens, *target, {1 + strength, 1 + strength, 1}, duration / 2).SetEase(Engine::Ease::OutCubic));
    sequence.Append(Tweens::Scale(*tweens, *target, {1, 1, 1}, duration / 2).SetEase(Engine::Ease::InCubic));
    sequence.SetTarget(Engine::Ref<Engine::Object>(target));
}

void AirTimeCounterUI_B::Shake(Engine::GameObject* target, float degrees, float duration) {
    auto* tweens = Tweens::Of(*this);
    if (!target || !tweens || duration <= 0) return;
    // A new swing replaces the one running on the same object, from rest.
    std::erase_if(_shakes, [](const auto& s) { return !s.first || !s.second.IsActive(); });
    for (auto& [object, tween] : _shakes)
        if (object.Get() == target) tween.Kill();
    // A killed swing can stop at any angle, so the rotation is zeroed before the new one starts.
    Tweens::SetAngleZ(*target, 0);
    _shakes.emplace_back(
        Engine::Ref<Engine::GameObject>(target),
        Tweens::PunchRotation(*tweens, *target, degrees, duration, std::max(1, static_cast<int>(10 * duration + 0.5f))));
}

// The display time counts from the last reward update. With a 2 s minimum, a flight ending 0.5 s
// after that update waits another 1.5 s; past the minimum the wait is 0.
void AirTimeCounterUI_B::OnAirTimeEnded(const AirTimeEndedEvent&) {
    if (!_shown) return;
    _waitingToHide = true;
    _hideCheck.Kill();
    auto* tweens = Tweens::Of(*this);
    const float wait = std::max(0.0f, _minShowDuration - (Now() - _showTimestamp));
    if (!tweens) {
        FadeOut();
        return;
    }
    Engine::Ref<AirTimeCounterUI_B> self(this);
    _hideCheck = tweens->DelayedCall(wait, [self] {
        // A reward that arrived during the wait has cleared the flag, and the counter then stays
        // up.
        if (auto* counter = self.Get(); counter && counter->_waitingToHide) counter->FadeOut();
    });
    _hideCheck.SetTarget(Engine::Ref<Engine::Object>(this));
}

void AirTimeCounterUI_B::FadeOut() {
    // Clearing _shown before the fade stops the pulse chain at its next call and makes a reward
    // arriving mid-fade start a full intro.
    _waitingToHide = _shown = false;
    _sequence.Kill();
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        ResetVisualState();
        return;
    }
    _sequence = tweens->MakeSequence();
    auto shrink = [&](Engine::Graphic* g) {
        if (!g) return;
        _sequence.Join(Tweens::GraphicAlpha(*tweens, *g, 0, _fadeDuration).SetEase(Engine::Ease::OutQuad));
        _sequence.Join(Tweens::Scale(*tweens, g->GetGameObject(), {_fadedScale, _fadedScale, 1}, _fadeDuration)
                           .SetEase(Engine::Ease::OutQuad));
    };
    shrink(_label.Get());
    shrink(_titleLogo.Get());
    if (auto* g = _arrowsGroup.Get()) _sequence.Join(Tweens::Alpha(*tweens, *g, 0, _fadeDuration).SetEase(Engine::Ease::OutQuad));
}

} // namespace Frostmere::UI
