/*
 * Plays a pickup's exit in one of two ways. PlayCollected records the start pose and marks a
 * flight as running, Update then moves and shrinks the mesh, and HandleArrival finishes with the
 * tap, the effect and the hidden mesh. PlayCollectedAtPosition goes straight to that ending.
 * Initialize has to supply the effect service first, because without one the effect is skipped
 * silently.
 */
#include "game/run/collectables/CollectableVisuals.h"

#include "engine/core/Transform.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/haptics/HapticType.h"
#include "game/shell/vfx/IPlayerEntity.h"
#include "game/shell/vfx/VFXService.h"

#include <algorithm>

namespace Frostmere::Runtime::Features::Collectables {

namespace {
void LightTap() {
    // The game's haptics play it; runs without them have no one listening.
    EventBus<HapticTapEvent>::Raise(HapticTapEvent(Haptic::HapticType::Light));
}
} // namespace

void CollectableVisuals::Initialize(Engine::GameObject& owner, Core::VFXService* vfxService) {
    _owner = Engine::Ref<Engine::GameObject>(&owner);
    _vfxService = vfxService;
}

void CollectableVisuals::PlayCollected(IPlayerEntity& player) {
    if (auto* idle = _idleFX.Get()) idle->SetActive(false);
    auto* mesh = _mesh.Get();
    if (mesh && !mesh->ActiveSelf()) mesh->SetActive(true);
    // Held as a plain pointer and read during the flight and on arrival, so the player must
    // outlive the flight.
    _player = &player;
    _elapsed = 0;
    if (mesh) {
        _startPosition = mesh->GetTransform().Position();
        _startScale = mesh->GetTransform().LocalScale();
    }
    _flying = true;
}

void CollectableVisuals::Update(float deltaTime) {
    if (!_flying) return;
    _elapsed += deltaTime;
    // A long frame can overshoot the flight time; the clamp makes the last step land exactly on
    // the target at zero scale.
    const float t = std::clamp(_elapsed / FlightDuration, 0.0f, 1.0f);
    // At half the time, t = 0.5 gives 1 - 0.25 = 0.75: three quarters of the way is covered and a
    // quarter of the scale is left.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t); // ease-out quadratic
    if (auto* mesh = _mesh.Get(); mesh && _player) {
        // Read again on every step, so the mesh ends on a moving player and not where the player
        // stood at collection.
        const Engine::Vector3 target = _player->Position() + FlightOffset;
        mesh->GetTransform().SetPosition(_startPosition + (target - _startPosition) * eased);
        mesh->GetTransform().SetLocalScale(_startScale * (1.0f - eased));
    }
    // This sits outside the mesh check: a pickup without a mesh still gets its tap and effect when
    // the time is up.
    if (t >= 1.0f) {
        _flying = false;
        HandleArrival();
    }
}

void CollectableVisuals::HandleArrival() {
    LightTap();
    if (_vfxService && _onCollectedEffectPrefab && _player) _vfxService->Play(*_onCollectedEffectPrefab, *_player);
    if (auto* mesh = _mesh.Get()) mesh->SetActive(false);
}

void CollectableVisuals::PlayCollectedAtPosition(const Engine::Vector3& position) {
    if (auto* idle = _idleFX.Get()) idle->SetActive(false);
    if (auto* mesh = _mesh.Get()) mesh->SetActive(false);
    LightTap();
    if (_vfxService && _onCollectedEffectPrefab) _vfxService->PlayAtPosition(*_onCollectedEffectPrefab, position);
}

} // namespace Frostmere::Runtime::Features::Collectables
