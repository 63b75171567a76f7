/*
 * Gives the run its pickups, rider mechanics, ticket sparkles and a tally of what was earned.
 * AddFunToGame registers the services and adds the components while the scene is composed;
 * RunHillPickups then waits for the end of a level's load, lays out that hill's pickups, restores
 * the collected ones and registers them. Pickup ids are computed from the level index, a kind and
 * a number, so a rebuilt hill matches its saved state. Pickups share one registry and have to
 * leave it before they are destroyed. RunFunStats stands apart and only adds up events.
 */
#include "game/run/RunFun.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ModelComposer.h"
#include "engine/render/Primitives.h"
#include "game/run/RunHill.h"
#include "game/run/RunScene.h"
#include "game/run/SlingshotController.h"
#include "game/world/MultiplierParticleEffect.h"
#include "game/run/collectables/BoosterCollectable.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/run/collectables/CollectableSounds.h"
#include "game/run/collectables/CollectablesRegistration.h"
#include "game/run/collectables/CollectablesService.h"
#include "game/run/collectables/CurrencyCollectableComboService.h"
#include "game/run/collectables/GiftCurrencyCollectable.h"
#include "game/run/collectables/LevelCollectablesPersistenceService.h"
#include "game/run/collectables/MagnetCollectable.h"
#include "game/run/mechanics/PlayerLifetimeScope.h"
#include "game/shell/composition/CoreServicesInstaller.h"
#include "game/run/mechanics/PlayerMagnetVisual.h"
#include "game/run/mechanics/PlayerSubsystemFacade.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/booster/RocketBoosterUpgradable.h"
#include "game/run/player/modules/PlayerAirTimeModule.h"
#include "game/run/player/modules/PlayerAirborneTricksModule.h"
#include "game/run/player/modules/PlayerBoosterModule.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/currencies/Currencies.h"
#include "game/run/GameManager.h"
#include "game/run/LevelPickupsBridge.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/vfx/IPlayerEntity.h"

#include <memory>

namespace Frostmere {

namespace Collectables = Runtime::Features::Collectables;
namespace PlayerFeature = Runtime::Features::Player;
using Engine::Vector3;

namespace {

// The rider as the pickups and mechanics see it: where its active body is.
class RiderEntity final : public IPlayerEntity {
public:
    // The position is read from the controller at every call, so it follows the rider; without a
    // controller it is the world's origin.
    explicit RiderEntity(PlayerController* controller) : _controller(controller) {}
    Vector3 Position() const override { return _controller ? _controller->Position() : Vector3(0); }

private:
    PlayerController* _controller;
};

// One material, made at the first call and shared by every pickup, so changing it changes them
// all. It is plain white; the colours are given to the parts in PickupMesh.
Engine::MaterialPtr PickupMaterial() {
    static Engine::MaterialPtr material = [] {
        auto m = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
        m->SetColor(Engine::Color(1, 1, 1, 1));
        return m;
    }();
    return material;
}

// Builds each kind once and then returns the same mesh, so all coins of all hills share one. A
// kind not named below gets the box with the ribbon, which is how "gift" gets its shape.
Engine::MeshPtr PickupMesh(const std::string& kind) {
    static std::map<std::string, Engine::MeshPtr> meshes;
    // A reference into the map: the assignment at the end fills the cache entry itself. The entry
    // starts out null, which is what tells a new kind from a built one.
    auto& mesh = meshes[kind];
    if (mesh) return mesh;
    Engine::ModelComposer composer;
    // A quarter turn about x lays the y axis along z, the direction of the ride, so a coin shows
    // its face to the rider and the rocket points down the hill.
    const Engine::Quaternion upright = Engine::Math::EulerDegrees({90, 0, 0});
    if (kind == "coin") {
        composer.Add("Coin", Engine::Primitives::Cylinder(0.35f, 0.08f, 16), {0, 0, 0}, Engine::Color(1, 0.8f, 0.15f), Vector3(1),
                     upright);
    } else if (kind == "booster") {
        composer.Add("Tube", Engine::Primitives::Cylinder(0.2f, 0.7f, 12), {0, 0, 0}, Engine::Color(0.85f, 0.85f, 0.9f),
                     Vector3(1), upright);
        // The tube reaches 0.35 forward of its middle and the cone is 0.35 long, so a centre at
        // about 0.35 + 0.175 sets the cone against the tube's end.
        composer.Add("Nose", Engine::Primitives::Cone(0.2f, 0.35f, 12), {0, 0, 0.52f}, Engine::Color(0.9f, 0.15f, 0.1f),
                     Vector3(1), upright);
    } else if (kind == "magnet") {
        composer.Add("Left", Engine::Primitives::Box({0.18f, 0.6f, 0.18f}), {-0.25f, 0, 0}, Engine::Color(0.85f, 0.1f, 0.1f));
        composer.Add("Right", Engine::Primitives::Box({0.18f, 0.6f, 0.18f}), {0.25f, 0, 0}, Engine::Color(0.2f, 0.3f, 0.9f));
        // The bars stand at 0.25 to each side and are 0.18 wide, so their outer edges lie at 0.34
        // and a bridge 0.68 wide ends flush with them.
        composer.Add("Bridge", Engine::Primitives::Box({0.68f, 0.18f, 0.18f}), {0, 0.3f, 0}, Engine::Color(0.6f, 0.6f, 0.6f));
    } else {
        composer.Add("Box", Engine::Primitives::Box({0.7f, 0.7f, 0.7f}), {0, 0, 0}, Engine::Color(0.2f, 0.75f, 0.3f));
        // Stands 0.02 proud of the box on the top and sides; faces in the same plane would flicker
        // against each other.
        composer.Add("Ribbon", Engine::Primitives::Box({0.74f, 0.74f, 0.14f}), {0, 0, 0}, Engine::Color(0.95f, 0.2f, 0.2f));
    }
    mesh = composer.BuildMesh();
    return mesh;
}

// The pickup component sits on the outer object and the mesh on a child that the pickup is told
// of, so the visual can be handled apart from the pickup. T needs SetID and `_visuals._mesh`. The
// id is set before the pickup is returned, because Build looks up the saved state by it.
template <typename T>
T& AddPickup(Engine::GameObject& root, const std::string& name, const std::string& kind, const Vector3& position,
             const SerializableGuid& id) {
    Engine::GameObject& object = root.CreateChild(name);
    object.GetTransform().SetPosition(position);
    Engine::GameObject& visual = object.CreateChild("Visual");
    visual.AddComponent<Engine::MeshRenderer>(PickupMesh(kind), PickupMaterial());
    auto& pickup = object.AddComponent<T>();
    pickup.SetID(id);
    pickup._visuals._mesh = &visual;
    return pickup;
}

// The key under which a hill's collected pickups are saved. It depends on the level index alone,
// so the same hill finds its state again. Its first word differs from that of PickupId, so a
// hill's key never equals a pickup's id.
SerializableGuid HillKey(int overallIndex) {
    return SerializableGuid(0x52554e48u, static_cast<std::uint32_t>(overallIndex), 0, 1);
}

// Kinds are 1 for coins, 2 for the magnet, 3 for the booster and 4 for the gift, and `n` counts
// within a kind: the third coin of hill 2 ends in 2, 1, 3. Saved states hold these ids, so
// renumbering makes old saves point at other pickups.
SerializableGuid PickupId(int overallIndex, std::uint32_t kind, std::uint32_t n) {
    return SerializableGuid(0x50494b50u, static_cast<std::uint32_t>(overallIndex), kind, n);
}

// Sparkles round the rider on the slingshot that grow with the ticket multiplier, with a burst at
// each step up. The launch screen's ticket widget keeps them in step, and shows them while it is up.
MultiplierParticleEffect& AddTicketSparkles(Engine::GameObject& slingshot) {
    auto& root = slingshot.CreateChild("TicketSparkles");
    root.GetTransform().SetLocalPosition({0, 0.8f, 0});
    // Switched off before the particle systems are added, so they are made under an inactive
    // parent and wait to be shown.
    root.SetActive(false);
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Particles);
    material->blend = Engine::BlendMode::Additive;
    auto& glowObject = root.CreateChild("Glow");
    // Turns local z to point up, so the sparkles rise round the rider instead of flying down the
    // hill.
    glowObject.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({-90, 0, 0}));
    auto& glow = glowObject.AddComponent<Engine::ParticleSystem>();
    glow.main.startLifetime = {0.6f, 1.1f};
    glow.main.startSpeed = {0.4f, 0.9f};
    glow.main.startSize = {0.05f, 0.12f};
    glow.main.startColor = Engine::MinMaxColor({1, 0.86f, 0.35f, 0.8f}, {1, 1, 1, 0.8f});
    glow.shape.radius = 0.7f;
    glow.shape.angle = 40;
    // The same rate as the first multiplier step below, so the glow starts out as dense as that
    // step sets it.
    glow.emission.rateOverTime = 6;
    glow.material = material;
    auto& burstObject = root.CreateChild("Burst");
    burstObject.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({-90, 0, 0}));
    auto& burst = burstObject.AddComponent<Engine::ParticleSystem>();
    // With no looping, no play on awake and a steady rate of zero, this system shows nothing until
    // it is played, and then only its burst.
    burst.main.looping = false;
    burst.main.duration = 0.3f;
    burst.main.playOnAwake = false;
    burst.main.startLifetime = {0.4f, 0.7f};
    burst.main.startSpeed = {2, 4};
    burst.main.startSize = {0.08f, 0.16f};
    burst.main.startColor = Engine::MinMaxColor({1, 0.9f, 0.4f, 1});
    burst.shape.radius = 0.3f;
    burst.shape.angle = 70;
    burst.emission.rateOverTime = 0;
    burst.emission.bursts.push_back({0, 24, 1, 1});
    burst.material = material;

    auto& effect = root.AddComponent<MultiplierParticleEffect>();
    // More and warmer sparkles at each step; sizes and speeds stay as made, so no step draws at random.
    MultiplierParticleEffect::ParticleSettings settings;
    settings.Particle = Engine::Ref<Engine::ParticleSystem>(&glow);
    // Fills in the emission rate and the start colour; the other fields of the state keep their
    // defaults.
    const auto step = [](float rate, Engine::Color color) {
        MultiplierParticleEffect::StateSettings state;
        state.Emission = {true, rate};
        state.StartColor = {true, color};
        return state;
    };
    // The rate climbs by 8, then 12, then 16, so each step up is a bigger change than the one
    // before.
    settings.X1 = step(6, {1, 1, 1, 0.7f});
    settings.X2 = step(14, {1, 0.95f, 0.6f, 0.8f});
    settings.X3 = step(26, {1, 0.85f, 0.35f, 0.9f});
    settings.X4 = step(42, {1, 0.7f, 0.2f, 1});
    effect.particles.push_back(settings);
    // The burst is listed apart from the glow, since it marks a rise and has no settings for the
    // separate steps.
    effect.increaseEffects.push_back(Engine::Ref<Engine::GameObject>(&burstObject));
    return effect;
}

} // namespace

// Each module gets a child object of its own under `modules`. The rocket is built from the rider
// object instead, and the booster module is only handed the result.
void AddFunModules(Engine::GameObject& rider, Engine::GameObject& modules) {
    using namespace Player::Modules;
    modules.CreateChild("AirTime").AddComponent<PlayerAirTimeModule>();
    modules.CreateChild("AirborneTricks").AddComponent<PlayerAirborneTricksModule>();
    auto& booster = modules.CreateChild("Booster").AddComponent<PlayerBoosterModule>();
    booster.SetVisual(&BuildRocketBooster(rider, RunLayers::Debris));
}

void AddFunToGame(GameSceneBuilder& builder, const RunScene& scene, LaunchContext& context) {
    Engine::Runtime& runtime = builder.Scene().GetRuntime();
    // One name answers for the whole set, as RegisterCollectables adds the types together; the
    // test keeps a second scene on the same runtime from registering them again. It comes before
    // the early return, so the types are known even in a scene without a rider.
    if (!runtime.Components().Contains("CurrencyCollectable")) Collectables::RegisterCollectables(runtime.Components());
    if (!scene.player || !scene.gameManager) return;
    // The pickup registry and the combo sound are core services: the container starts and ends them.
    builder.CoreServices().SetRow(CoreServiceRow::CollectablesService, [](Engine::ContainerBuilder& c) {
        c.Register<Collectables::CollectablesService>(Engine::Lifetime::Single).As<Collectables::ICollectablesService>().AsSelf();
    });
    builder.CoreServices().SetRow(CoreServiceRow::CurrencyCollectableComboService, [](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<Collectables::CurrencyCollectableComboService>(Engine::Lifetime::Single,
                                                                   [](Engine::Container& k) {
                                                                       // The service gets its clock as a function. The
                                                                       // function keeps a reference to Time, which
                                                                       // therefore has to outlive the service.
                                                                       Engine::Time& time = k.Resolve<Engine::Time>();
                                                                       return std::make_unique<Collectables::CurrencyCollectableComboService>(
                                                                           [&time] { return time.GameSeconds(); });
                                                                   })
            .As<Engine::IInitializable, Engine::IDisposable>()
            .AsSelf();
        // clang-format on
    });
    // May be null when the launch has no currencies; the bridge is then made with a null pointer.
    Currencies* currencies = context.currencies ? &context.currencies->Lookup() : nullptr;
    // Copied out because the callbacks run after this function, when the caller's `scene` may be
    // gone.
    PlayerController* player = scene.player;
    // Level scenes register their pickups through the bridge, into the same registry.
    builder.Scope().AddSceneComponent([player, currencies](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<RiderEntity>(Engine::Lifetime::Single, [player](Engine::Container&) { return std::make_unique<RiderEntity>(player); })
            .As<IPlayerEntity>();
        // Resolves the registry by its concrete type, which works only because the core row above
        // also registers it AsSelf. The interface given here is the game's ICollectablesService, a
        // different type from the one of the same name in Collectables.
        c.Register<LevelPickupsBridge>(Engine::Lifetime::Single,
                                       [currencies](Engine::Container& k) {
                                           return std::make_unique<LevelPickupsBridge>(
                                               k.Resolve<Collectables::CollectablesService>(), currencies);
                                       })
            .As<Frostmere::ICollectablesService>();
        // clang-format on
    });
    // The vignette gets a root of its own, so it does not move with the rider as the glow does.
    AddRiderScope(scene.player->GetGameObject(), builder.Scope(), builder.CreateRoot("MagnetVignette"));
    // Without a slingshot there are no sparkles, and no IMultiplierEffect is registered here.
    if (scene.slingshot) {
        MultiplierParticleEffect* sparkles = &AddTicketSparkles(scene.slingshot->GetGameObject());
        builder.Scope().AddSceneComponent(
            [sparkles](Engine::ContainerBuilder& c) { c.RegisterInstance(*sparkles).As<IMultiplierEffect>(); });
    }

    // Nothing is laid out yet: the component waits for the event that ends a level's load.
    builder.CreateRoot("Fun").AddComponent<RunHillPickups>();
}

// Builds the magnet's visuals first and then the scope that uses them. `parent` is kept by address
// and has to outlive the rider's scope, which turns to it for what it does not register itself.
void AddRiderScope(Engine::GameObject& riderObject, Engine::LifetimeScope& parent, Engine::GameObject& vignetteRoot) {
    // A soft glow around the rider while the magnet is on.
    Engine::GameObject& glow = riderObject.CreateChild("MagnetGlow");
    glow.GetTransform().SetLocalPosition({0, 0.7f, 0});
    Engine::ModelComposer sphere;
    sphere.Add("Glow", Engine::Primitives::Sphere(1.1f), {0, 0, 0}, Engine::Color(1, 1, 1));
    // Added light, not a solid ball: the rider must stay in sight inside it.
    auto glowMaterial = std::make_shared<Engine::Material>(Engine::ShaderKind::Unlit);
    // With additive blending the colour is the light added to what lies behind, so these low
    // values give a faint blue tint; brighter ones would wash the rider out.
    glowMaterial->SetColor(Engine::Color(0.10f, 0.18f, 0.35f, 1));
    glowMaterial->blend = Engine::BlendMode::Additive;
    glowMaterial->renderQueue = 3000;
    glow.AddComponent<Engine::MeshRenderer>(sphere.BuildMesh(), glowMaterial);
    glow.SetActive(false);

    // The rider's own scope: its collector and magnet, handed their configurations by the facades.
    Engine::GameObject& mechanics = riderObject.CreateChild("Mechanics");
    auto& scope = mechanics.AddComponent<PlayerFeature::PlayerLifetimeScope>();
    scope.SetParent(&parent);
    // Its own objects only: the rest of the scene is the parent's.
    scope.AddInjectionTarget(mechanics);
    mechanics.CreateChild("Collector").AddComponent<PlayerFeature::PlayerCollectableCollectorFacade>();
    Engine::GameObject& magnet = mechanics.CreateChild("Magnet");
    // Off until a magnet pickup is taken.
    magnet.AddComponent<PlayerFeature::PlayerMagnetFacade>()._activeOnEnable = false;
    auto& visual = magnet.AddComponent<PlayerFeature::Mechanics::PlayerMagnetVisual>();
    // The glow hangs on the rider and the vignette on its own root, both outside the magnet's
    // object, so the visual has to be handed each of them.
    visual._visual = &glow;
    PlayerFeature::Mechanics::PlayerMagnetVisual::BuildVignette(vignetteRoot, visual);
}

// A registry given earlier through Construct is kept; the container's is used only while there is
// none. Either dependency may come back null without the other.
void RunHillPickups::Inject(Engine::Container& container) {
    // Optional: a hill built without the registry or the currencies still has its pickups to ride through.
    if (!_collectables) Construct(container.TryResolve<Collectables::ICollectablesService>(), container.TryResolve<Currencies>());
}

// Pairs with OnDisable, which drops the subscription, so enabling again does not handle a load
// twice. A load that ends while the component is disabled is not made up for.
void RunHillPickups::OnEnable() {
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &RunHillPickups::OnLevelLoaded));
}

void RunHillPickups::OnDisable() {
    _subscriptions.clear();
    Clear();
}

void RunHillPickups::OnLevelLoaded(const LevelLoadingEndEvent& e) {
    // Level scenes bring their own pickups; the built-in hills get theirs here.
    auto* host = GetScene().FindComponent<RunLevelHost>(true);
    if (!host || !host->Enabled()) return; // the levels feature is in charge
    Build(e.overallIndex);
}

// Does nothing harmful when no hill was built or its root is already gone. Pickups leave the
// registry before their root is destroyed; in the other order the registry would be left with
// destroyed objects. Dropping `_collected` also releases the saved state that the handlers share.
void RunHillPickups::Clear() {
    if (auto* root = _root.Get()) {
        if (_collectables) {
            std::vector<Collectables::CollectableBase*> pickups;
            root->GetComponentsInChildren(pickups, true);
            for (auto* pickup : pickups) _collectables->Unregister(*pickup);
        }
        Engine::Destroy(*root);
    }
    _root = nullptr;
    _collected.clear();
}

void RunHillPickups::Build(int overallIndex) {
    // Clearing first means that loading the same hill again replaces its pickups instead of
    // doubling them.
    Clear();
    _overallIndex = overallIndex;
    const HillDescription hill = RunHill::Describe(overallIndex);
    Engine::GameObject& root = GetScene().CreateObject("Pickups");
    _root = &root;
    // `lift` is the height above the slope at that z, not a world height, so pickups follow the
    // hill down.
    auto at = [&hill](float x, float z, float lift) { return Vector3(x, RunHill::HeightAt(hill, z) + lift, z); };

    std::vector<Collectables::CollectableBase*> pickups;
    // Coin lines down the middle of the slope, where the ride goes, clear of the kickers.
    std::uint32_t n = 0;
    // Every 4 units from 20, stopping short of the last 10 before the finish: with a finish at 300
    // the last possible place is 288.
    for (float z = 20.0f; z < hill.finishZ - 10.0f; z += 4.0f) {
        bool nearKicker = false;
        // Keeps the ramp and the landing just behind it free. For a kicker at 100 with a length of
        // 8, everything between 90 and 106 is skipped, so 88 may hold a coin and the next may be
        // at 108.
        for (float k : hill.kickers) nearKicker |= z > k - hill.kickerLength - 2.0f && z < k + 6.0f;
        // Splits the slope into stretches of 40 and fills every other one: coins from 20 to 36,
        // none from 40 to 76, coins again from 80.
        if (nearKicker || static_cast<int>(z / 40.0f) % 2 == 1) continue;
        // Counts placed coins only, so a change to the kickers or to the spacing shifts the ids of
        // the coins after it, and saved states then refer to other coins.
        ++n;
        pickups.push_back(&AddPickup<Collectables::CurrencyCollectable>(root, "Coin_" + std::to_string(n), "coin", at(0, z, 0.8f),
                                                                        PickupId(overallIndex, 1, n)));
    }
    // Coins in the air beyond each kicker, for a good jump.
    for (std::size_t k = 0; k < hill.kickers.size(); ++k)
        for (int i = 1; i <= 3; ++i) {
            // Goes on from the slope's count, since both sorts share kind 1 and would otherwise
            // repeat ids.
            ++n;
            // A kicker at 100 gets coins at 110, 120 and 130, lifted 3.5, 4.5 and 5.5 above the
            // slope below each.
            const float z = hill.kickers[k] + 10.0f * static_cast<float>(i);
            pickups.push_back(&AddPickup<Collectables::CurrencyCollectable>(root, "AirCoin_" + std::to_string(n), "coin",
                                                                            at(0, z, 2.5f + static_cast<float>(i)),
                                                                            PickupId(overallIndex, 1, n)));
        }
    // The magnet, the booster and the gift stand at the same z on every hill; only their height
    // follows the slope. There is one of each, so the number in the id is 1.
    pickups.push_back(&AddPickup<Runtime::Features::Magnet::MagnetCollectable>(root, "Magnet", "magnet", at(0, 60, 0.9f),
                                                                               PickupId(overallIndex, 2, 1)));
    pickups.push_back(
        &AddPickup<Collectables::BoosterCollectable>(root, "Booster", "booster", at(0, 170, 0.9f), PickupId(overallIndex, 3, 1)));
    auto& gift = AddPickup<Collectables::GiftCurrencyCollectable>(root, "Gift", "gift", at(0, 260, 0.6f),
                                                                  PickupId(overallIndex, 4, 1));
    gift._amount = 25;
    pickups.push_back(&gift);

    // The pickups' currencies; then they are restored and registered as a level's pickup service would.
    for (auto* pickup : pickups)
        if (auto* currency = dynamic_cast<Collectables::CurrencyCollectable*>(pickup)) {
            // Set before the pickup is restored and registered. Without currencies the coin is
            // still built and only this link is left out.
            if (_currencies) currency->SetCurrency(&_currencies->Get(currency->CurrencyId()));
            currency->_collectAudioSettings._audioAsset = Collectables::CollectableSounds::Get("coin");
            currency->_collectAudioSettings._altAudioAsset = Collectables::CollectableSounds::Get("chime");
        }
    Collectables::LevelCollectablesPersistenceService persistence;
    const SerializableGuid key = HillKey(overallIndex);
    // One state shared by all handlers: each save writes the whole set, so with separate copies a
    // later pickup would overwrite the record of an earlier one.
    auto state = std::make_shared<Collectables::LevelCollectablesState>(persistence.LoadState(key));
    for (auto* pickup : pickups) {
        const bool collected = state->IsCollected(pickup->ID());
        // A pickup collected earlier is restored as such and gets no handler, since there is
        // nothing new to save, but it is still registered like the rest.
        pickup->RestoreState(collected);
        if (!collected)
            _collected.push_back(pickup->OnCollected().Add([state, key](Collectables::ICollectable& c) {
                // The id goes in before the save, and every pickup saves at once, so what was
                // collected is kept even if the run is broken off. The handler makes its own
                // persistence service because the local one is gone by then.
                state->Add(c.ID());
                Collectables::LevelCollectablesPersistenceService().SaveState(key, *state);
            }));
        if (_collectables) _collectables->Register(*pickup);
    }
}

// Counting starts with construction and lasts until the object goes. The handlers are bound to
// this object's address, so it has to stay where it was made.
RunFunStats::RunFunStats() {
    _subscriptions.push_back(EventBus<CurrencyCollectableCollectedEvent>::Register(this, &RunFunStats::OnCollected));
    _subscriptions.push_back(EventBus<AirTimeEndedEvent>::Register(this, &RunFunStats::OnAirTimeEnded));
    _subscriptions.push_back(EventBus<BoosterStateChangedEvent>::Register(this, &RunFunStats::OnBooster));
    _subscriptions.push_back(EventBus<AirTrickPerformedEvent>::Register(this, &RunFunStats::OnTrick));
}

RunFunStats::~RunFunStats() = default;

// Sets the totals to zero but keeps the subscriptions, so counting goes straight on for the next
// run.
void RunFunStats::Reset() {
    coinsPicked = 0;
    airSeconds = 0;
    airReward = 0;
    boosts = 0;
    tricks = 0;
}

void RunFunStats::OnCollected(const CurrencyCollectableCollectedEvent& e) {
    // Other currencies, and events without one, are left out. The event's count is added rather
    // than one, so an event for 5 coins adds 5.
    if (e.currency && e.currency->ID() == "_coins") coinsPicked += e.count;
}

void RunFunStats::OnAirTimeEnded(const AirTimeEndedEvent& e) {
    // Time and reward are summed over all flights since the last Reset; two flights of 1.5 and 2
    // seconds give 3.5.
    airSeconds += e.duration;
    airReward += e.reward;
}

void RunFunStats::OnBooster(const BoosterStateChangedEvent& e) {
    // Counts only the change to Active, so the other state changes of a boost do not add to it.
    if (e.state == BoosterState::Active) ++boosts;
}

void RunFunStats::OnTrick() { ++tricks; }

} // namespace Frostmere
