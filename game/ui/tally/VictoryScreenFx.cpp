/*
 * Plays the tally's hits: a screen flash, a shake, bursts of sparks with a ring, text stamps,
 * chips that fly to a target and the punches where they land. PlayImpact turns a bonus step into a
 * plan and starts the effects from it, and the landing impact reuses the burst and the shake.
 * Animated frames are mostly computed from a progress between 0 and 1 on real time. Sparks, rings
 * and stamps come from pools and go back when their tween completes. Setup has to supply the
 * layers and factories first; an effect whose piece is absent does nothing.
 */
#include "game/ui/tally/VictoryScreenFx.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace Frostmere::Runtime::UI::GameOver {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Fast at first, then slowing: 0.5 gives 0.75. Past 1 the curve turns back down, so callers keep
// the input between 0 and 1.
float OutQuad(float u) { return 1 - (1 - u) * (1 - u); }

// Objects without a RectTransform keep their position but still take the scale and the angle.
void Pose(Engine::GameObject& object, Engine::Vector2 position, float scale, float degrees) {
    if (auto* rect = Engine::RectTransform::Of(object)) rect->SetAnchoredPosition(position);
    object.GetTransform().SetLocalScale({scale, scale, 1});
    Frostmere::UI::Tweens::SetAngleZ(object, degrees);
}
void SetAlpha(Engine::Graphic& graphic, float alpha) {
    Engine::Color c = graphic.GetColor();
    c.a = alpha;
    graphic.SetColor(c);
}
Engine::Vector2 LocalOf(const Engine::RectTransform& layer, Engine::Vector2 world) { return layer.WorldToLocal(world); }

// Runs t from 0 to 1 on real time, linearly: the frames do their own easing.
Engine::Tween Progress(Engine::TweenManager& tweens, float duration, std::function<void(float)> apply,
                       const Engine::Component& owner) {
    return Frostmere::UI::Tweens::Count(tweens, 0, 1, duration, std::move(apply), &owner)
        .SetEase(Engine::Ease::Linear)
        .SetClock(Engine::TweenClock::Real);
}
} // namespace

// ---- screen effects ----

void VictoryScreenFx::Setup(Engine::Image* flash, Engine::RectTransform* shakeTarget, Engine::RectTransform& stampLayer,
                            TextFactory stampTemplate, ImageFactory sparkTemplate, ImageFactory ringTemplate) {
    _flash = flash;
    _shakeTarget = shakeTarget;
    _stampLayer = &stampLayer;
    // The factories are just stored here. Each pool is built from its factory at first use and
    // keeps it, so a later Setup does not change a pool that already exists.
    _stampTemplate = std::move(stampTemplate);
    _sparkTemplate = std::move(sparkTemplate);
    _ringTemplate = std::move(ringTemplate);
    if (auto* f = _flash.Get()) f->GetGameObject().SetActive(false);
}

Engine::TweenManager* VictoryScreenFx::Tweens() const { return Frostmere::UI::Tweens::Of(*this); }

float VictoryScreenFx::Unit() const {
    const auto* layer = _stampLayer.Get();
    return UnitFor(layer ? layer->Size().x : 0);
}

int VictoryScreenFx::SparkCount(int sparkCount, float intensity, float countScale) {
    return std::max(1, static_cast<int>(std::nearbyint(static_cast<double>(sparkCount) * intensity * countScale)));
}

// Works out the numbers without touching the screen. The extra is what the multiplier adds beyond
// 1: x3 gives 2, while x1 or a flat step with multiplier 0 gives 0.
VictoryImpactPlan VictoryScreenFx::PlanImpact(const VictoryBonusConfig& config, const VictoryBonusStep& step, bool strong) {
    const float extra = std::max(0.0f, step.Multiplier - 1);
    const float intensity = config.FxIntensity();
    VictoryImpactPlan plan;
    // The intensity scales both the strong and the soft value, and the clamp keeps the result a
    // valid opacity. The shake below is not clamped and grows with the intensity.
    plan.FlashAlpha = Clamp01((strong ? StrongFlashAlpha : SoftFlashAlpha + SoftFlashPerExtra * extra) * intensity);
    if (strong) {
        plan.FlashDuration = StrongFlashDuration;
        plan.ShakeMagnitude = StrongShake * intensity;
        plan.ShakeDuration = StrongShakeDuration;
        // A strong hit ends here, so Burst and Stamp keep the plan's defaults whatever the step
        // is.
        return plan;
    }
    plan.FlashDuration = SoftFlashDuration;
    plan.ShakeMagnitude = (SoftShake + SoftShakePerExtra * extra) * intensity;
    plan.ShakeDuration = SoftShakeDuration;
    plan.Burst = step.IsFlat() || extra >= StampMinExtra;
    // A stamp needs a multiplier to print, so a flat step without one bursts but is not stamped.
    // There is no stamp without a burst.
    plan.Stamp = plan.Burst && step.Multiplier > 0;
    return plan;
}

void VictoryScreenFx::PlayImpact(const VictoryBonusConfig& config, Engine::RectTransform* card, const VictoryBonusStep& step,
                                 bool strong) {
    const VictoryImpactPlan plan = PlanImpact(config, step, strong);
    Flash(config.FlashColor(), plan.FlashAlpha, plan.FlashDuration);
    Shake(plan.ShakeMagnitude, plan.ShakeDuration);
    // The flash and the shake cover the screen and need no card; the burst and the stamp need its
    // position.
    if (!card) return;
    const Engine::Vector2 at = VictoryFlyingChip::WorldCenter(*card);
    if (plan.Burst) PlayBurst(at, config.StampColor(), config.FlashColor(), config.FxIntensity(), 1, 1);
    if (plan.Stamp) Stamp("x" + VictoryFormat::Multiplier(step.Multiplier), config.StampColor(), at);
}

void VictoryScreenFx::PlayPop(const VictoryBonusConfig& config) {
    Flash(config.FlashColor(), Clamp01(PopFlashAlpha * config.FxIntensity()), PopFlashDuration);
    Shake(PopShake * config.FxIntensity(), PopShakeDuration);
}

void VictoryScreenFx::Flash(Engine::Color color, float alpha, float duration) {
    Engine::Image* flash = _flash.Get();
    if (VictoryMotion::ReducedMotion || !flash) return;
    // Two fades on the same image would pull its opacity against each other, so the older one ends
    // first.
    _flashTween.Kill();
    flash->SetColor({color.r, color.g, color.b, alpha});
    flash->GetGameObject().SetActive(true);
    auto* tweens = Tweens();
    // With nothing to fade it out, the overlay is hidden at once instead of staying over the
    // screen.
    if (!tweens || duration <= 0) {
        flash->GetGameObject().SetActive(false);
        return;
    }
    Engine::Ref<Engine::Image> ref(flash);
    _flashTween = Frostmere::UI::Tweens::GraphicAlpha(*tweens, *flash, 0, duration)
                      .SetClock(Engine::TweenClock::Real)
                      .SetEase(Engine::Ease::OutQuad)
                      .OnComplete([ref] {
                          if (auto* f = ref.Get()) f->GetGameObject().SetActive(false);
                      });
}

void VictoryScreenFx::Shake(float magnitude, float duration) {
    Engine::RectTransform* target = _shakeTarget.Get();
    if (VictoryMotion::ReducedMotion || !target) return;
    // Must come before the position is read. It puts the target back at rest; otherwise a second
    // shake starting while the target is 8 off would take that as its rest, and the target would
    // drift with each hit.
    StopShake();
    _shakeRestPosition = target->AnchoredPosition();
    _hasShakeRest = true;
    auto* tweens = Tweens();
    if (!tweens) return;
    // Scales the strength to the layer's width. The vertical reach is 0.6 of the horizontal:
    // magnitude 10 at unit 2 moves up to 20 sideways and 12 up or down.
    const float unit = Unit();
    Engine::Ref<Engine::RectTransform> ref(target);
    const Engine::Vector2 rest = _shakeRestPosition;
    // The layout owns the transform's position, so the shake moves the anchored position.
    _shakeTween = tweens
                      ->Shake([] { return Engine::Vector3(0); },
                              [ref, rest](const Engine::Vector3& v) {
                                  // The shake itself runs around zero and is added to the captured
                                  // rest, so offsets do not pile up from frame to frame.
                                  if (auto* r = ref.Get()) r->SetAnchoredPosition(rest + Engine::Vector2(v.x, v.y));
                              },
                              duration, {magnitude * unit, 0.6f * magnitude * unit, 0}, static_cast<int>(ShakeFrequency), 90.0f,
                              true)
                      .SetClock(Engine::TweenClock::Real)
                      .SetTarget(Engine::Ref<Engine::Object>(this))
                      .OnComplete([ref, rest] {
                          if (auto* r = ref.Get()) r->SetAnchoredPosition(rest);
                      });
}

void VictoryScreenFx::StopShake() {
    _shakeTween.Kill();
    // The flag stops a call made before the first shake from moving the target to an unset
    // position.
    if (auto* target = _shakeTarget.Get(); target && _hasShakeRest) target->SetAnchoredPosition(_shakeRestPosition);
}

void VictoryScreenFx::PlayBurst(Engine::Vector2 worldPosition, Engine::Color sparkColor, Engine::Color ringColor, float intensity,
                                float scale, float countScale) {
    Engine::RectTransform* layer = _stampLayer.Get();
    if (VictoryMotion::ReducedMotion || !_sparkTemplate || !_ringTemplate || !layer) return;
    auto* tweens = Tweens();
    if (!tweens) return;
    // Made at first use, with the layer as parent, so the copies live in the same space as the
    // positions computed below.
    if (!_sparkPool) _sparkPool = std::make_unique<VictoryItemPool<Engine::Image>>(_sparkTemplate, layer->GetGameObject());
    if (!_ringPool) _ringPool = std::make_unique<VictoryItemPool<Engine::Image>>(_ringTemplate, layer->GetGameObject());
    const float unit = Unit();
    const Engine::Vector2 origin = LocalOf(*layer, worldPosition);
    const int count = SparkCount(_burstSparkCount, intensity, countScale);

    Engine::Image* ring = _ringPool->Get();
    // The ring is taken before the sparks, so leaving here strands no spark outside its pool.
    if (!ring) return;
    ring->SetColor(ringColor);
    // Turns the wanted size into a scale for the template: a ring of 180 from a template of 120
    // would need 1.5, before the unit and the scale.
    const float ringFactor = unit * _burstRingSize / BurstRingTemplateSize * scale;
    Pose(ring->GetGameObject(), origin, BurstRingStartScale * ringFactor, 0);

    // Shared, because the frame function and the completion both need the list after this method
    // has returned.
    auto sparks = std::make_shared<std::vector<Spark>>();
    const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(count);
    // Turns the whole circle by a random part of one step, so repeated bursts do not look the
    // same.
    const float offset = step * _random.Value();
    for (int i = 0; i < count; ++i) {
        Engine::Image* image = _sparkPool->Get();
        if (!image) break;
        // Mixes up to 35% white into the colour: a channel of 0.2 can rise to 0.48. The opacity
        // set here is replaced by the first frame.
        const float k = _random.Range(0.0f, 0.35f);
        image->SetColor({sparkColor.r + (1 - sparkColor.r) * k, sparkColor.g + (1 - sparkColor.g) * k,
                         sparkColor.b + (1 - sparkColor.b) * k, sparkColor.a + (1 - sparkColor.a) * k});
        // Shifts each spark by at most 0.3 of a step either way, so neighbours never swap places.
        // With 12 sparks the step is 30 degrees, the shift up to 9, and the gap at least 12.
        const float angle = offset + step * static_cast<float>(i) + step * (_random.Value() - 0.5f) * 0.6f;
        Spark spark;
        spark.Image = image;
        spark.Direction = {std::cos(angle), std::sin(angle)};
        spark.Distance = _burstDistance * _random.Range(0.65f, 1.15f) * scale * unit;
        spark.Size = _burstSparkSize / BurstSparkTemplateSize * _random.Range(0.6f, 1.2f) * scale * unit;
        spark.Spin = _random.Range(-120.0f, 120.0f);
        Pose(image->GetGameObject(), origin, 0, 0);
        sparks->push_back(spark);
    }

    Engine::Ref<Engine::Image> ringRef(ring);
    auto apply = [sparks, ringRef, origin, ringFactor](float t) {
        // Distance and ring size use the eased value, so at half time they have covered 75% of
        // their way. Size, spin and fade use the plain progress.
        const float e = OutQuad(t);
        if (auto* r = ringRef.Get()) {
            Pose(r->GetGameObject(), origin, (BurstRingStartScale + (1 - BurstRingStartScale) * Clamp01(e)) * ringFactor, 0);
            // Fades a little faster than linearly at first: at half time the opacity is 0.35.
            SetAlpha(*r, std::pow(1 - t, 1.5f));
        }
        for (const Spark& s : *sparks) {
            Engine::Image* image = s.Image.Get();
            if (!image) continue;
            // Grows evenly from nothing to the peak during the grow portion, then shrinks evenly
            // to nothing at the end. Both branches give the peak where they meet, so there is no
            // jump.
            const float size = t < BurstSparkGrowPortion
                                   ? s.Size * BurstSparkPeakScale * t / BurstSparkGrowPortion
                                   : s.Size * BurstSparkPeakScale *
                                         (1 - Clamp01((t - BurstSparkGrowPortion) / (1 - BurstSparkGrowPortion)));
            Pose(image->GetGameObject(), origin + s.Direction * s.Distance * e, size, s.Spin * t);
            // Stays opaque until the fade start and then fades at double speed, taking half of the
            // whole progress range to reach 0.
            SetAlpha(*image, 1 - Clamp01((t - BurstFadeStart) * 2));
        }
    };
    // Reused pieces still carry the end state of their last run, so the first frame is applied
    // before the tween's first update.
    apply(0);
    Engine::Ref<VictoryScreenFx> self(this);
    // The duration grows half as much as the scale: a burst at scale 2 lasts 1.5 times as long,
    // and one at 0.5 lasts 0.75 times.
    Progress(*tweens, (1 + (scale - 1) * 0.5f) * _burstDuration, apply, *this).OnComplete([self, sparks, ringRef] {
        VictoryScreenFx* fx = self.Get();
        if (!fx) return;
        // Release ignores null, so a piece destroyed in the meantime needs no test. The pools
        // belong to the effects object, which is why it is checked first.
        fx->_ringPool->Release(ringRef.Get());
        for (const Spark& s : *sparks) fx->_sparkPool->Release(s.Image.Get());
    });
}

void VictoryScreenFx::Stamp(const std::string& text, Engine::Color color, Engine::Vector2 worldAnchor) {
    Engine::RectTransform* layer = _stampLayer.Get();
    if (VictoryMotion::ReducedMotion || !_stampTemplate || !layer) return;
    auto* tweens = Tweens();
    if (!tweens) return;
    if (!_stampPool) _stampPool = std::make_unique<VictoryItemPool<Engine::Text>>(_stampTemplate, layer->GetGameObject());
    Engine::Text* stamp = _stampPool->Get();
    if (!stamp) return;
    stamp->SetText(text);
    stamp->SetColor(color);
    const float unit = Unit();
    // Starts 40 units above the anchor, so the text does not cover its centre.
    const Engine::Vector2 origin = LocalOf(*layer, worldAnchor) + Engine::Vector2(0, 40 * unit);
    Engine::Ref<Engine::Text> ref(stamp);
    auto apply = [ref, origin, unit](float t) {
        Engine::Text* s = ref.Get();
        if (!s) return;
        float lift, rotation, scale, alpha;
        // Three phases: pop in, settle, float away. Their ends have to meet or the stamp jumps: at
        // 0.25 both sides give lift 0, angle 4 and scale 1.25, and at 0.7 both give lift 6, angle
        // -2 and scale 1. Change a number on one side and its partner must follow.
        if (t < 0.25f) {
            const float d = Clamp01(OutQuad(4 * t));
            lift = 30 * d - 30, rotation = 16 * d - 12, scale = 0.3f + 0.95f * d, alpha = OutQuad(4 * t);
        } else if (t < 0.7f) {
            // Maps this phase to 0 to 1. At 0.475 it is halfway, the ease gives 0.75, and the lift
            // is 4.5 at scale 1.0625.
            const float d = Clamp01(OutQuad((t - 0.25f) / 0.45f));
            lift = 6 * d, rotation = 4 - 6 * d, scale = 1.25f - 0.25f * d, alpha = 1;
        } else {
            // Ends at lift 40, upright, at scale 1.1 and fully transparent.
            const float u = (t - 0.7f) / 0.3f, d = Clamp01(OutQuad(u));
            lift = 6 + 34 * d, rotation = 2 * d - 2, scale = 1 + 0.1f * d, alpha = 1 - OutQuad(u);
        }
        Pose(s->GetGameObject(), origin + Engine::Vector2(0, lift * unit), scale, rotation);
        SetAlpha(*s, alpha);
    };
    apply(0);
    Engine::Ref<VictoryScreenFx> self(this);
    Progress(*tweens, StampDuration, apply, *this).OnComplete([self, ref] {
        if (auto* fx = self.Get()) fx->_stampPool->Release(ref.Get());
    });
}

void VictoryScreenFx::OnEnable() {
    // Clears an overlay left on when a disable cut its fade short.
    if (auto* f = _flash.Get()) f->GetGameObject().SetActive(false);
}

void VictoryScreenFx::OnDisable() {
    _flashTween.Kill();
    // Puts the shaken target back at rest, so it is not left displaced while the effects are off.
    StopShake();
}

// ---- flying chip ----

void VictoryFlyingChip::Bind(Engine::CanvasGroup& group, Engine::Image& icon, Engine::Text& label) {
    _group = &group;
    _icon = &icon;
    _label = &label;
}

void VictoryFlyingChip::Setup(const Engine::Sprite* icon, std::int32_t amount) {
    if (auto* i = _icon.Get()) i->SetSprite(icon);
    if (auto* l = _label.Get()) l->SetText("+" + Extensions::FormatIdleNumber(amount));
    // Stays invisible until Fly applies its frames, so a chip set up early does not show at its
    // old place.
    if (auto* g = _group.Get()) g->SetAlpha(0);
}

// Takes the middle of the rectangle, which does not depend on where the pivot lies.
Engine::Vector2 VictoryFlyingChip::WorldCenter(const Engine::RectTransform& rect) { return rect.WorldRect().Center(); }

// Dips below 0 before rising to 1 at the end. Evaluate subtracts it from 1, so the chip swells a
// little before it shrinks away.
float VictoryFlyingChip::EaseInBack(float u) {
    const float c = BackOvershoot;
    return (c + 1) * u * u * u - c * u * u;
}

// Splits the flight into a rise from the start, an approach to the target and a landing in place.
// The divisions need the arc portion above 0 and the landing start above the arc portion and below
// 1.
VictoryFlyingChip::Frame VictoryFlyingChip::Evaluate(float t, Engine::Vector2 from, Engine::Vector2 mid, Engine::Vector2 to) {
    Frame f;
    if (t < ArcPortion) {
        const float b = Clamp01(t / ArcPortion);
        f.Position = glm::mix(from, mid, b);
        f.Scale = 0.5f + 0.62f * b;
        f.Alpha = t / ArcPortion;
    } else if (t < LandingStart) {
        const float b = Clamp01(std::pow((t - ArcPortion) / (LandingStart - ArcPortion), ApproachExponent));
        f.Position = glm::mix(mid, to, b);
        // Falls from 1.12, where the rise ended, to 0.85. ApproachEndScale has to equal that value
        // for the landing to begin without a jump.
        f.Scale = 1.12f - 0.27f * b;
        f.Alpha = 1;
    } else {
        const float u = (t - LandingStart) / (1 - LandingStart);
        f.Position = to;
        // The maximum keeps a rounding error at the very end from giving a negative, mirrored
        // scale.
        f.Scale = ApproachEndScale * std::max(0.0f, 1 - EaseInBack(u));
        // Opaque for the first part of the landing, then down to 0 exactly at its end.
        f.Alpha = 1 - Clamp01((u - LandingFadeStart) / (1 - LandingFadeStart));
    }
    return f;
}

void VictoryFlyingChip::Apply(const Frame& frame) {
    Pose(GetGameObject(), frame.Position, frame.Scale, 0);
    if (auto* g = _group.Get()) g->SetAlpha(frame.Alpha);
}

Engine::Tween VictoryFlyingChip::Fly(Engine::RectTransform& space, Engine::Vector2 fromWorld, Engine::Vector2 toWorld,
                                     float duration, std::function<void(float)> onLandingStart) {
    // Both ends are converted once, so a target that moves during the flight is not followed.
    const Engine::Vector2 from = space.WorldToLocal(fromWorld), to = space.WorldToLocal(toWorld);
    auto* parent = GetGameObject().GetTransform().Parent();
    auto* parentRect = parent ? Engine::RectTransform::Of(parent->GetGameObject()) : nullptr;
    const float lift = LiftOffset * VictoryScreenFx::UnitFor(parentRect ? parentRect->Size().x : 0);
    const Engine::Vector2 mid = from + Engine::Vector2(0, lift);
    // The seconds left once the landing begins: a flight of 0.8 with the landing at 0.75 would
    // leave 0.2. The callback gets this to time its own effects.
    const float landing = duration * (1 - LandingStart);
    // Places the chip at its start, still transparent, before the tween first runs.
    Apply(Evaluate(0, from, mid, to));
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    // Without tweens the chip stays at its first frame and the landing callback is not called.
    if (!tweens) return {};
    Engine::Ref<VictoryFlyingChip> self(this);
    // Marks that the callback has run. It is shared so that copies of the frame function see the
    // same flag.
    auto landed = std::make_shared<bool>(false);
    return Progress(
        *tweens, duration,
        [self, from, mid, to, landing, landed, onLandingStart = std::move(onLandingStart)](float t) {
            auto* chip = self.Get();
            if (!chip) return;
            chip->Apply(Evaluate(t, from, mid, to));
            // Frames rarely hit the threshold exactly, so the first one at or past it counts and
            // the flag blocks the rest.
            if (t >= LandingStart && !*landed) {
                *landed = true;
                if (onLandingStart) onLandingStart(landing);
            }
        },
        *this);
}

// ---- landing impact ----

VictoryLandingImpact::VictoryLandingImpact(VictoryScreenFx* fx, Box coinBox, Box gemBox, Engine::Color coinTint,
                                           Engine::Color gemTint, std::function<void()> lightHaptic)
    : _fx(fx), _boxes{Engine::Ref<Engine::GameObject>(coinBox.Root), Engine::Ref<Engine::GameObject>(gemBox.Root)},
      _numbers{Engine::Ref<Engine::Text>(coinBox.Number), Engine::Ref<Engine::Text>(gemBox.Number)}, _tints{coinTint, gemTint},
      _haptic(std::move(lightHaptic)) {}

// Punches the box and its number, tints the number and lets it fade back, then schedules a burst
// and a shake. Chips may land in quick succession, so each running animation is ended before its
// successor starts.
void VictoryLandingImpact::PlayChip(bool isGem, float landingSeconds) {
    const int i = isGem ? 1 : 0;
    VictoryScreenFx* fx = _fx.Get();
    auto* tweens = fx ? Frostmere::UI::Tweens::Of(*fx) : nullptr;
    if (!VictoryMotion::ReducedMotion && tweens) {
        if (auto* box = _boxes[i].Get()) {
            _boxPunch[i].Kill();
            // Back to full size first; a punch cut short leaves the box enlarged, and the next one
            // would build on that.
            box->GetTransform().SetLocalScale({1, 1, 1});
            _boxPunch[i] =
                Frostmere::UI::Tweens::PunchScale(*tweens, *box, BoxPunch, PunchDuration, 7).SetClock(Engine::TweenClock::Real);
        }
        if (auto* number = _numbers[i].Get()) {
            // The colour is read once, before the first tint. Reading it on each landing could
            // pick up a half-faded tint and keep it as the base.
            if (!_hasTextBaseColor[i]) {
                _textBaseColor[i] = number->GetColor();
                _hasTextBaseColor[i] = true;
            }
            _textPunch[i].Kill();
            number->GetTransform().SetLocalScale({1, 1, 1});
            _textPunch[i] = Frostmere::UI::Tweens::PunchScale(*tweens, number->GetGameObject(), Engine::Vector3(TextPunch),
                                                              PunchDuration, 6)
                                .SetClock(Engine::TweenClock::Real);
            _textFlash[i].Kill();
            // Jumps to the tint at once; the tween below then returns it to the base colour.
            number->SetColor(_tints[i]);
            Engine::Ref<Engine::Text> ref(number);
            _textFlash[i] = tweens
                                ->To<Engine::Color>([ref] { return ref ? ref->GetColor() : Engine::Color(); },
                                                    [ref](const Engine::Color& c) {
                                                        if (auto* n = ref.Get()) n->SetColor(c);
                                                    },
                                                    _textBaseColor[i], TextFlashDuration)
                                .SetClock(Engine::TweenClock::Real)
                                .SetEase(Engine::Ease::OutQuad)
                                .SetTarget(Engine::Ref<Engine::Object>(number));
        }
        Engine::Ref<VictoryScreenFx> fxRef(fx);
        // The delayed call captures these copies and not this object, so it does not depend on the
        // landing impact still existing.
        Engine::Ref<Engine::GameObject> boxRef = _boxes[i];
        const Engine::Color tint = _tints[i];
        // Waits for part of the remaining landing time, so the burst comes as the chip shrinks
        // into the box: 0.2 seconds at a portion of 0.5 would give 0.1.
        tweens->DelayedCall(
            landingSeconds * BurstDelayPortion,
            [fxRef, boxRef, tint] {
                VictoryScreenFx* f = fxRef.Get();
                if (!f) return;
                if (auto* box = boxRef.Get())
                    if (auto* rect = Engine::RectTransform::Of(*box))
                        f->PlayBurst(VictoryFlyingChip::WorldCenter(*rect), tint, {1, 1, 1, 1}, 1, BurstScale, BurstCountScale);
                // Runs even if the box has gone, since the shake needs no position.
                f->Shake(Shake, ShakeDuration);
            },
            Engine::TweenClock::Real);
    }
    // Outside the motion test, so the haptic still marks the landing when reduced motion drops the
    // visuals.
    if (_haptic) _haptic();
}

// A burst alone, without punch or shake; PlayBurst itself does nothing under reduced motion.
void VictoryLandingImpact::PlayHud(const Engine::RectTransform& target, bool isGem) {
    if (auto* fx = _fx.Get())
        fx->PlayBurst(VictoryFlyingChip::WorldCenter(target), _tints[isGem ? 1 : 0], {1, 1, 1, 1}, 1, HudBurstScale,
                      HudBurstCountScale);
}

void VictoryLandingImpact::Stop() {
    for (int i = 0; i < 2; ++i) {
        _boxPunch[i].Kill();
        _textPunch[i].Kill();
        _textFlash[i].Kill();
        if (auto* number = _numbers[i].Get()) {
            number->GetTransform().SetLocalScale({1, 1, 1});
            // Restored just when a base colour was recorded; before the first landing there is
            // none, and the number keeps its own colour.
            if (_hasTextBaseColor[i]) number->SetColor(_textBaseColor[i]);
        }
    }
}

} // namespace Frostmere::Runtime::UI::GameOver
