/*
 * Shows one victory bonus as a card and animates it. Bind comes first and supplies the widgets and
 * factories; Setup then resets the card for a bonus step, after which it can be revealed, lifted
 * and marked done. The resting look comes from _lift, which ApplyLift turns into height, scale and
 * glow, while the reveals override it with poses computed from a time of 0 to 1 and return to it
 * when they finish. Tweens pass through Keep, so they can be completed or stopped together. With
 * reduced motion or no tween manager, the card goes without animation.
 */
#include "game/ui/tally/BonusCardView.h"

#include "game/ui/layout/UIBadgeOcclusion.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/UiTextLabel.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Frostmere::Runtime::UI::GameOver {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Thousands separated by commas, no decimals: 1245 reads 1,245.
std::string GroupedThousands(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Works from the right, so an insertion does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Stopping above 0 keeps 245 from getting a leading
    // comma. The sign is added last so that it is not counted as a digit.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}
} // namespace

BonusCardView::BonusCardView() = default;
BonusCardView::~BonusCardView() = default;

// Call it once per card: with a timer root and text given, each call adds another countdown
// component to the root.
void BonusCardView::Bind(const Parts& parts, Templates backgrounds, Templates effects,
                         std::function<const Engine::Sprite*(const std::string&)> sprites) {
    _visual = parts.Visual;
    _visualGroup = parts.VisualGroup;
    _backgroundRoot = parts.BackgroundRoot;
    _glow = parts.Glow;
    _badgeIcon = parts.BadgeIcon;
    _badgeGroup = parts.BadgeGroup;
    _tag = parts.Tag;
    _label = parts.Label;
    _dim = parts.Dim;
    _check = parts.Check;
    _effectAnchor = parts.EffectAnchor;
    _timerRoot = parts.TimerRoot;
    if (parts.TimerRoot && parts.TimerText) {
        auto& timer = parts.TimerRoot->AddComponent<Frostmere::Utility::CountdownTimerLabel>();
        // The view owns this label and the countdown holds a plain pointer to it, so the label has
        // to live as long as the countdown uses it.
        _timerLabel = std::make_unique<Frostmere::Utility::UiTextLabel>(*parts.TimerText);
        timer.label = _timerLabel.get();
        timer.format = "{0}";
        timer.timerFormat = Frostmere::Utility::TimerFormat::TopTwoUnits;
        _timer = &timer;
    }
    _backgrounds = std::move(backgrounds);
    _effects = std::move(effects);
    _sprites = std::move(sprites);
}

Engine::TweenManager* BonusCardView::Tweens() const { return Frostmere::UI::Tweens::Of(*this); }

Engine::RectTransform* BonusCardView::Rect() const { return Engine::RectTransform::Of(GetGameObject()); }

float BonusCardView::Unit() const {
    const auto* rect = Rect();
    // Scales distances designed for DesignCardHeight to the real card: at half that height the
    // unit is 0.5 and a lift goes half as far. The floor of 0.01 covers a card with no rect or no
    // height yet.
    return std::max(0.01f, (rect ? rect->Size().y : 0) / DesignCardHeight);
}

const std::string& BonusCardView::Tag() const {
    // The function returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    return _tag ? _tag->GetText() : none;
}

std::string BonusCardView::TagText(const VictoryBonusStep& step) {
    // A flat bonus shows its coins, as in +1,245; the others show their multiplier after an x.
    return step.IsFlat() ? "+" + GroupedThousands(step.CoinDelta) : "x" + VictoryFormat::Multiplier(step.Multiplier);
}

void BonusCardView::Setup(const VictoryBonusConfig& config, const VictoryBonusStep& step,
                          const std::optional<std::string>& labelOverride) {
    // Comes first, because a tween still running from the last bonus would write over the values
    // set below.
    StopAll();
    _bonusId = step.BonusId;
    _revealStyle = config.RevealStyle();
    _done = false;
    _lift = 0;
    if (auto* badge = _badgeIcon.Get(); badge && _sprites) badge->SetSprite(_sprites(config.BadgeIcon()));
    SetupBackground(config.BackgroundPrefab());
    if (auto* label = _label.Get()) {
        label->SetText(labelOverride ? *labelOverride : config.DisplayName());
        label->SetColor(config.LabelColor());
    }
    if (auto* tag = _tag.Get()) {
        tag->SetColor({1, 1, 1, 1});
        tag->SetText(TagText(step));
    }
    if (auto* dim = _dim.Get()) {
        Engine::Color c = dim->GetColor();
        c.a = 0;
        dim->SetColor(c);
    }
    if (auto* check = _check.Get()) check->GetTransform().SetLocalScale({0, 0, 0});
    HideTimer();
    if (auto* badge = _badgeGroup.Get()) badge->SetAlpha(1);
    SetVisualAlpha(1);
    if (auto* visual = _visual.Get()) Frostmere::UI::Tweens::SetAngleZ(visual->GetGameObject(), 0);
    ApplyIdleEffect(config.IdleEffect());
    ApplyLift();
}

void BonusCardView::SetupBackground(const std::string& key) {
    // Reuses the background when the key is unchanged and the copy still exists. A key whose copy
    // could not be made is tried again at the next Setup, since the instance is then null.
    if (key == _backgroundSource && _backgroundInstance) return;
    if (auto* old = _backgroundInstance.Get()) {
        // Switched off first, so the old background is not seen beside the new one even if
        // destroying it takes effect later.
        old->SetActive(false);
        Engine::Destroy(*old);
    }
    _backgroundInstance = nullptr;
    _backgroundSource = key;
    Engine::GameObject* root = _backgroundRoot.Get();
    if (key.empty() || !root || !_backgrounds) return;
    _backgroundInstance = _backgrounds(key, *root);
    // The background is cut where the badge sits on it, so a faded badge does not show the face through.
    if (auto* copy = _backgroundInstance.Get()) {
        std::vector<Frostmere::Runtime::UI::UIBadgeOcclusion*> occluded;
        copy->GetComponentsInChildren(occluded, true);
        for (auto* o : occluded) o->SetBadge(_badgeIcon.Get());
    }
}

void BonusCardView::ApplyIdleEffect(const std::string& key) {
    // A new key drops the old effect; the same key keeps it and only restarts it. An empty key
    // leaves the card without an effect.
    if (key != _effectSource) {
        if (auto* old = _effectInstance.Get()) Engine::Destroy(*old);
        _effectInstance = nullptr;
        _effectSource = key;
    }
    if (key.empty()) return;
    if (!_effectInstance) {
        Engine::GameObject* anchor = _effectAnchor.Get();
        if (!anchor || !_effects) return;
        Engine::GameObject* copy = _effects(key, *anchor);
        if (!copy) return;
        copy->GetTransform().SetLocalPosition({0, 0, 0});
        copy->GetTransform().SetLocalScale({1, 1, 1});
        _effectInstance = copy;
    }
    // Off and on again, so that the effect starts over.
    _effectInstance->SetActive(false);
    _effectInstance->SetActive(true);
}

void BonusCardView::HideIdleEffect() {
    // The copy is kept, so a later Setup with the same key can restart it without building it
    // again.
    if (auto* effect = _effectInstance.Get()) effect->SetActive(false);
}

void BonusCardView::ApplyLift() {
    if (auto* visual = _visual.Get()) {
        visual->SetAnchoredPosition({0, Unit() * _lift * LiftDistance});
        // Scale and height follow _lift together, and the angle returns to 0, so this also clears
        // whatever pose a reveal left behind.
        const float s = 1 + LiftScale * _lift;
        visual->GetTransform().SetLocalScale({s, s, s});
        Frostmere::UI::Tweens::SetAngleZ(visual->GetGameObject(), 0);
    }
    ApplyGlow();
}

void BonusCardView::ApplyGlow() {
    if (auto* glow = _glow.Get()) {
        // The OutBack ease carries _lift a little past its target, so the alpha is clamped: 1.1
        // still gives 1. The image is disabled near 0, where it would be invisible.
        glow->SetColor({1, 1, 1, Clamp01(_lift)});
        glow->SetEnabled(_lift > 0.01f);
    }
}

void BonusCardView::SetVisualAlpha(float alpha) {
    if (auto* group = _visualGroup.Get()) group->SetAlpha(alpha);
}

// Leaves the anchored position alone, so a reveal plays at the height the card already has.
void BonusCardView::ApplyPose(const Pose& pose) {
    if (auto* visual = _visual.Get()) {
        visual->GetTransform().SetLocalScale({pose.Scale, pose.Scale, pose.Scale});
        Frostmere::UI::Tweens::SetAngleZ(visual->GetGameObject(), pose.Rotation);
    }
    SetVisualAlpha(pose.Alpha);
}

Engine::Tween BonusCardView::Keep(Engine::Tween tween) {
    // Ended tweens are dropped as new ones arrive, which keeps the list from growing over the life
    // of the card.
    std::erase_if(_tweens, [](const Engine::Tween& t) { return !t.IsActive(); });
    tween.SetClock(Engine::TweenClock::Real);
    _tweens.push_back(tween);
    return tween;
}

void BonusCardView::SetLifted(bool lifted) {
    // A finished card stays down until Setup clears _done.
    if (_done) return;
    const float target = lifted ? 1.0f : 0.0f;
    auto* tweens = Tweens();
    if (VictoryMotion::ReducedMotion || !tweens) {
        _lift = target;
        ApplyLift();
        return;
    }
    Keep(Frostmere::UI::Tweens::Count(
             *tweens, _lift, target, LiftDuration,
             [this](float v) {
                 _lift = v;
                 ApplyLift();
             },
             this)
             .SetEase(Engine::Ease::OutBack));
}

void BonusCardView::MarkDone() {
    HideTimer();
    HideIdleEffect();
    // Set before the animation starts, so SetLifted is refused while the card is still sinking.
    _done = true;
    auto* tweens = Tweens();
    if (VictoryMotion::ReducedMotion || !tweens) {
        // Writes at once the same end state the tweens below lead to: card down, face dimmed,
        // badge faded and check at full size.
        _lift = 0;
        ApplyLift();
        if (auto* dim = _dim.Get()) {
            Engine::Color c = dim->GetColor();
            c.a = DoneDimAlpha;
            dim->SetColor(c);
        }
        if (auto* check = _check.Get()) check->GetTransform().SetLocalScale({1, 1, 1});
        if (auto* badge = _badgeGroup.Get()) badge->SetAlpha(DoneBadgeAlpha);
        return;
    }
    Keep(Frostmere::UI::Tweens::Count(
             *tweens, _lift, 0, DoneDuration,
             [this](float v) {
                 _lift = v;
                 ApplyLift();
             },
             this)
             .SetEase(Engine::Ease::OutQuad));
    if (auto* dim = _dim.Get()) Keep(Frostmere::UI::Tweens::GraphicAlpha(*tweens, *dim, DoneDimAlpha, DoneDuration));
    if (auto* badge = _badgeGroup.Get()) Keep(Frostmere::UI::Tweens::Alpha(*tweens, *badge, DoneBadgeAlpha, DoneDuration));
    if (auto* check = _check.Get())
        Keep(Frostmere::UI::Tweens::Scale(*tweens, *check, {1, 1, 1}, CheckDuration).SetEase(Engine::Ease::OutBack));
}

BonusCardView::Pose BonusCardView::RevealFrame(float t) {
    // Grows and turns with a quadratic ease-out up to RevealOvershootAt, then settles; halfway
    // there u is 0.5 and c is 0.75. The literals depend on the constants: the angle joins without
    // a jump only if RevealStartRotation is -10 (-10 + 13 = 3), and the scale ends at 1 only if
    // RevealOvershootScale is 1.2.
    if (t < RevealOvershootAt) {
        const float u = 1 - t / RevealOvershootAt, c = Clamp01(1 - u * u);
        return {RevealOvershootScale * c, RevealStartRotation + 13 * c, Clamp01(t / RevealFadeInPortion)};
    }
    const float c = Clamp01(Smooth((t - RevealOvershootAt) / (1 - RevealOvershootAt)));
    return {RevealOvershootScale - 0.2f * c, 3 - 3 * c, Clamp01(t / RevealFadeInPortion)};
}

BonusCardView::Pose BonusCardView::ZapFrame(float t) {
    // The swing shrinks with 1 - t, so it is widest early and gone at the end. ZapWobbles counts
    // half waves, as the sine covers that many times pi.
    const float wobble = (1 - t) * ZapWobbleDegrees * std::sin(static_cast<float>(ZapWobbles) * std::numbers::pi_v<float> * t);
    const float alpha = Clamp01(t / ZapFadeInPortion);
    if (t < ZapSnapAt) {
        // The cubic ease-out is steep at first: halfway to ZapSnapAt the card already has 1 -
        // 0.125 = 0.875 of its overshoot scale. The 0.4 taken off afterwards ends at 1 only if
        // that scale is 1.4.
        const float u = 1 - t / ZapSnapAt, g = 1 - u * u * u;
        return {ZapOvershootScale * Clamp01(g), wobble, alpha};
    }
    const float s = Smooth((t - ZapSnapAt) / (1 - ZapSnapAt));
    return {ZapOvershootScale - 0.4f * s, wobble, alpha};
}

BonusCardView::Pose BonusCardView::SlamFrame(float t) {
    // Three pieces that join as c runs from 0 to 1. The scale goes 2.8, 0.82, 1.12, 1 and the
    // angle -12, 3, -1, 0, so changing one end value means changing the start of the next piece.
    // The card fades in during the first piece and is opaque from t = 0.5.
    if (t < 0.5f) {
        const float u = 2 * t, c = Clamp01(Smooth(u));
        return {2.8f - 1.98f * c, -12 + 15 * c, u};
    }
    if (t < 0.78f) {
        const float c = Clamp01(Smooth((t - 0.5f) / 0.28f));
        return {0.82f + 0.3f * c, 3 - 4 * c, 1};
    }
    const float c = Clamp01(Smooth((t - 0.78f) / 0.22f));
    return {1.12f - 0.12f * c, c - 1, 1};
}

void BonusCardView::PlayReveal(float delay, float duration, float slamDuration) {
    if (VictoryMotion::ReducedMotion) return;
    if (_revealStyle == VictoryRevealStyle::Slam) {
        // PlaySlam takes the duration first and the delay second, the reverse of this method.
        PlaySlam(slamDuration, delay);
        return;
    }
    auto* tweens = Tweens();
    if (!tweens) return;
    // Hidden right away, because the first frame comes only after the delay and the card would
    // stand there at full size until then.
    SetVisualAlpha(0);
    if (auto* visual = _visual.Get()) visual->GetTransform().SetLocalScale({0, 0, 0});
    const bool zap = _revealStyle == VictoryRevealStyle::Zap;
    Keep(Frostmere::UI::Tweens::Count(
             *tweens, 0, 1, duration, [this, zap](float t) { ApplyPose(zap ? ZapFrame(t) : RevealFrame(t)); }, this)
             .SetEase(Engine::Ease::Linear)
             .SetDelay(delay)
             .OnComplete([this] {
                 // Settles on the exact resting look, with whatever lift the card has by now.
                 SetVisualAlpha(1);
                 ApplyLift();
             }));
}

void BonusCardView::PlaySlam(float duration, float delay) {
    StopAll();
    auto* tweens = Tweens();
    if (VictoryMotion::ReducedMotion || !tweens) {
        SetVisualAlpha(1);
        ApplyLift();
        return;
    }
    // Equal to SlamFrame(0), so the card waits out the delay unseen and starts without a jump.
    ApplyPose({2.8f, -12, 0});
    Keep(Frostmere::UI::Tweens::Count(
             *tweens, 0, 1, duration, [this](float t) { ApplyPose(SlamFrame(t)); }, this)
             .SetEase(Engine::Ease::Linear)
             .SetDelay(delay)
             .OnComplete([this] {
                 SetVisualAlpha(1);
                 ApplyLift();
             }));
}

void BonusCardView::CompleteAnimations() {
    // The list is moved out before the loop, so a completion callback that starts a new tween
    // cannot disturb the loop. The new tween stays in _tweens and is not completed here.
    auto tweens = std::move(_tweens);
    _tweens.clear();
    for (auto& t : tweens)
        if (t.IsActive()) t.Complete();
}

void BonusCardView::StopAll() {
    // Kills the tweens without completing them. Setup and PlaySlam go on to write the look they
    // need themselves.
    auto tweens = std::move(_tweens);
    _tweens.clear();
    for (auto& t : tweens) t.Kill();
}

void BonusCardView::ShowTimer(std::chrono::seconds timeLeft) {
    Engine::GameObject* root = _timerRoot.Get();
    if (!root) return;
    // The countdown component sits on this root, so the root is switched on before the countdown
    // starts, and HideTimer undoes this in reverse order.
    root->SetActive(true);
    if (auto* timer = _timer.Get()) timer->StartCountdown(timeLeft);
}

void BonusCardView::HideTimer() {
    Engine::GameObject* root = _timerRoot.Get();
    if (!root) return;
    if (auto* timer = _timer.Get()) timer->StopCountdown();
    root->SetActive(false);
}

// The tween callbacks capture this, so none is left running on a disabled card.
void BonusCardView::OnDisable() { StopAll(); }

} // namespace Frostmere::Runtime::UI::GameOver
