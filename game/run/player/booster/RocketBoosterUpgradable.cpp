/*
 * Builds the booster's rockets level by level and moves them between two states: carried, as
 * disabled kinematic children of their level, and loose, as dynamic bodies at the scene's root.
 * Each level records its rockets' parent and local poses before the first throw, and a reset puts
 * them back from that record. The upgradable on top picks which level object is active and passes
 * resets to all levels. A reset also reserves room for the next throw, so it belongs before the
 * ride.
 */
#include "game/run/player/booster/RocketBoosterUpgradable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelComposer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/UpgradeEvents.h"

#include <algorithm>
#include <string>

namespace Frostmere {

using Engine::Vector3;

// Runs from Awake and again before each throw and reset, since the list may still be empty the
// first time; once a parent is held, later calls change nothing. The parent is taken from the
// first rocket and used for all of them, so a level's rockets must share one parent.
void RocketBoosterUpgradeInfo::Record() {
    if (_rocketsParent || rockets.empty() || !rockets.front()) return;
    _rocketsParent = Engine::Ref<Engine::GameObject>(rockets.front()->GetGameObject().Parent());
    _rocketsInitPositions.clear();
    _rocketsInitRotations.clear();
    // A missing rocket still gets a placeholder pose, so that index i means the same rocket in all
    // three lists.
    for (auto& rocket : rockets) {
        Engine::Transform* t = rocket ? &rocket->GetTransform() : nullptr;
        _rocketsInitPositions.push_back(t ? t->LocalPosition() : Vector3(0));
        _rocketsInitRotations.push_back(t ? t->LocalRotation() : Engine::Quaternion(1, 0, 0, 0));
    }
}

void RocketBoosterUpgradeInfo::DetachRockets(const Vector3& velocity) {
    // Must come before the rockets lose their parent, or the record would hold loose poses and no
    // parent.
    Record();
    const Vector3 up = GetTransform().Rotation() * Vector3(0, 1, 0);
    for (auto& ref : rockets) {
        Engine::Rigidbody* rocket = ref.Get();
        if (!rocket) continue;
        rocket->GetGameObject().SetParent(nullptr, true);
        rocket->SetEnabled(true);
        if (auto* collider = rocket->GetGameObject().GetComponent<Engine::Collider>()) collider->SetEnabled(true);
        rocket->SetKinematic(false);
        // The velocity is set first and the impulse adds to it. With the mass of 1 given in
        // BuildRocketBooster, the unit impulse adds 1 along up: an upright level given (0, 0, 20)
        // sends its rockets off at (0, 1, 15).
        rocket->SetVelocity(velocity * 0.75f);
        rocket->AddForce(up, Engine::ForceMode::Impulse);
    }
}

// Undoes DetachRockets and also works on rockets that were never thrown: they keep their parent
// and get their recorded pose again. If nothing could be recorded, the loop has no poses to go
// through and leaves the rockets alone.
void RocketBoosterUpgradeInfo::ResetRockets() {
    Record();
    Engine::GameObject* parent = _rocketsParent.Get();
    for (std::size_t i = 0; i < rockets.size() && i < _rocketsInitPositions.size(); ++i) {
        Engine::Rigidbody* rocket = rockets[i].Get();
        if (!rocket) continue;
        // Out of the world before it is carried again: the ride's physics stay exactly as without it.
        rocket->SetKinematic(true);
        if (auto* collider = rocket->GetGameObject().GetComponent<Engine::Collider>()) collider->SetEnabled(false);
        rocket->SetEnabled(false);
        // The world pose need not be kept, as the local pose is written right after. That write
        // must follow the parenting, because the recorded values are relative to the parent.
        if (parent && rocket->GetGameObject().Parent() != parent) rocket->GetGameObject().SetParent(parent, false);
        rocket->GetTransform().SetLocalPosition(_rocketsInitPositions[i]);
        rocket->GetTransform().SetLocalRotation(_rocketsInitRotations[i]);
    }
    MakeRoomForThrow();
}

// Thrown, each rocket becomes a root of the scene and a body with one box in the world: that room
// is made here, before the ride, so that the throw itself allocates nothing.
void RocketBoosterUpgradeInfo::MakeRoomForThrow() {
    // Counts only the rockets that still exist; a level without any, such as level 0, reserves
    // nothing.
    std::size_t carried = 0;
    for (auto& ref : rockets) {
        Engine::Rigidbody* rocket = ref.Get();
        if (!rocket) continue;
        rocket->ReserveColliders(1);
        ++carried;
    }
    if (carried == 0) return;
    GetGameObject().GetScene().ReserveRoots(carried);
    // One body and one box for each rocket, so both counts are the same: 6 and 6 for the three
    // pairs of level 3.
    if (auto* world = GetRuntime().GetSystem<Engine::PhysicsWorld>()) world->Reserve(carried, carried);
}

void RocketBoosterUpgradeInfo::SetParticlesActive(bool active) {
    for (auto& ref : particleSystems)
        if (Engine::ParticleSystem* particles = ref.Get()) {
            if (active) particles->Play();
            else particles->Stop(false);
        }
}

void RocketBoosterUpgradable::OnLevelUp(RocketBoosterUpgradeInfo& info) {
    // The rockets hold no cycle: nothing waits for their showcase.
    Upgrades::UpgradeInfo raised{UpgradeType::Booster, Level(), info.Name};
    EventBus<Upgrades::UpgradeLevelUpEvent>::Raise(Upgrades::UpgradeLevelUpEvent(raised, nullptr));
}

// Out-of-range levels go to the nearest end: with four levels, 7 shows level 3 and -2 shows level
// 0. All levels are switched off before one is switched on, so a single one is left active. The
// current upgrade is written directly, without going through OnLevelUp, and Level() is not changed
// here.
void RocketBoosterUpgradable::SetVisualLevelSilently(int level) {
    const auto& all = Upgrades();
    if (all.empty()) return;
    const int chosen = std::clamp(level, 0, static_cast<int>(all.size()) - 1);
    for (auto* info : all) info->GetGameObject().SetActive(false);
    all[static_cast<std::size_t>(chosen)]->GetGameObject().SetActive(true);
    _currentUpgrade = Engine::Ref<RocketBoosterUpgradeInfo>(all[static_cast<std::size_t>(chosen)]);
}

void RocketBoosterUpgradable::ResetRockets() {
    if (auto* current = CurrentUpgrade()) current->ResetRockets();
    // The current level may be reset twice, which does no harm: the second pass writes the same
    // recorded poses.
    for (auto* info : Upgrades()) info->ResetRockets();
}

// The level number is also the number of rocket pairs. Rockets start in the carried state that
// ResetRockets restores, and the upgradable is added only after its levels exist.
RocketBoosterUpgradable& BuildRocketBooster(Engine::GameObject& parent, int debrisLayer) {
    Engine::GameObject& root = parent.CreateChild("Rockets");
    Engine::GameObject& holder = root.CreateChild("Levels");
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
    // One white material serves all rockets; the colours come with the parts given to the
    // composer.
    material->SetColor(Engine::Color(1, 1, 1, 1));
    // Each level is brighter than the one before; the first shows no rockets at all.
    struct LevelLook {
        const char* name;
        Engine::Color body, nose;
    };
    const LevelLook looks[] = {{"", {0.85f, 0.85f, 0.9f}, {0.9f, 0.15f, 0.1f}},
                               {"ROCKET", {0.85f, 0.85f, 0.9f}, {0.9f, 0.15f, 0.1f}},
                               {"TWIN ROCKETS", {0.95f, 0.55f, 0.15f}, {0.95f, 0.95f, 0.95f}},
                               {"TRIPLE ROCKETS", {0.95f, 0.78f, 0.2f}, {0.2f, 0.45f, 0.95f}}};
    const Engine::Color fin(0.2f, 0.2f, 0.25f);
    for (int level = 0; level < static_cast<int>(std::size(looks)); ++level) {
        Engine::GameObject& object = holder.CreateChild("Level" + std::to_string(level));
        auto& info = object.AddComponent<RocketBoosterUpgradeInfo>();
        info.Name = looks[level].name;
        for (int pair = 0; pair < level; ++pair)
            for (int side = -1; side <= 1; side += 2) {
                Engine::ModelComposer rocket;
                // Turning 90 degrees about x takes the y axis to z, so the tube and nose lie along
                // the rocket's z. The nose sits at 0.39, which is half of 0.6 plus half of 0.18.
                const Engine::Quaternion alongZ = Engine::Math::EulerDegrees({90, 0, 0});
                rocket.Add("Tube", Engine::Primitives::Cylinder(0.09f, 0.6f, 12), {0, 0, 0}, looks[level].body, Vector3(1),
                           alongZ);
                rocket.Add("Nose", Engine::Primitives::Cone(0.09f, 0.18f, 12), {0, 0, 0.39f}, looks[level].nose, Vector3(1),
                           alongZ);
                rocket.Add("Fin", Engine::Primitives::Box({0.02f, 0.16f, 0.14f}), {0, 0.1f, -0.24f}, fin);
                Engine::GameObject& r = object.CreateChild("Rocket");
                r.SetLayer(debrisLayer);
                // Each further pair sits 0.2 higher and 0.1 further along z: pair 0 on the left is
                // at (-0.48, 0.3, -0.55), pair 2 on the right at (0.48, 0.7, -0.35).
                r.GetTransform().SetLocalPosition({0.48f * static_cast<float>(side), 0.3f + 0.2f * static_cast<float>(pair),
                                                   -0.55f + 0.1f * static_cast<float>(pair)});
                r.AddComponent<Engine::MeshRenderer>(rocket.BuildMesh(), material);
                auto& body = r.AddComponent<Engine::Rigidbody>();
                body.SetMass(1);
                body.SetKinematic(true);
                body.SetEnabled(false);
                auto& collider = r.AddComponent<Engine::BoxCollider>();
                // Twice 0.09 across, and 0.6 + 0.18 along the rocket's length.
                collider.SetSize({0.18f, 0.18f, 0.78f});
                collider.SetEnabled(false);
                Engine::GameObject& flameObject = r.CreateChild("Flame");
                flameObject.GetTransform().SetLocalPosition({0, 0, -0.35f});
                // The half turn about x points the flame's own z axis backwards, away from the
                // nose.
                flameObject.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({180, 0, 0}));
                auto& flame = flameObject.AddComponent<Engine::ParticleSystem>();
                flame.main.playOnAwake = false;
                flame.main.startLifetime = Engine::MinMaxFloat(0.15f, 0.3f);
                flame.main.startSpeed = Engine::MinMaxFloat(3.0f, 5.0f);
                flame.main.startSize = Engine::MinMaxFloat(0.12f, 0.22f);
                flame.main.startColor = Engine::MinMaxColor(Engine::Color(1, 0.85f, 0.2f, 1), Engine::Color(1, 0.35f, 0.05f, 1));
                // In world space the emitted particles stay behind as a trail instead of moving
                // with the rocket.
                flame.main.simulationSpace = Engine::SimulationSpace::World;
                flame.emission.rateOverTime = 60;
                flame.shape.angle = 8;
                flame.shape.radius = 0.05f;
                info.rockets.emplace_back(&body);
                info.particleSystems.emplace_back(&flame);
            }
        // From behind and to the side, looking at the rockets on the rider's back.
        if (level > 0)
            info.Camera = Engine::Ref<Engine::GameObject>(&ShowcaseCamera(object, {2.6f, 1.9f, -3.2f}, {0, 0.5f, -0.4f}));
        // Levels are left inactive until one is chosen, for example by SetVisualLevelSilently.
        object.SetActive(false);
    }
    auto& look = root.AddComponent<RocketBoosterUpgradable>();
    look.upgradesHolder = Engine::Ref<Engine::GameObject>(&holder);
    return look;
}

} // namespace Frostmere
