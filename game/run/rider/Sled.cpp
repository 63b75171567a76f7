/*
 * Animates a sled's scale and drives a propeller's spin, particle colour and sound from the
 * reported speed. The sled hands itself to its parts at start, and the propeller then subscribes
 * to the sled's speed list, storing each report until its own next update uses it. A report counts
 * for one update: without a fresh one the target is zero and the spin fades. Punch and squash both
 * start from the authored scale each frame, so they can overlap without the scale drifting.
 */
#include "game/run/rider/Sled.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

#include <cmath>
#include <random>

namespace Frostmere {

void Sled::Start() {
    std::vector<SledPart*> parts;
    GetGameObject().GetComponentsInChildren(parts, true);
    for (auto* part : parts) part->Init(*this);
}

void Sled::Select() {
    GetTransform().SetLocalScale(scale);
    Punch(0.1f);
}

void Sled::Punch(float amount) {
    _punchElapsed = 0;
    _punchAmount = amount;
}

void Sled::OnLand(float impactForce, bool silent) {
    if (silent) return;
    _squishElapsed = 0;
    // An impact of 10 gives strength 0.1, and 20 or more gives the full 0.2.
    _squishStrength = Engine::Math::Clamp01(impactForce / 20.0f) * 0.2f;
}

void Sled::Update() {
    const float dt = GetTime().DeltaTime();
    Engine::Vector3 s = scale;
    bool changed = false;
    // A negative elapsed time means the effect is idle.
    if (_punchElapsed >= 0) {
        _punchElapsed += dt;
        const float t = Engine::Math::Clamp01(_punchElapsed / 0.5f);
        // Five sine swings in half a second under a falling envelope: amount 0.1 adds 0.095 at
        // 0.025 s. At t = 1 the term is zero, so the last write restores the authored size.
        s += Engine::Vector3(_punchAmount * std::sin(t * 10 * 3.14159265f) * (1 - t));
        if (t >= 1) _punchElapsed = -1;
        changed = true;
    }
    if (_squishElapsed >= 0) {
        _squishElapsed += dt;
        const float k = _squishStrength * std::exp(-6 * _squishElapsed) * std::cos(18 * _squishElapsed);
        // With k = 0.1 the height is 0.9 and the width 1.05, which roughly keeps the volume. Past
        // one second k is below 0.0005, so stopping there isn't seen.
        s *= Engine::Vector3(1 + 0.5f * k, 1 - k, 1 + 0.5f * k);
        if (_squishElapsed > 1) _squishElapsed = -1;
        changed = true;
    }
    if (changed) GetTransform().SetLocalScale(s);
}

void Propeller::OnInited(Sled& sled) {
    _connections.push_back(sled.OnSpeedUpdated.Add([this](float speed) {
        if (!GetGameObject().ActiveInHierarchy()) return;
        _speed = speed;
        _updated = true;
    }));
}

namespace {
float RandomBetween(float low, float high) {
    static thread_local std::mt19937 random{std::random_device{}()};
    return std::uniform_real_distribution<float>(low, high)(random);
}
} // namespace

void Propeller::OnEnable() {
    if (auto* spin = bladesRotation.Get()) spin->SetRotation({0, RandomBetween(0, 360), 0});
    _soundStep = 0;
}

void Propeller::StartSound() {
    if (!audioSource) return;
    if (_soundStep == 0) {
        audioSource->Stop();
        const auto& clip = audioSource->Clip();
        const float length = clip ? clip->Length() : 0;
        float at = length > 0 ? RandomBetween(0, length) : 0;
        // Rounding can make the random value equal the length, so that case goes back to the
        // beginning.
        if (at >= length) at = 0;
        audioSource->SetTime(at);
        audioSource->Play();
        _soundStep = 1;
    } else {
        if (!audioSource->IsPlaying()) audioSource->Play();
        _soundStep = -1;
    }
}

void Propeller::Update() {
    const float dt = GetTime().DeltaTime();
    const float s = (_updated ? _speed : 0) * speedFactor;
    const float a = std::clamp(s, 0.0f, maxRotationSpeed);
    const float target = a; // the speed curve is flat at 1
    // Spinning up is four times faster than fading: by default 0 to 720 takes 1.5 s and the way
    // back 6 s. The min and max below stop a long frame from overshooting the target.
    const float step = (target > _force ? fadeSpeed * 4 : fadeSpeed) * dt;
    _force = _force < target ? std::min(target, _force + step) : std::max(target, _force - step);
    if (auto* spin = bladesRotation.Get()) spin->SetSpeed({0, _force, 0});
    const float d = maxRotationSpeed > 0 ? Engine::Math::Clamp01(_force / maxRotationSpeed) : 0;
    if (particles) {
        const Engine::Color& a0 = transparentColor;
        const Engine::Color& a1 = whiteColor;
        particles->main.startColor = Engine::MinMaxColor(Engine::Color(a0.r + (a1.r - a0.r) * d, a0.g + (a1.g - a0.g) * d,
                                                                       a0.b + (a1.b - a0.b) * d, a0.a + (a1.a - a0.a) * d));
    }
    _volume = d * maxVolume;
    _pitch = 0.4f + 0.6f * d;
    if (audioSource) {
        if (_soundStep >= 0) StartSound();
        audioSource->SetVolume(_volume);
        audioSource->SetPitch(_pitch);
    }
    _updated = false;
}

} // namespace Frostmere
