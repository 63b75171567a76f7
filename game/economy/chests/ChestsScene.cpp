/*
 * Puts chests into the game scene: a small 3D world for the chest, the reward fountains, the chest
 * UI and an autoplay step. AddChestsScene adds the service and two components to one root.
 * ChestsContent fills in the chest configs and builds the world during injection;
 * ChestScreensBuilder then reads those configs and the refresh allowance in Start to build its
 * screens, and last asks the service for a pending chest. A chest is passed around by the address
 * of its config in ChestsContent, so the service, the windows map, the menu button and the refresh
 * offer must all use those same objects.
 */
#include "game/economy/chests/ChestsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiInstall.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiSystem.h"
#include "game/analytics/AdAnalytics.h"
#include "game/analytics/GameAnalyticsService.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/config/DatabaseController.h"
#include "game/economy/chests/ChestAdverts.h"
#include "game/economy/chests/ChestOpeningService.h"
#include "game/economy/chests/ui/ChestScreens.h"
#include "game/economy/fountain/ItemFountainController.h"
#include "game/economy/freechests/FreeChestOffer.h"
#include "game/economy/freechests/FreeChestService.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/notifications/GiftsNotificationScheduler.h"
#include "game/notifications/NotificationsManager.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/types/IRideLinks.h"
#include "game/shell/timers/TimersManager.h"
#include "game/run/AutoplayDriver.h"
#include "game/store/Adverts.h"
#include "game/ui/CoreLoopPopups.h"
#include "game/ui/CurrencyWidgets.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Features::Chests {

using Engine::Lifetime;
using Engine::Vector3;
using namespace Chests::UI;
namespace Palette = Frostmere::UI::Palette;
using Analytics::GameAnalyticsService;
using Frostmere::UI::ScreenKit;
using ItemFountain::ItemFountainController;

// Part puts each mesh it makes on this layer, and the builders set it by hand on the parents of
// those meshes. A new object with a mesh needs it too if it is to match the rest of the chest's
// world.
constexpr int ChestWorldLayer = 20;
const Vector3 ChestWorldPosition{0, -1000, 0}; // out of sight of the hill's cameras

// Makes a new material on each call, so a part's colour can be changed later without touching the
// other parts.
Engine::MaterialPtr Lit(Engine::Color color) {
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
    material->SetColor(color);
    return material;
}

// Adds one coloured mesh under the parent. The position is local to that parent, which is why the
// lid's parts further down are measured from the hinge and not from the chest.
Engine::GameObject& Part(Engine::GameObject& parent, const char* name, Engine::MeshPtr mesh, Engine::Color color,
                         const Vector3& position, const Vector3& scale = {1, 1, 1}) {
    Engine::GameObject& o = parent.CreateChild(name);
    o.SetLayer(ChestWorldLayer);
    o.GetTransform().SetLocalPosition(position);
    o.GetTransform().SetLocalScale(scale);
    o.AddComponent<Engine::MeshRenderer>(std::move(mesh), Lit(color));
    return o;
}

// The regular chest: a wooden body with gold bands, a lid hinged at the back, the coins' spawn point.
Chest& BuildRegularChest(Engine::Transform& holder) {
    // The chest's origin is the middle of its underside: the box is 0.9 high and centred at 0.45,
    // so it stands on y = 0 with its rim at 0.9. A holder placed on the floor therefore needs no
    // height offset.
    Engine::GameObject& o = holder.GetGameObject().CreateChild("RegularChest");
    o.SetLayer(ChestWorldLayer);
    auto& animations = o.AddComponent<ChestAnimations>();
    Engine::GameObject& body = o.CreateChild("Body");
    body.SetLayer(ChestWorldLayer);
    const Engine::Color wood{0.62f, 0.36f, 0.16f, 1}, gold{1.0f, 0.80f, 0.20f, 1};
    Part(body, "Box", Engine::Primitives::Box({1.6f, 0.9f, 1.0f}), wood, {0, 0.45f, 0});
    // The bands are slightly larger than the box, 0.92 against 0.9 in height and 1.02 against 1.0
    // in depth. Their faces stand 0.01 proud of the wood, so the two surfaces never share a plane
    // and flicker.
    Part(body, "BandL", Engine::Primitives::Box({0.14f, 0.92f, 1.02f}), gold, {-0.55f, 0.45f, 0});
    Part(body, "BandR", Engine::Primitives::Box({0.14f, 0.92f, 1.02f}), gold, {0.55f, 0.45f, 0});
    Engine::GameObject& lid = body.CreateChild("Lid");
    lid.SetLayer(ChestWorldLayer);
    lid.GetTransform().SetLocalPosition({0, 0.9f, 0.5f}); // the hinge at the back edge
    // Offsets here run forward from the hinge, towards negative z. The top is 1.04 deep and
    // centred at -0.52, so it reaches from the hinge to -1.04, which is 0.04 past the body's front
    // face. Turning the lid's transform then swings the whole top about its back edge.
    Part(lid, "Top", Engine::Primitives::Box({1.64f, 0.36f, 1.04f}), wood, {0, 0.18f, -0.52f});
    Part(lid, "Lock", Engine::Primitives::Box({0.24f, 0.28f, 0.08f}), gold, {0, 0.06f, -1.05f});
    // The point sits at y = 1.0, just above the rim at 0.9, so what starts there is clear of the
    // body's walls.
    Engine::GameObject& spawn = o.CreateChild("SpawnPoint");
    spawn.GetTransform().SetLocalPosition({0, 1.0f, 0});
    // These are plain pointers to children of the chest's own object. They stay good as long as
    // the body and lid are not destroyed separately from the chest.
    animations._main = &body.GetTransform();
    animations._top = &lid.GetTransform();
    // The front edge swings up and back about the hinge, so the camera in front sees inside.
    animations._openedAngle = 70;
    auto& chest = o.AddComponent<Chest>();
    chest._spawnPoint = &spawn.GetTransform();
    return chest;
}

// The chest's world: a snowy floor, a light and its own camera above everything else.
Engine::GameObject& BuildChestWorld(Engine::GameObject& root, Engine::Transform*& holder) {
    Engine::GameObject& world = root.CreateChild("RegularChestWorld");
    world.SetLayer(ChestWorldLayer);
    world.GetTransform().SetPosition(ChestWorldPosition);
    // The slab is 1 thick and centred at -0.5, which puts its upper face at y = 0 of this world.
    // The collider has the same size, so what falls lands on the visible surface.
    Engine::GameObject& floor = Part(world, "Floor", Engine::Primitives::Box({30, 1, 30}), {0.90f, 0.94f, 1.0f, 1},
                                     {0, -0.5f, 0});
    floor.AddComponent<Engine::BoxCollider>().SetSize({30, 1, 30});
    // A snowy clearing rather than a wall and a floor: drifts and pines round the back, a soft
    // shadow under the chest.
    const Engine::Color snow{0.95f, 0.97f, 1.0f, 1}, shade{0.80f, 0.86f, 0.95f, 1};
    const Engine::Color pine{0.16f, 0.42f, 0.32f, 1}, bark{0.40f, 0.26f, 0.16f, 1};
    struct Drift {
        Vector3 at;
        Vector3 scale;
    };
    // The spheres have a radius of 0.5, so each scale reads as the drift's full size. They are
    // centred at floor level and only the upper half shows: a height of 3.2 gives a mound of 1.6.
    // The widest one is centred at z = 15, right on the floor's back edge, and hides it.
    for (const Drift& d : {Drift{{-6, 0, 9}, {9, 3.2f, 5}}, Drift{{5, 0, 11}, {11, 4.4f, 6}}, Drift{{0, 0, 15}, {16, 6, 6}},
                           Drift{{-10, 0, 4}, {6, 2.4f, 6}}, Drift{{10, 0, 5}, {6, 2.8f, 6}}})
        Part(world, "Drift", Engine::Primitives::Sphere(0.5f, 20, 12), snow, d.at, d.scale);
    struct Tree {
        Vector3 at;
        float height;
    };
    // Each tree is sized from its height alone. For 3.2 the pine's radius is 0.45 * 3.2 / 3 =
    // 0.48, and it stands from 0.5 to 3.7, its foot overlapping the 0.6 trunk so that no gap
    // shows.
    for (const Tree& t : {Tree{{-4.5f, 0, 6}, 3.2f}, Tree{{-2.6f, 0, 8.5f}, 4.0f}, Tree{{3.4f, 0, 7}, 3.6f},
                          Tree{{6.2f, 0, 9.5f}, 4.6f}, Tree{{-7.5f, 0, 10}, 4.2f}, Tree{{8.5f, 0, 6.5f}, 3.0f}}) {
        Part(world, "Trunk", Engine::Primitives::Cylinder(0.14f, 0.6f), bark, t.at + Vector3(0, 0.3f, 0));
        Part(world, "Pine", Engine::Primitives::Cone(0.45f * t.height / 3, t.height), pine,
             t.at + Vector3(0, 0.5f + t.height * 0.5f, 0));
        // The snow cap covers the top 30 percent of the pine and ends at the same tip: for a
        // height of 3.2 it is 0.96 high, centred at 3.22, and reaches 3.7. Its base radius factor
        // of 0.2 beats the pine's 0.135 at that level, so the cap lies outside the green.
        Part(world, "Cap", Engine::Primitives::Cone(0.2f * t.height / 3, t.height * 0.3f), snow,
             t.at + Vector3(0, 0.5f + t.height * 0.85f, 0));
    }
    // The disc is 0.02 thick and centred at 0.011, so its underside is 0.001 above the floor.
    // Setting it at exactly 0.01 would put that face in the floor's plane.
    Part(world, "Shadow", Engine::Primitives::Cylinder(1.3f, 0.02f), shade, {0, 0.011f, 0});
    Engine::GameObject& eye = world.CreateChild("ChestCamera");
    // The camera stands on the negative z side, the same side as the chest's lock, and above it.
    // Moving it to the other side would show the back of the chest and the hinge.
    eye.GetTransform().SetLocalPosition({0, 4.2f, -7.5f});
    // quatLookAt turns the negative z axis towards the given direction by default. The direction
    // is negated so that the positive z axis faces the target instead, a point 1.2 above the floor
    // at the chest's place.
    eye.GetTransform().SetLocalRotation(
        glm::quatLookAt(glm::normalize(Vector3(0, 1.2f, 0) - Vector3(0, 4.2f, -7.5f)) * -1.0f, Vector3(0, 1, 0)));
    auto& camera = eye.AddComponent<Engine::Camera>();
    camera.depth = 10;
    camera.fieldOfView = 45;
    camera.backgroundColor = {0.36f, 0.55f, 0.82f, 1};
    Engine::GameObject& holderObject = world.CreateChild("ChestHolder");
    holder = &holderObject.GetTransform();
    return world;
}

// What the chests keep for the scene: the chest asset, its strategy, the fountains' link to the HUD.
class ChestsContent final : public Engine::Component, public Engine::IInjectable, public IChestCatalog {
public:
    const char* TypeName() const override { return "ChestsContent"; }
    // Set by AddChestsScene right after this component is added. Inject uses it without a check,
    // so it has to be there before injection runs.
    ChestOpeningService* service = nullptr;
    ChestConfig regularChest;
    // The free chest's chest where rewarded videos are not to be offered with it.
    ChestConfig regularChestNoVideo;
    // The daily tasks' chest: the regular chest's content under its own id.
    ChestConfig dailyTaskChest;

    const ChestConfig& DailyTaskChest() const override { return dailyTaskChest; }
    // The refresh offer's allowance: three chests, one back an hour, on the game's timers.
    std::unique_ptr<RestorableCurrency> refreshAllowance;

    // The order matters here: the regular chest must be complete before it is copied, and all
    // three configs must have their final IDs before they are given to the service with the world.
    void Inject(Engine::Container& container) override {
        // This component owns the allowance, while the refresh popup and its controller keep plain
        // pointers to it. It has to exist before ChestScreensBuilder's Start reads it, and must
        // not be replaced afterwards.
        refreshAllowance = std::make_unique<RestorableCurrency>(
            container.Resolve<TimersManager>(), "chest_refresh_allowance", "Chest refresh", 3, [] { return 3; },
            [] { return 3600; }, [] { return 1; });
        // Has to be set before the fountains are built below, because their feedback copies the
        // pointer at that moment and would not see a later change.
        _haptics = &container.Resolve<IHaptics>(); // the shell's; it does nothing without a device
        auto& currencies = container.Resolve<Currencies>();
        auto& upgrades = container.Resolve<UpgradesManager>();
        std::vector<UpgradePrefsInt*> main;
        // An upgrade that the manager does not have comes back as null and is left out, so the
        // strategy receives a list without gaps, possibly a short one.
        for (auto* upgrade : {upgrades.Slingshot(), upgrades.Sled(), upgrades.Income(), upgrades.Booster()})
            if (upgrade) main.push_back(upgrade);
        regularChest.ID = "RegularChest";
        regularChest.ChestTemplate = &BuildRegularChest;
        regularChest.RewardStrategy = std::make_shared<Strategies::UpgradesBasedSoftStrategy>(
            &currencies.Coins(), std::move(main), Strategies::UpgradesBasedSoftStrategy::FromDataSets());
        regularChest.AllowRewardedVideo = true;
        // The copy takes over everything set so far, including the shared reward strategy, so both
        // chests pay by the same rules. Only the ID and the video permission differ. A setting
        // added to the regular chest after this line would not reach the copies.
        regularChestNoVideo = regularChest;
        regularChestNoVideo.ID = "RegularChestNoVideo";
        regularChestNoVideo.AllowRewardedVideo = false;
        dailyTaskChest = regularChest;
        dailyTaskChest.ID = "DailyTaskChest";
        Engine::Transform* holder = nullptr;
        Engine::GameObject& world = BuildChestWorld(GetGameObject(), holder);
        // The three share one world and one screen.
        for (const ChestConfig* chest : All()) service->AddEnvironment(*chest, world, *holder);
        BuildFountain("CoinsFountain", currencies.Coins(), {1.0f, 0.80f, 0.18f, 1}, 0.22f);
        BuildFountain("GemsFountain", currencies.Gems(), {0.35f, 0.85f, 1.0f, 1}, 0.18f);
    }

    // The pointers lead to this component's own members and are good for as long as it lives. Both
    // the environments and the window map are filled from this list, so a new chest added here
    // gets its world and its screen together.
    std::vector<const ChestConfig*> All() const { return {&regularChest, &regularChestNoVideo, &dailyTaskChest}; }

private:
    IHaptics* _haptics = nullptr;
    // Builds one fountain for one currency. The radius sets the mesh and the physical size
    // together: 0.22 for coins gives a diameter of 0.44 and a thickness of 0.066. Change the mesh
    // and the two config values as one, or items will rest above or inside the floor.
    void BuildFountain(const char* name, Currency& currency, Engine::Color color, float radius) {
        Engine::GameObject& o = GetGameObject().CreateChild(name);
        auto& fountain = o.AddComponent<ItemFountainController>();
        fountain._currency = &currency;
        fountain._itemMesh = Engine::Primitives::Cylinder(radius, radius * 0.3f, 20);
        auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Instanced);
        material->SetColor(color);
        fountain._itemMaterial = material;
        fountain._config.ItemDiameter = radius * 2;
        fountain._config.ItemThickness = radius * 0.3f;
        fountain._config.Gravity = -25;
        fountain._config.Bounce = 0.35f;
        fountain._config.SettleSpeed = 12;
        fountain._config.GroundLayerMask = Engine::Layers::DefaultRaycastLayers;
        fountain._baseVelocity = 9;
        fountain._velocityVariance = 3;
        fountain._spreadRadius = 3;
        fountain._arcHeight = 1.5f; // keeps the flight in view below the counters at the top
        // Read through a function and not stored once, so a database that becomes ready after this
        // setup still counts. A missing cell, text that is not a number, zero, a negative value or
        // one above 10 gives 1.5 seconds. For example "2.5" is used as it is, while "12" falls
        // back to 1.5.
        fountain._maxStreamDuration = [] {
            if (!Database::DatabaseController::IsInitialized()) return 1.5f;
            const auto cell = Database::DatabaseController::GetString("Economy", "fountainStreamDuration", "value");
            float value = 1.5f;
            if (cell) value = std::strtof(cell->c_str(), nullptr);
            return value > 0 && value <= 10 ? value : 1.5f;
        };
        auto& feedback = o.AddComponent<ItemFountain::ItemFountainFeedback>();
        feedback._controller = &fountain;
        feedback._emitHaptic = [haptics = _haptics] {
            if (haptics) haptics->Light();
        };
        feedback._collectHaptic = feedback._emitHaptic;
        Currency* c = &currency;
        Engine::UiSystem* ui = GetRuntime().GetSystem<Engine::UiSystem>();
        // Finds the currency's icon anew on each call, since the counters may not exist yet when
        // the fountain is built and can be hidden later. The result is a fraction of the screen,
        // not a pixel position.
        fountain._iconPoint = [c, ui]() -> std::optional<Engine::Vector2> {
            auto* icon = c->IconRectTransform();
            auto* label = icon ? &icon->LabelObject() : nullptr;
            auto* rect = label ? label->GetComponent<Engine::RectTransform>() : nullptr;
            // Without a visible icon there is no target to give, and the caller gets an empty
            // result. The width test also keeps the division below from running before the screen
            // has a size.
            if (!rect || !ui || ui->ScreenSize().x <= 0 || !label->ActiveInHierarchy()) return std::nullopt;
            // Canvas units to pixels, pixels to the viewport.
            auto* canvas = label->GetComponentInParent<Engine::Canvas>();
            // With a scale factor of 1.5 on a 1920 by 1080 screen, a centre at (640, 360) in
            // canvas units becomes (960, 540) in pixels and (0.5, 0.5) in the result.
            const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
            return rect->WorldRect().Center() * scale / ui->ScreenSize();
        };
    }
};

// Builds the chest screens over the game's screens once they exist, the menu's chest button and
// the free chest's card, then shows a chest that was on the stage when the game stopped.
class ChestScreensBuilder final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "ChestScreensBuilder"; }
    std::filesystem::path content;
    ChestsContent* chests = nullptr;

    // Only collects what the builder needs. Nothing is built here; that waits for Start, where the
    // menu and its parent are looked up.
    void Inject(Engine::Container& container) override {
        _container = &container;
        _service = &container.Resolve<ChestOpeningService>();
        _freeChest = &container.Resolve<FreeChests::FreeChestService>();
        _windows = &container.Resolve<Frostmere::UI::WindowManager>();
        _ui = &container.Resolve<Frostmere::UI::UIManager>();
        _currencies = &container.Resolve<Currencies>();
        _haptics = &container.Resolve<IHaptics>(); // the shell's; it does nothing without a device
        _popups = &container.Resolve<Frostmere::UI::PopupManager>();
        _adverts = &container.Resolve<IChestAdverts>();
        _eventLevels = &container.Resolve<Levels::ITimeLimitedEventLevelsManager>();
    }

    void Start() override {
        auto* menu = _windows ? _windows->Get<Frostmere::UI::MenuMainUI>() : nullptr;
        // The chest screen is added beside the menu, under the same parent, so that parent must
        // exist. If anything is missing, all the screens are skipped and Start goes straight to
        // the pending chest.
        if (menu && _ui && menu->GetGameObject().Parent()) {
            // The font and the sprites are kept in members because the kit is only a local helper
            // that borrows the atlas. BuildMenuButton makes a second kit from the same two, so
            // they must be set before it is called.
            _font = Engine::SharedDefaultFont(GetRuntime(), content);
            _sprites = Engine::ProceduralSprites::Build();
            ScreenKit kit(_font, _sprites.get());
            BuildChestScreen(kit, *menu->GetGameObject().Parent());
            BuildMenuButton(*menu);
            BuildFreeChestCard(kit, *menu);
        }
        // Comes last so that the windows controller is already connected to the service when a
        // chest left over from an earlier session is brought up.
        _service->ShowPending();
    }

    // The chest screen, once built (not in builds without the screens).
    RegularRewardUI* Screen() const { return _screen.Get(); }

private:
    void BuildChestScreen(ScreenKit& kit, Engine::GameObject& layer) {
        Engine::GameObject& o = kit.Stretch(layer, "RegularChestScreen");
        // The screen starts switched off and nothing in this method turns it on.
        o.SetActive(false);
        auto& screen = o.AddComponent<RegularRewardUI>();
        _screen = Engine::Ref<RegularRewardUI>(&screen);
        screen.SetState(GameState::ChestOpening);
        screen.SetHiddenScale({1, 1});
        screen.SetDuration(0.2f);

        // Tap to open.
        Engine::GameObject& tap = kit.Stretch(o, "TapToOpen");
        auto& tapWindow = tap.AddComponent<TweenWindow>();
        auto& hint = kit.Label(tap, "Hint", "TAP TO OPEN!", 72, Palette::Gold);
        ScreenKit::Place(hint.GetGameObject(), {0.5f, 0}, {0, 150}, {900, 110}, {0.5f, 0});
        // An invisible button: both of its colours have zero alpha, yet it takes taps over a 1280
        // by 520 area in the middle, so the player does not have to hit the chest exactly.
        auto& area = kit.Button(tap, "OpenArea", "", {1, 1, 1, 0}, {1, 1, 1, 0}, {1280, 520}, 10);
        ScreenKit::Place(area.GetGameObject(), {0.5f, 0.5f}, {0, 40}, {1280, 520});
        area._onClick.AddPersistentListener([&screen] { screen.GetReward(); });

        // The result.
        Engine::GameObject& result = kit.Stretch(o, "Result");
        result.SetActive(false);
        auto& resultWindow = result.AddComponent<RegularRewardResultWindow>();
        auto& panel = kit.Panel(result, "Panel", {620, 360}, "REWARD", Palette::Orange);
        ScreenKit::Place(panel, {0.5f, 0}, {0, 40}, {620, 360}, {0.5f, 0});
        kit.Icon(panel, "Coin", "coin", {90, 90});
        ScreenKit::Place(*panel.FindChild("Coin"), {0.5f, 0.5f}, {-150, 10}, {90, 90});
        auto& count = kit.Label(panel, "Count", "+{0}", 76, Palette::Ink, true, false);
        ScreenKit::Place(count.GetGameObject(), {0.5f, 0.5f}, {50, 10}, {360, 100});
        resultWindow._countText = &count;
        auto& fx = kit.Pill(panel, "Multiplier", {130, 70});
        ScreenKit::Place(fx, {1, 1}, {-20, -70}, {130, 70}, {1, 1});
        auto& fxText = kit.Label(fx, "Text", "x3", 44, Palette::Gold);
        fxText.GetRectTransform()->Stretch();
        resultWindow._rvFx = &fx;
        resultWindow._rvFxText = &fxText;
        auto& timer = kit.Pill(panel, "AutoTriple", {300, 56});
        ScreenKit::Place(timer, {0.5f, 0}, {0, 100}, {300, 56}, {0.5f, 0});
        auto& timerText = kit.Label(timer, "Text", "00:00:00", 32, Palette::Gold);
        timerText.GetRectTransform()->Stretch();
        resultWindow._autoTripleCoinsTimer = &timer;
        resultWindow._autoTripleCoinsCountdown = &timerText;
        // The single collect button spans -150 to 150 around the middle. The pair built after it
        // spans -270 to -10 and 10 to 270 at the same height, so the single one overlaps both. The
        // result window gets all three objects and must show either the one or the pair.
        auto& cont = kit.Button(panel, "Continue", "COLLECT", Palette::Green, Palette::GreenShade, {300, 96}, 44);
        ScreenKit::Place(cont.GetGameObject(), {0.5f, 0}, {0, 24}, {300, 96}, {0.5f, 0});
        cont._onClick.AddPersistentListener([&resultWindow] { resultWindow.onClickContinue(); });
        resultWindow._continueButton = &cont.GetGameObject();
        auto& rv = kit.Button(panel, "Rewarded", "x3 VIDEO", Palette::Blue, Palette::BlueShade, {260, 96}, 40);
        ScreenKit::Place(rv.GetGameObject(), {0.5f, 0}, {140, 24}, {260, 96}, {0.5f, 0});
        rv._onClick.AddPersistentListener([&resultWindow] { resultWindow.onClickRewarded(); });
        resultWindow._rvButton = &rv.GetGameObject();
        auto& rvCont = kit.Button(panel, "NoThanks", "NO, THANKS", Palette::Green, Palette::GreenShade, {260, 96}, 34);
        ScreenKit::Place(rvCont.GetGameObject(), {0.5f, 0}, {-140, 24}, {260, 96}, {0.5f, 0});
        // Declining the video takes the same path as the plain collect button, so both ways of
        // leaving the result behave alike.
        rvCont._onClick.AddPersistentListener([&resultWindow] { resultWindow.onClickContinue(); });
        resultWindow._rvContinueButton = &rvCont.GetGameObject();

        // The notification prompt: a popup over the stage, the popup manager's like every other.
        RegularRewardNotificationsWindow& promptWindow = BuildNotificationsPopup(kit);

        // Escape does what the stage shows: opens the chest or collects it (the popup manager
        // takes it first while the prompt shows).
        screen.SetBackAction([&screen, &resultWindow, &promptWindow] {
            if (promptWindow.IsAsking()) promptWindow.onClickContinue();
            else if (resultWindow.GetGameObject().ActiveInHierarchy()) resultWindow.onClickContinue();
            else screen.GetReward();
        });
        screen._tapToOpenWindow = &tapWindow;
        screen._resultWindow = &resultWindow;
        screen._notificationsWindow = &promptWindow;
        // The stage opens clear of the bar; from the result on the bar shows what the chest pays,
        // so its coins fly into their counter, and the next stage opens clear again.
        auto& bar = o.AddComponent<Frostmere::UI::WindowBaseCurrencyOverride>();
        bar._target = Engine::Ref<Frostmere::UI::WindowBase>(&screen);
        bar._overrideCurrencies = {&_currencies->Coins(), &_currencies->Gems()};
        Frostmere::UI::UIManager* ui = _ui;
        // The override is applied first and the manager then refreshes the bar, so the refresh
        // already sees the chest's currencies. The connections are kept in the member list because
        // dropping them would end the subscriptions.
        _wiring.push_back(resultWindow.OnBeginShow.Add([&bar, ui] {
            bar.Apply();
            ui->RestoreWindowCurrencies();
        }));
        _wiring.push_back(screen.OnBeginHide.Add([&bar] { bar.Revert(); }));
        // Runs after every component of the screen has been added, so one pass serves them all. A
        // component added below this line would go without its dependencies.
        _container->Inject(o);
        _ui->AddWindow(screen);

        auto& windows = GetGameObject().AddComponent<ChestOpeningWindowsController>();
        // All the chests lead to the same screen, matched by config address. The map is filled
        // before Construct ties the controller to the service.
        for (const ChestConfig* chest : chests->All()) windows._chestsToWindowsMap.push_back({chest, &screen});
        windows.Construct(*_service);
    }

    // Builds the prompt as a popup and returns the window inside it, which the chest screen then
    // refers to. The popup is injected and registered first, and the window learns its popup only
    // after that.
    RegularRewardNotificationsWindow& BuildNotificationsPopup(ScreenKit& kit) {
        Engine::GameObject& box = kit.Panel(_popups->GetGameObject(), "EnableNotifications", {700, 380}, "DON'T MISS A CHEST",
                                            Palette::Blue);
        auto& popup = box.AddComponent<Frostmere::UI::EnableNotificationsPopup>();
        popup.SetPopupId(Frostmere::UI::PopupId(Frostmere::UI::EnableNotificationsPopup::Id));
        popup.SetHiddenScale({0.7f, 0.7f});
        Engine::GameObject& prompt = kit.Stretch(box, "Prompt");
        auto& promptWindow = prompt.AddComponent<RegularRewardNotificationsWindow>();
        auto& text = kit.Label(prompt, "Text", "We can tell you when\nyour next chest is ready.", 36, Palette::Ink, false, false);
        ScreenKit::Place(text.GetGameObject(), {0.5f, 0.5f}, {0, 20}, {620, 140});
        auto& allow = kit.Button(prompt, "Allow", "ALLOW", Palette::Green, Palette::GreenShade, {260, 90}, 40);
        ScreenKit::Place(allow.GetGameObject(), {0.5f, 0}, {140, 24}, {260, 90}, {0.5f, 0});
        allow._onClick.AddPersistentListener([&promptWindow] { promptWindow.RequestNotifications(); });
        auto& later = kit.Button(prompt, "Later", "LATER", Palette::Red, Palette::RedShade, {260, 90}, 40);
        ScreenKit::Place(later.GetGameObject(), {0.5f, 0}, {-140, 24}, {260, 90}, {0.5f, 0});
        later._onClick.AddPersistentListener([&promptWindow] { promptWindow.onClickContinue(); });
        _container->Inject(box);
        _popups->Register(popup);
        promptWindow.SetPopup(popup);
        return promptWindow;
    }

    void BuildMenuButton(Frostmere::UI::MenuMainUI& menu) {
        Engine::GameObject* button = menu.ChestButton();
        // A menu without a chest button simply gets no timed chest; the rest of the setup goes on.
        if (!button) return;
        auto& font = _font;
        ScreenKit kit(font, _sprites.get());
        auto& timer = kit.Pill(*button, "Timer", {150, 48});
        ScreenKit::Place(timer, {0.5f, 0}, {0, -36}, {150, 48}, {0.5f, 0});
        auto& text = kit.Label(timer, "Text", "14:00", 30, Palette::Paper);
        text.GetRectTransform()->Stretch();
        // The ready label takes exactly the same place and size as the timer, as the two are the
        // alternative views handed to RegularReward below.
        auto& ready = kit.Label(*button, "Ready", "OPEN!", 30, Palette::Gold);
        ScreenKit::Place(ready.GetGameObject(), {0.5f, 0}, {0, -36}, {150, 48}, {0.5f, 0});
        auto& reward = button->AddComponent<RegularReward>();
        reward._timerText = &text;
        reward._timerView = &timer;
        reward._rewardView = &ready.GetGameObject();
        // The callbacks copy the pointers they need into locals instead of capturing the builder,
        // so they do not depend on this component staying alive, only on the services and the
        // config.
        IHaptics* haptics = _haptics;
        reward._haptic = [haptics] {
            if (haptics) haptics->Light();
        };
        ChestOpeningService* service = _service;
        const ChestConfig* chest = &chests->regularChest;
        // The commit step is not run here but passed on to the service together with the chest,
        // and the caller gets the service's answer back.
        reward._onReward = [service, chest](std::function<void()> commit) {
            return service->Show(*chest, "menu_chest", std::move(commit), {});
        };
        // The menu's click is connected before the button is switched on, so it cannot be pressed
        // while it has nothing to do.
        menu.SetChestOpening([&reward] { reward.OnClick(); });
        button->SetActive(true);
    }

    void BuildFreeChestCard(ScreenKit& kit, Frostmere::UI::MenuMainUI& menu) {
        Engine::GameObject& card = kit.Pill(menu.GetGameObject(), "FreeChest", {200, 150});
        ScreenKit::Place(card, {1, 1}, {-40, -40}, {200, 150}, {1, 1});
        kit.Icon(card, "Icon", "chest", {80, 80});
        ScreenKit::Place(*card.FindChild("Icon"), {0.5f, 1}, {0, -8}, {80, 80}, {0.5f, 1});
        auto& counting = kit.Rect(card, "Counting");
        counting.GetComponent<Engine::RectTransform>()->Stretch();
        auto& time = kit.Label(counting, "Time", "15:00", 34, Palette::Paper);
        ScreenKit::Place(time.GetGameObject(), {0.5f, 0}, {0, 12}, {190, 46}, {0.5f, 0});
        auto& readyView = kit.Button(card, "Open", "FREE!", Palette::Green, Palette::GreenShade, {170, 56}, 32);
        ScreenKit::Place(readyView.GetGameObject(), {0.5f, 0}, {0, 8}, {170, 56}, {0.5f, 0});
        auto& view = card.AddComponent<FreeChestView>();
        view._timerView = &counting;
        view._rewardView = &readyView.GetGameObject();
        view._timerText = &time;
        // Asks the event manager each time it is called, so an event that starts or ends later is
        // noticed without rebuilding the card.
        view._eventLevelActive = [events = _eventLevels] { return events->IsEventActive(); };
        readyView._onClick.AddPersistentListener([&view] { view.onClickOpen(); });
        view.Construct(_freeChest);
        if (view.IsActiveAndEnabled()) view.OnEnable(); // it follows the timer from the moment it is given one
        // The offer's button is a child of the countdown view, so it is visible only while that
        // view is, and disappears once the free chest itself can be opened.
        if (_popups) BuildRefreshOffer(kit, counting);
    }

    // The refresh offer: a "+" on the counting card opens the popup that trades a video for a chest.
    void BuildRefreshOffer(ScreenKit& kit, Engine::GameObject& counting) {
        Engine::GameObject& o = kit.Stretch(_popups->GetGameObject(), "ChestRefreshOffer");
        o.SetActive(false);
        auto& popup = o.AddComponent<FreeChests::UI::FreeChestOfferView>();
        // The popup takes its id from the controller's own constant, which keeps the name in one
        // place for both sides.
        popup.SetPopupId(Frostmere::UI::PopupId(FreeChests::UI::FreeChestOfferController::PopupName));
        popup.AttachManager(*_popups);
        popup._currency = chests->refreshAllowance.get();
        popup._adverts = _adverts;
        auto& panel = kit.Panel(o, "Panel", {640, 380}, "ANOTHER CHEST?", Palette::Orange);
        ScreenKit::Place(panel, {0.5f, 0.5f}, {0, 0}, {640, 380});
        auto& text = kit.Label(panel, "Text", "Watch a video to open a chest now.", 34, Palette::Ink, false, false);
        ScreenKit::Place(text.GetGameObject(), {0.5f, 0.5f}, {0, 40}, {600, 80});
        auto& watch = kit.Button(panel, "Watch", "WATCH {0}/{1}", Palette::Blue, Palette::BlueShade, {340, 96}, 40);
        ScreenKit::Place(watch.GetGameObject(), {0.5f, 0}, {0, 30}, {340, 96}, {0.5f, 0});
        // The caption of the watch button doubles as the popup's limit label, so changing that
        // caption or its two slots changes the label as well.
        popup._limitLabel = watch.GetGameObject().GetComponentInChildren<Engine::Text>(true);
        watch._onClick.AddPersistentListener([&popup] { popup.onClickWatchVideo(); });
        _container->Inject(o);

        // The controller sits on the builder's object and not on the popup, which starts switched
        // off. It is constructed after its currency and chest have been set.
        auto& controller = GetGameObject().AddComponent<FreeChests::UI::FreeChestOfferController>();
        controller._currency = chests->refreshAllowance.get();
        controller._chestConfig = &chests->regularChest;
        controller.Construct(_service, _popups, &popup, _adverts);
        auto& more = kit.RoundButton(counting, "More", "", Palette::Blue, Palette::BlueShade, 48, "+");
        ScreenKit::Place(more.GetGameObject(), {1, 1}, {6, 6}, {48, 48}, {1, 1});
        // The card, not the countdown view, is what the controller receives when the player asks
        // for the offer.
        Engine::GameObject* card = counting.Parent();
        more._onClick.AddPersistentListener([&controller, card] { controller.TryShow(card); });
    }

    Engine::Container* _container = nullptr;
    ChestOpeningService* _service = nullptr;
    FreeChests::FreeChestService* _freeChest = nullptr;
    const Levels::ITimeLimitedEventLevelsManager* _eventLevels = nullptr;
    Frostmere::UI::WindowManager* _windows = nullptr;
    Frostmere::UI::UIManager* _ui = nullptr;
    IHaptics* _haptics = nullptr;
    Frostmere::UI::PopupManager* _popups = nullptr;
    IChestAdverts* _adverts = nullptr;
    const Currencies* _currencies = nullptr;
    std::shared_ptr<Engine::Font> _font;
    std::unique_ptr<Engine::SpriteAtlas> _sprites;
    Engine::Ref<RegularRewardUI> _screen;
    std::vector<Engine::Connection> _wiring; // last: released first
};

// The bot's hand on a chest that came on the stage (a task's chest): it taps to open, then
// collects, a second apart, as a player would, and says what the chest paid.
class ChestAutoplay final : public IAutoplayMenuStep {
public:
    ChestAutoplay(ChestOpeningService& service, ChestScreensBuilder& screens, const Engine::Time& time)
        : _service(service), _screens(screens), _time(time) {}
    std::string Name() const override { return "the chest stage"; }
    std::vector<std::string> BetweenRuns(int) override { return {}; }
    // Takes at most one step per call and returns a line to report, or nothing. It acts only while
    // the game is in the chest state, the screen exists and the service has a chest open, so other
    // states are left to other steps.
    std::vector<std::string> AwayFromMenu(GameState state) override {
        RegularRewardUI* screen = _screens.Screen();
        if (state != GameState::ChestOpening || !screen || !_service.IsOpen()) return {};
        const double now = _time.GameSeconds();
        // Keeps the steps at least a second apart: after a tap at 12.0 a call at 12.6 does nothing
        // and one at 13.0 may act. The start value lies far in the past, so the first step never
        // waits.
        if (now - _lastAction < 1.0) return {};
        auto shown = [](TweenWindow* w) { return w && w->GetGameObject().ActiveInHierarchy(); };
        if (!screen->IsOpening()) {
            _lastAction = now;
            // The ID is read before the tap, so the report does not depend on what opening does to
            // the current chest.
            const std::string id = _service.CurrentChest()->ID;
            screen->GetReward();
            return {"chest: opens " + id};
        }
        // The prompt is dealt with before the result, because it can lie over it. Closing it uses
        // up this second but reports nothing.
        if (shown(screen->_notificationsWindow)) {
            _lastAction = now;
            screen->_notificationsWindow->onClickContinue();
        } else if (shown(screen->_resultWindow)) {
            _lastAction = now;
            // The amount is read before the window is told to continue, so the report gives what
            // was on show and not what is left after collecting.
            const std::int32_t coins = screen->_resultWindow->CoinsCount();
            screen->_resultWindow->onClickContinue();
            return {fmt::format("chest: collects {} coins", coins)};
        }
        // Reached while the chest is opening and neither window is up yet. The time of the last
        // step stays as it was, so the wait does not begin again when a window appears.
        return {};
    }

private:
    ChestOpeningService& _service;
    ChestScreensBuilder& _screens;
    const Engine::Time& _time;
    double _lastAction = -1e9;
};

// The links between the components are set right here, before injection and Start, which use them
// without checks. The result refers to components owned by the root and must not be used after the
// root is gone.
ChestsScene AddChestsScene(Engine::GameObject& root, std::filesystem::path content) {
    auto& service = root.AddComponent<ChestOpeningService>();
    auto& chests = root.AddComponent<ChestsContent>();
    chests.service = &service;
    auto& screens = root.AddComponent<ChestScreensBuilder>();
    screens.content = std::move(content);
    screens.chests = &chests;
    return {service, chests, screens};
}

// Returns null if the root has no chest content. Otherwise the pointer leads into that component;
// the address is fixed from the start, but the config behind it is filled only once injection has
// run.
const ChestConfig* FreeChestOf(Engine::GameObject& root, bool noVideo) {
    auto* content = root.GetComponent<ChestsContent>();
    return content ? (noVideo ? &content->regularChestNoVideo : &content->regularChest) : nullptr;
}

// The step keeps references to all three arguments, so they have to outlive it.
std::unique_ptr<IAutoplayMenuStep> MakeChestAutoplay(ChestOpeningService& service, ChestScreensBuilder& screens,
                                                     const Engine::Time& time) {
    return std::make_unique<ChestAutoplay>(service, screens, time);
}

} // namespace Frostmere::Runtime::Features::Chests
