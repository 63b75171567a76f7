/*
 * The sled level sets a base friction, and each physics step blends it with the surface below and
 * writes it to one material shared by the sled's colliders. Upgrade events change only the stored
 * base, which reaches the material on the next FixedUpdate. The same downward probe supplies the
 * ice factor for friction, for the controller and for the spray. OnInit must run first, since it
 * creates the material and stores the transform that the probe needs.
 */
#include "game/run/player/modules/PlayerFrictionModule.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"
#include "engine/di/Container.h"
#include "game/run/RunInterfaces.h"
#include "game/world/SurfaceModifiers.h"
#include "game/run/player/PlayerController.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace Frostmere::Player::Modules {

void PlayerFrictionModule::Inject(Engine::Container& container) { SetUpgrades(&container.Resolve<IRunUpgrades>()); }

namespace {
// Equal only if both strings end together, so a prefix does not match. The casts matter because
// std::tolower is undefined for negative char values.
bool EqualsIgnoreCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return i == a.size() && !b[i];
}
} // namespace

// Each full cycle of levels takes off one whole step, and levels inside a cycle add up to only
// half of one, so finishing a cycle brings a larger drop. With the defaults and a cycle of 5 the
// step is 0.4 / 12 = 0.033: level 1 gives 0.5, level 4 gives 0.5 - 0.033 * 0.6 * 0.5 = 0.49, and
// level 6 gives 0.467. The clamp holds levels outside the range and needs frictionMin to be no
// larger than frictionBase.
float PlayerFrictionModule::FrictionForLevel(const Settings& s, int level, int cycle) {
    cycle = std::max(cycle, 1);
    const float step = (s.frictionBase - s.frictionMin) / (static_cast<float>(s.frictionLevelsToMax) / static_cast<float>(cycle));
    const int n = (level - 1) / cycle;
    const int r = (level - 1) % cycle;
    const float fraction = static_cast<float>(r) / static_cast<float>(cycle);
    const float friction = s.frictionBase - (step * static_cast<float>(n) + (fraction < 1 ? step * fraction * 0.5f : 0.0f));
    return std::clamp(friction, s.frictionMin, s.frictionBase);
}

void PlayerFrictionModule::SetFriction(int level) {
    const int cycle = _upgrades ? _upgrades->CycleSize(UpgradeType::Sled) : 5;
    _friction = FrictionForLevel(_settings, level, cycle);
}

void PlayerFrictionModule::UpdateFriction() { SetFriction(_upgrades ? _upgrades->Level(UpgradeType::Sled) : 1); }

void PlayerFrictionModule::OnInit() {
    _transform = &_playerController->GetTransform();
    // The material is copied because FixedUpdate rewrites its friction, which must not leak into
    // other users of the original. If several colliders have one, the last in the list is used.
    for (auto* collider : _playerController->Colliders)
        if (collider && collider->SharedMaterial())
            _physicMaterial = std::make_shared<Engine::PhysicMaterial>(*collider->SharedMaterial());
    if (!_physicMaterial) {
        _physicMaterial = std::make_shared<Engine::PhysicMaterial>(_settings.frictionBase, _settings.frictionBase, 0.0f);
        _physicMaterial->SetFrictionCombine(Engine::PhysicMaterialCombine::Minimum);
        _physicMaterial->SetBounceCombine(Engine::PhysicMaterialCombine::Average);
    }
    // One shared instance lets a single write per step reach all the colliders.
    for (auto* collider : _playerController->Colliders)
        if (collider) collider->SetSharedMaterial(_physicMaterial);
    UpdateFriction();
    if (_upgrades)
        _upgradeSubscription = _upgrades->OnUpgradeUpdated().Add([this](UpgradeType type, int level, bool) {
            if (type == UpgradeType::Sled) SetFriction(level);
        });
}

// The callback captures this module, so it must be disconnected before the module goes away.
void PlayerFrictionModule::OnDestroy() { _upgradeSubscription.Release(); }

bool PlayerFrictionModule::TryGetIceFactor(float& iceFactor) const {
    EnvironmentType environment;
    return TryGetIceFactor(iceFactor, environment);
}

bool PlayerFrictionModule::TryGetIceFactor(float& iceFactor, EnvironmentType& environment) const {
    // Both outputs are set before any early return, so a caller gets no ice and snow even when the
    // result is false.
    iceFactor = 0;
    environment = EnvironmentType::Snow;
    Engine::PhysicsWorld* world = GetRuntime().GetSystem<Engine::PhysicsWorld>();
    if (!world || !_transform) return false;
    Engine::RaycastHit hit;
    const Engine::Vector3 origin = _transform->Position();
    // The lift is added to the length as well, so the ray still reaches 2 units below the sled's
    // origin.
    if (!world->Raycast(origin + Engine::Vector3(0, PROBE_LIFT, 0), Engine::Vector3(0, -1, 0), hit, 2.0f + PROBE_LIFT,
                        SURFACE_MASK) ||
        !hit.collider)
        return false;
    const Engine::GameObject& object = hit.collider->GetGameObject();
    if (EqualsIgnoreCase(object.Tag(), "Grass")) environment = EnvironmentType::Grass;
    if (const auto* terrain = object.GetComponent<Engine::Terrain>()) {
        // Snow (layer 0) and grass (layer 2) grip; the rest is slick.
        const auto weights = terrain->SampleAlphamap(origin);
        iceFactor = std::max(0.0f, 1.0f - weights[0] - weights[2]);
    } else iceFactor = object.CompareTag("Ice") ? 1.0f : 0.0f;
    // The modifier works on the factor found above, so it has to come after the terrain and tag
    // checks.
    if (object.Layer() == SPECIAL_LAYER)
        if (const auto* modifier = object.GetComponent<IceFactorModifier>()) iceFactor = modifier->Apply(iceFactor);
    return true;
}

void PlayerFrictionModule::UpdateSurfaceEffects() {
    const bool grounded = _playerController->IsGrounded();
    if (_surfaceEffects) _surfaceEffects->SetGrounded(grounded);
    if (grounded) {
        float ice = 0;
        EnvironmentType environment;
        if (TryGetIceFactor(ice, environment)) {
            if (_surfaceEffects) _surfaceEffects->SetEnvironment(environment);
            // Raised on every grounded step that finds a surface, not only on a change, so
            // listeners should expect repeats.
            EventBus<EnvironmentChangedEvent>::Raise(EnvironmentChangedEvent(environment));
            // Ice throws no snow.
            if (_surfaceEffects) _surfaceEffects->SetEmit(ice <= 0.1f);
            _playerController->SetIceFactor(ice);
        } else {
            if (_surfaceEffects) _surfaceEffects->SetEmit(true);
            // In the air or with no surface found, the ice factor is cleared so that the last
            // patch of ice does not linger in the controller.
            _playerController->SetIceFactor(0);
        }
    } else {
        if (_surfaceEffects) _surfaceEffects->SetEmit(false);
        _playerController->SetIceFactor(0);
    }
}

void PlayerFrictionModule::FixedUpdate() {
    Engine::Rigidbody* body = _playerController ? _playerController->Rigidbody() : nullptr;
    if (!body || !_physicMaterial) return;
    _verticalVelocityQueue.push_back(body->Velocity().y);
    // Drops the oldest samples until the window fits the configured number of steps.
    while (static_cast<int>(_verticalVelocityQueue.size()) > _settings.frictionCorrectionSteps)
        _verticalVelocityQueue.erase(_verticalVelocityQueue.begin());
    UpdateSurfaceEffects();

    float ice = 0;
    if (_playerController->IsGrounded() && TryGetIceFactor(ice)) {
        // On a known surface the friction is set at once, without smoothing. With base 0.5 and ice
        // friction 0.1, an ice factor of 0.5 gives 0.3. The return keeps the correction below for
        // steps in the air or without a surface hit.
        const float friction = _friction + (_settings.frictionOnIce - _friction) * Engine::Math::Clamp01(ice);
        _physicMaterial->SetDynamicFriction(friction);
        _physicMaterial->SetStaticFriction(friction);
        return;
    }
    float target = _friction;
    const float mean = _verticalVelocityQueue.empty()
                           ? 0.0f
                           : std::accumulate(_verticalVelocityQueue.begin(), _verticalVelocityQueue.end(), 0.0f) /
                                 static_cast<float>(_verticalVelocityQueue.size());
    // When the average vertical speed is near zero, the target moves halfway from the base to 0.4,
    // for example from 0.5 to 0.45.
    if (std::abs(mean) < 0.1f) target += (0.4f - _friction) * 0.5f;
    const float current = _physicMaterial->DynamicFriction();
    // Closes part of the gap each step: at a step of 0.02 s that is 20 percent. The clamp prevents
    // overshooting on long steps.
    const float next = current + (target - current) * Engine::Math::Clamp01(10.0f * GetTime().FixedDeltaTime());
    _physicMaterial->SetDynamicFriction(next);
    _physicMaterial->SetStaticFriction(next);
}

} // namespace Frostmere::Player::Modules
