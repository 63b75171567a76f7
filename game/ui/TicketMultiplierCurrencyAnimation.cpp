/*
 * Animates a stack of tickets from one multiplier to another by playing one section of a grow or
 * shrink clip. SetMultiplier picks the section that ends at the new value and records how far the
 * pieces on screen are from its first frame; Advance then samples the clip each frame and fades
 * that difference out. On the way it fires Punched, on a rise, and Landed, and finishes in Settle,
 * which poses the stack at rest. Changes without animation go straight to Settle. The order within
 * a frame matters: Sample rewrites the pose, and corrections, label offset and punch are added on
 * top.
 */
#include "game/ui/TicketMultiplierCurrencyAnimation.h"

#include "game/ui/UiTweens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::UI {

namespace {
// Eases from 0 to 1 with no speed at either end: 0.25 gives about 0.16, 0.5 gives 0.5. The input
// must lie in 0 to 1, which the callers ensure by clamping.
float Smooth(float p) { return p * p * (3 - 2 * p); }

// The shortest signed turn from one angle to another, in (-180, 180].
float ShortestTurn(float from, float to) {
    // fmod keeps the sign, so d lies between -360 and 360 and one correction is enough: 350 to 10
    // gives -340, then 20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

Engine::Vector3 ClampEach(const Engine::Vector3& v, float limit) {
    return glm::clamp(v, Engine::Vector3(-limit), Engine::Vector3(limit));
}
} // namespace

TicketMultiplierCurrencyAnimation::Pose TicketMultiplierCurrencyAnimation::Pose::Read(const Engine::RectTransform& rect) {
    Pose p;
    p.Position = rect.AnchoredPosition();
    p.Size = rect.SizeDelta();
    p.Scale = rect.GetTransform().LocalScale();
    p.Angle = Tweens::AngleZ(rect.GetGameObject());
    return p;
}

TicketMultiplierCurrencyAnimation::StackClips TicketMultiplierCurrencyAnimation::MakeStackClips(
    const std::vector<std::string>& tickets, const std::vector<Pose>& rests, const std::string& label,
    const std::vector<float>& up, const std::vector<float>& down, float impact) {
    using Engine::Vector3;
    const auto turn = [](float degrees) { return glm::angleAxis(glm::radians(degrees), Vector3(0, 0, 1)); };
    const auto key = [&](Engine::BoneTrack& track, float time, Engine::Vector2 position, Vector3 scale, float angle) {
        track.position.push_back({time, Vector3(position, 0)});
        track.scale.push_back({time, scale});
        track.rotation.push_back({time, turn(angle)});
    };
    // The last boundary is the clip's length. Boundaries must ascend, and there is one per
    // multiplier value: section k lies between entries k and k + 1.
    const float upLength = up.empty() ? 0 : up.back();
    const float downLength = down.empty() ? 0 : down.back();
    auto increase = std::make_shared<Engine::AnimationClip>("stack_increase", upLength, Engine::WrapMode::ClampForever);
    auto decrease = std::make_shared<Engine::AnimationClip>("stack_decrease", downLength, Engine::WrapMode::ClampForever);
    // A ticket without a matching rest pose, or the reverse, gets no track.
    const std::size_t n = std::min(tickets.size(), rests.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Pose& rest = rests[i];
        const Engine::Vector2 above = rest.Position + Engine::Vector2(0, 150);
        const Engine::Vector2 away = rest.Position + Engine::Vector2(60, 90);
        Engine::BoneTrack& grow = increase->AddTrack(tickets[i]);
        if (i == 0 || i >= up.size()) {
            key(grow, 0, rest.Position, rest.Scale, rest.Angle); // the first ticket is always there
        } else {
            // Hidden until its section, dropped onto the stack, squashed as it lands.
            const float t0 = up[i - 1];
            // The two keys with zero scale hold the ticket invisible until t0. Ticket i owns
            // section i - 1, so with boundaries 0, 1, 2, 3 ticket 2 would start dropping at 1.
            key(grow, 0, above, Vector3(0), rest.Angle);
            key(grow, t0, above, Vector3(0), rest.Angle);
            key(grow, t0 + 0.04f, above, rest.Scale, rest.Angle - 12);
            // Keys must stay in time order, so impact has to exceed 0.04. The recovery ends 0.12
            // after impact and should fit inside the section, because Settle samples at the
            // section's end and expects a ticket at rest.
            key(grow, t0 + impact, rest.Position, rest.Scale * Vector3(1.18f, 0.82f, 1), rest.Angle);
            key(grow, t0 + impact + 0.12f, rest.Position, rest.Scale, rest.Angle);
            key(grow, std::max(upLength, t0 + impact + 0.12f), rest.Position, rest.Scale, rest.Angle);
        }
        Engine::BoneTrack& shrink = decrease->AddTrack(tickets[i]);
        // Section k of the shrink lifts ticket N - 1 - k away.
        const std::size_t highest = down.size();
        // The first ticket never leaves, and a ticket beyond the boundaries has no section to
        // leave in.
        if (i == 0 || i >= highest) {
            key(shrink, 0, rest.Position, rest.Scale, rest.Angle);
        } else {
            // The order is reversed: with four boundaries ticket 3 leaves between entries 0 and 1,
            // and ticket 1 between entries 2 and 3.
            const float t0 = down[highest - 1 - i];
            const float t1 = down[highest - i];
            key(shrink, 0, rest.Position, rest.Scale, rest.Angle);
            key(shrink, t0, rest.Position, rest.Scale, rest.Angle);
            key(shrink, t0 + (t1 - t0) * 0.3f, rest.Position + Engine::Vector2(0, 24), rest.Scale * 1.1f, rest.Angle + 6);
            key(shrink, t1, away, Vector3(0), rest.Angle + 25);
            key(shrink, std::max(downLength, t1), away, Vector3(0), rest.Angle + 25);
        }
    }
    if (!label.empty())
        for (auto* clip : {increase.get(), decrease.get()}) {
            Engine::BoneTrack& track = clip->AddTrack(label);
            // A constant scale of 1 looks idle but is needed: it makes each Sample put the label
            // back to its rest scale. Without it, the offset that Advance adds would pile up frame
            // after frame.
            track.scale.push_back({0, Vector3(1)});
        }
    return {increase, decrease};
}

void TicketMultiplierCurrencyAnimation::CollectPieces() {
    // The children are gathered once, so a piece added later is not blended. _displayed and
    // _corrections share the index of _pieces.
    if (_piecesCollected) return;
    _piecesCollected = true;
    std::vector<Engine::RectTransform*> found;
    GetGameObject().GetComponentsInChildren(found, true);
    for (auto* rect : found) _pieces.push_back(rect);
    _displayed.resize(_pieces.size());
    _corrections.resize(_pieces.size());
}

Engine::Vector3 TicketMultiplierCurrencyAnimation::LabelScale() const {
    const auto* label = _labelTarget.Get();
    return label ? label->GetTransform().LocalScale() : Engine::Vector3(1);
}

void TicketMultiplierCurrencyAnimation::SetLabelScale(const Engine::Vector3& scale) {
    if (auto* label = _labelTarget.Get()) label->GetTransform().SetLocalScale(scale);
}

void TicketMultiplierCurrencyAnimation::Sample(const Engine::AnimationClip& clip, float time) {
    Engine::GameObject* root = _animationRoot.Get();
    if (!root) return;
    for (const Engine::BoneTrack& track : clip.Tracks()) {
        Engine::GameObject* object = track.path.empty() ? root : root->FindChild(track.path);
        if (!object) continue;
        Engine::Transform& t = object->GetTransform();
        auto* rect = Engine::RectTransform::Of(*object);
        Engine::BonePose pose;
        // The pose starts from the object's current values because a track may lack channels: the
        // label's has scale keys only, and its position and rotation should stay put.
        pose.position = rect ? Engine::Vector3(rect->AnchoredPosition(), 0) : t.LocalPosition();
        pose.rotation = t.LocalRotation();
        pose.scale = t.LocalScale();
        Engine::AnimationClip::Sample(track, time, pose);
        if (rect) rect->SetAnchoredPosition({pose.position.x, pose.position.y});
        else t.SetLocalPosition(pose.position);
        t.SetLocalRotation(pose.rotation);
        // The label's keys are relative to its authored scale.
        const bool label = object == _labelTarget.Get();
        t.SetLocalScale(label && _labelInitialized ? pose.scale * _labelRestScale : pose.scale);
    }
}

void TicketMultiplierCurrencyAnimation::ApplyCorrections(float weight) {
    for (std::size_t i = 0; i < _pieces.size(); ++i) {
        auto* rect = _pieces[i].Get();
        if (!rect) continue;
        const Pose& c = _corrections[i];
        // The corrections add to the current pose, so this must run once after each Sample, which
        // puts position, scale and angle back. Size has no track; Sample leaves it alone, so its
        // correction is zero.
        rect->SetAnchoredPosition(rect->AnchoredPosition() + c.Position * weight);
        rect->SetSizeDelta(rect->SizeDelta() + c.Size * weight);
        Engine::Transform& t = rect->GetTransform();
        // A fading difference may be negative, and a negative scale would mirror the ticket, so it
        // stops at zero.
        t.SetLocalScale(glm::max(Engine::Vector3(0), t.LocalScale() + c.Scale * weight));
        Tweens::SetAngleZ(rect->GetGameObject(), Tweens::AngleZ(rect->GetGameObject()) + c.Angle * weight);
    }
}

void TicketMultiplierCurrencyAnimation::SetMultiplier(int multiplier, bool animate) {
    const int n = Highest();
    if (!_animationRoot.Get() || !_increase || n < 2) return;
    const int old = _multiplier;
    const int m = std::clamp(multiplier, 1, n);
    // Only an animated request for the same value is ignored; one without animation settles the
    // stack again.
    if (animate && m == old) return;
    _multiplier = m;
    // Taken once, before a punch has touched the label, because later readings could include a
    // punch.
    if (_labelTarget.Get() && !_labelInitialized) {
        _labelRestScale = LabelScale();
        _labelInitialized = true;
    }
    _landed = false;
    _punchOnLand = false;

    // An old value of 0 means nothing has been shown since the start or the last disable, so the
    // first value appears at once.
    const bool animated = animate && old != 0 && IsActiveAndEnabled();
    if (!animated) {
        Settle();
        return;
    }
    const bool up = old < m;
    const Engine::AnimationClip* clip = up ? _increase.get() : _decrease.get();
    const std::vector<float>& bounds = up ? _increaseBoundaries : _decreaseBoundaries;
    _impactTime = up ? _increaseImpactTime : _decreaseImpactTime;
    // A punch may be interrupted here. What it left on the label is kept as an offset, limited on
    // each axis, and Advance fades it out instead of letting the label jump.
    _labelScaleOffset = _labelTarget.Get() ? ClampEach(LabelScale() - _labelRestScale, _punchScale.x) : Engine::Vector3(0);
    _punching = false;

    // The one section that ends at the new value, however far the value jumped.
    const int k = up ? m - 2 : n - 1 - m;
    // With n = 4, a rise to 4 gives k = 2 whether it starts from 1 or 3, and a fall to 3 gives k =
    // 0. A missing or empty section settles at once, which also keeps Advance from dividing by
    // zero.
    const bool section = k >= 0 && clip && static_cast<std::size_t>(k + 1) < bounds.size() &&
                         bounds[static_cast<std::size_t>(k + 1)] - bounds[static_cast<std::size_t>(k)] > 0;
    if (!section) {
        Settle();
        return;
    }
    _sectionStart = bounds[static_cast<std::size_t>(k)];
    _sectionDuration = bounds[static_cast<std::size_t>(k + 1)] - _sectionStart;
    CollectPieces();
    // The shown poses must be read before Sample below overwrites them.
    for (std::size_t i = 0; i < _pieces.size(); ++i)
        if (auto* rect = _pieces[i].Get()) _displayed[i] = Pose::Read(*rect);
    _playing = clip;
    _elapsed = 0;
    _punchOnLand = up;
    Sample(*clip, _sectionStart);
    // What the clip's start differs from what is shown now: faded out over the section, so
    // the pieces start exactly where they were.
    for (std::size_t i = 0; i < _pieces.size(); ++i) {
        auto* rect = _pieces[i].Get();
        if (!rect) continue;
        const Pose sampled = Pose::Read(*rect);
        Pose& c = _corrections[i];
        c.Position = _displayed[i].Position - sampled.Position;
        c.Size = _displayed[i].Size - sampled.Size;
        c.Scale = _displayed[i].Scale - sampled.Scale;
        // Taking the shorter way round keeps a ticket from spinning: sampled at 350 and shown at
        // 10, it is corrected by 20, not by -340.
        c.Angle = ShortestTurn(sampled.Angle, _displayed[i].Angle);
    }
    ApplyCorrections(1);
    // Sample has just reset the label to its rest scale, so the interrupted punch is put back for
    // this first frame.
    SetLabelScale(_labelRestScale + _labelScaleOffset);
}

void TicketMultiplierCurrencyAnimation::StartPunch() {
    // Cleared first so that a punch begun ahead of the impact is not started again by Land.
    _punchOnLand = false;
    if (!_labelTarget.Get() || !_labelInitialized) return;
    const int n = Highest();
    // Strength, length and follow-through grow with the value: with n = 4, multipliers 2, 3 and 4
    // give t = 0, 0.5 and 1. The divisor is at least 1 for n = 2.
    const float t = std::clamp(static_cast<float>(_multiplier - 2) / static_cast<float>(std::max(n - 2, 1)), 0.0f, 1.0f);
    _punchStrength = _punchScale.x + (_punchScale.y - _punchScale.x) * t;
    _punchLength = std::max(_punchDuration.x + (_punchDuration.y - _punchDuration.x) * t, 0.01f);
    _punchFollowThroughScale = _punchFollowThrough.x + (_punchFollowThrough.y - _punchFollowThrough.x) * t;
    _punchElapsed = 0;
    _punching = true;
    Punched(_multiplier);
}

void TicketMultiplierCurrencyAnimation::Land() {
    _landed = true;
    // Punched comes before Landed. A fall or a change without animation has no punch and fires
    // Landed alone.
    if (_punchOnLand) StartPunch();
    Landed(_multiplier);
}

void TicketMultiplierCurrencyAnimation::Settle() {
    _playing = nullptr;
    // The grow clip supplies the rest pose even after a fall: multiplier 3 uses entry 2, the end
    // of its section. The removed ticket has zero scale in both clips, so the switch does not
    // show.
    if (_increase && _multiplier >= 1 && static_cast<std::size_t>(_multiplier) <= _increaseBoundaries.size())
        Sample(*_increase, _increaseBoundaries[static_cast<std::size_t>(_multiplier - 1)]);
    // Covers changes without animation and sections shorter than the impact time, so listeners
    // still hear of the landing.
    if (!_landed) Land();
    // A punch under way runs on from the rest scale.
    if (!_punching) SetLabelScale(_labelRestScale);
}

void TicketMultiplierCurrencyAnimation::Advance(float dt) {
    dt = std::max(dt, 0.0f);
    if (_playing) {
        _elapsed = std::min(_elapsed + dt, _sectionDuration);
        Sample(*_playing, _sectionStart + _elapsed);
        const float p = std::clamp(_elapsed / _sectionDuration, 0.0f, 1.0f);
        ApplyCorrections(1 - Smooth(p));
        // From 3 up the punch starts _punchLead before the impact, while Landed still waits for
        // the impact itself.
        if (_punchOnLand && _elapsed >= _impactTime - (_multiplier >= 3 ? _punchLead : 0.0f)) StartPunch();
        if (!_landed && _elapsed >= _impactTime) Land();
        if (_labelTarget.Get())
            SetLabelScale(LabelScale() + _labelScaleOffset * (1 - Smooth(std::clamp(_elapsed / 0.12f, 0.0f, 1.0f))));
        // Settling clears _playing, so a punch still running below switches to the fixed rest
        // scale within this same call.
        if (_elapsed >= _sectionDuration) Settle();
    }
    if (_punching) {
        _punchElapsed += dt;
        const float p = std::clamp(_punchElapsed / _punchLength, 0.0f, 1.0f);
        // The sine makes three half swings, out, in and out, while 1 - p damps them. The first has
        // full strength and the other two use the follow-through; the switch at p = 1/3 falls
        // where the sine is zero, so the scale does not jump.
        const float f = p <= 1.0f / 3.0f ? 1.0f : _punchFollowThroughScale;
        // During a section Sample has reset the label this frame, so its current scale is a sound
        // base. Afterwards nothing resets it, and using it would compound the punch.
        const Engine::Vector3 base = _playing ? LabelScale() : _labelRestScale;
        SetLabelScale(base * (1 + (1 - p) * std::sin(3 * glm::pi<float>() * p) * f * _punchStrength));
        if (p >= 1) {
            _punching = false;
            if (!_playing) SetLabelScale(_labelRestScale);
        }
    }
}

// Unscaled time keeps the stack moving when the game's time is slowed or stopped.
void TicketMultiplierCurrencyAnimation::LateUpdate() { Advance(GetTime().UnscaledDeltaTime()); }

void TicketMultiplierCurrencyAnimation::OnDisable() {
    _playing = nullptr;
    _punching = false;
    // Zero makes the next SetMultiplier settle without animation, which also reposes pieces left
    // in the middle of a section.
    _multiplier = 0;
    if (_labelInitialized) SetLabelScale(_labelRestScale);
}

} // namespace Frostmere::UI
