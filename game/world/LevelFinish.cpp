/*
 * Plays the finish effects of a level. Init has to come first: it stores the runtime that Play
 * needs for the fade, the ground raycasts and the random heights, and it sorts the effects below
 * the root into two lists. Play then closes a latch, fades the material, moves the effects and
 * starts them with growing delays. Restart or a RestartEvent opens the latch for the next run.
 */
#include "game/world/LevelFinish.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/world/FinishFX.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace Frostmere {

LevelFinish::LevelFinish() {
    _restart = EventBus<RestartEvent>::Register(this, std::function<void()>([this] { _playedThisRun = false; }));
}

// The fade's setter captures this, so it must not run after the object is gone.
LevelFinish::~LevelFinish() { _finishFade.Kill(); }

float LevelFinish::Position() const {
    auto* line = _finishline.Get();
    return line ? line->GetTransform().Position().z : 0.0f;
}

Engine::Material* LevelFinish::FinishMaterial() {
    // An assigned material wins; otherwise the line's mesh renderer supplies it, even from an
    // inactive child. Callers must expect null.
    if (!_finishMaterial)
        if (auto* line = _finishline.Get())
            if (auto* renderer = line->GetComponentInChildren<Engine::MeshRenderer>(true)) return &renderer->GetMaterial();
    return _finishMaterial.get();
}

void LevelFinish::Init(Engine::Transform& root) {
    _runtime = &root.GetGameObject().GetRuntime();
    if (!soundPlayer) soundPlayer = std::make_shared<AudioFrontEndSoundPlayer>();
    std::vector<FinishFX*> effects;
    root.GetGameObject().GetComponentsInChildren(effects);
    // Emptied first, so a second Init doesn't list effects twice.
    _groundConfettis.clear();
    _fireworks.clear();
    for (auto* fx : effects) {
        fx->soundPlayer = soundPlayer;
        // A firework is also a FinishFX, so the narrower type is tested first and each effect
        // lands in one list.
        if (auto* firework = dynamic_cast<FinishFirework*>(fx)) {
            _fireworks.emplace_back(firework);
        } else {
            _groundConfettis.emplace_back(fx);
        }
    }
}

void LevelFinish::SetContact(float v) {
    if (auto* material = FinishMaterial()) {
        v = std::clamp(v, 0.0f, 1.0f);
        // At v = 0.5 the threshold is 10 and the smoothness 10.5; v = 0 gives the values Restart
        // sets.
        material->Values().SetFloat("_ContactThreshold", 20.0f * v);
        material->Values().SetFloat("_ContactSmothenss", 1.0f + 19.0f * v);
    }
}

void LevelFinish::Restart() {
    _finishFade.Kill();
    _playedThisRun = false;
    if (auto* material = FinishMaterial()) {
        material->Values().SetVector("_ContactPosition", Engine::Vector4(0));
        material->Values().SetFloat("_ContactThreshold", 0.0f);
        material->Values().SetFloat("_ContactSmothenss", 1.0f);
    }
}

void LevelFinish::Play(const Engine::Vector3& p) {
    if (_playedThisRun) return;
    _playedThisRun = true;
    ++_plays;
    if (auto* material = FinishMaterial()) material->Values().SetVector("_ContactPosition", Engine::Vector4(p, 0));
    _finishFade.Kill();
    if (auto* tweens = _runtime ? _runtime->GetSystem<Engine::TweenManager>() : nullptr) {
        // Shared by both callbacks, which outlive this call.
        auto value = std::make_shared<float>(0.0f);
        _finishFade = tweens->To<float>([value] { return *value; },
                                        [this, value](float v) {
                                            *value = v;
                                            SetContact(v);
                                        },
                                        1.0f, 3.0f);
    } else {
        // Without a tween manager the effect jumps to its end state.
        SetContact(1.0f);
    }
    if (soundPlayer && _finishSound) soundPlayer->Play(*_finishSound);
    // Moves the effects before they start.
    Replace(p);
    // With a delay of 0.1 the fourth confetti starts after 0.3 seconds. The fireworks count from 0
    // again, so both groups begin together.
    for (std::size_t i = 0; i < _groundConfettis.size(); ++i)
        if (auto* fx = _groundConfettis[i].Get()) fx->Play(static_cast<float>(i) * _perGroundConfettiDelay);
    for (std::size_t i = 0; i < _fireworks.size(); ++i)
        if (auto* fx = _fireworks[i].Get()) fx->Play(static_cast<float>(i) * _perFireworksDelay);
}

void LevelFinish::Replace(const Engine::Vector3& p) {
    auto* line = _finishline.Get();
    // Added to an effect's own x: with the line at 10 and the contact at 14, an effect at 7 goes
    // to 11.
    const float dx = p.x - (line ? line->GetTransform().Position().x : 0.0f);
    auto* physics = _runtime ? _runtime->GetSystem<Engine::PhysicsWorld>() : nullptr;
    for (auto& ref : _groundConfettis) {
        auto* fx = ref.Get();
        if (!fx || !physics) continue;
        const Engine::Vector3 at = fx->Position();
        // The ray covers 100 units above to 100 below the contact height; without a hit the effect
        // stays where it is.
        Engine::RaycastHit hit;
        // Only the ground: props and the rider must not catch the confetti.
        if (physics->Raycast({at.x + dx, p.y + 100.0f, at.z}, {0, -1, 0}, hit, 200.0f, 1u << Engine::Layers::Default))
            fx->SetPosition(hit.point);
    }
    if (!_runtime) return;
    auto& random = _runtime->GetRandom();
    for (auto& ref : _fireworks)
        if (auto* fx = ref.Get()) {
            const Engine::Vector3 at = fx->Position();
            fx->SetPosition({at.x + dx, p.y + random.Range(15.0f, 30.0f), at.z});
        }
}

} // namespace Frostmere
