/*
 * Builds the reward interface as one tree of scene objects and registers the services that grant
 * rewards. AddToGameScene runs in three steps: it creates the font, atlas and kit, draws the
 * screens and layers with them, then hands the finished pieces to the container under the
 * interfaces the services resolve. RewardsInstaller registers the granting side, where the
 * controller receives the granting service together with the screen and the fly-up. The atlas
 * chosen at the start is shared by the kit, the notices and the sprite library. Small adapters
 * fill in where a screen or a flight is only needed as an interface.
 */
#include "game/economy/RewardsFeature.h"

#include "engine/async/WhenAll.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/EntryPoints.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiInstall.h"
#include "engine/ui/UiSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/economy/rewards/ui/SkinRewardReveal.h"
#include "game/economy/shop/SkinsShopUI.h"
#include "game/run/rider/RiderModels.h"
#include "game/run/rider/Skin.h"
#include "game/economy/rewards/ui/PickUpNotices.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/economy/rewards/ui/RewardFlyUpFade.h"
#include "game/run/collectables/CollectableSounds.h"
#include "game/ui/tally/VictoryTallyPresenter.h"
#include "engine/ui/Image.h"
#include "game/economy/rewards/ui/RewardProcessingScreen.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/economy/rewards/ui/RewardPreviewTooltip.h"
#include "game/economy/rewards/ui/RewardScreenPopup.h"
#include "game/ui/GameScreens.h"
#include "game/ui/ScreenKit.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/TicketFallbackConfig.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"

namespace Frostmere::Runtime::Features::Rewards {

using Engine::Lifetime;
using namespace Applicators;

namespace {

// Until the reward screen lands, a group is granted and closed the moment it is shown, so no
// reward waits for a screen that is not there.
class InstantRewardScreen final : public IRewardScreen {
public:
    void Show(RewardScreenRequest request) override {
        // Both callbacks run inside Show, granted before closed, so the caller must be ready for
        // the group to be over before Show returns. Either one may be empty.
        if (request.onGrantedAnimationFinished) request.onGrantedAnimationFinished();
        if (request.onClosed) request.onClosed();
    }
};

// Plays nothing and reports the end with true from within Play, so a caller waiting for the icons
// goes on in the same call.
class NoFlights final : public IRewardFlyUpFade {
public:
    void Play(const std::vector<RewardEntry>&, const FlyUpRequest&, std::function<void(bool)> onFinished) override {
        // The callback is not tested first: callers must pass a real one, as calling an empty
        // std::function throws.
        onFinished(true);
    }
};

// The font, the icon atlas and the kit the reward pieces are drawn with, for the scene's life.
class RewardsAssets final : public Engine::Component {
public:
    const char* TypeName() const override { return "RewardsAssets"; }
    // Members are destroyed in reverse order, so the kit goes before the atlas and the font it was
    // built from. Keep it declared last.
    std::shared_ptr<Engine::Font> font;
    // Stays null when the interface system already supplies an atlas; the kit then draws from that
    // one.
    std::unique_ptr<Engine::SpriteAtlas> sprites;
    std::unique_ptr<Frostmere::UI::ScreenKit> kit;
};

// Gems for a locked ticket reward: two a ticket, capped for larger rewards.
std::vector<TicketFallbackConfig::Entry> ShippedTicketFallback() { return {{1, 2}, {2, 4}, {3, 6}, {5, 10}, {10, 20}}; }

} // namespace

// Registers the configs and the stored queue, then the applicators, then the service that collects
// them and the controller on top. Factories take what they need from the container, so types such
// as Currencies, UpgradesManager and SkinsDatabase must be registered elsewhere in the same scope
// or above it.
void RewardsInstaller::Install(Engine::ContainerBuilder& builder) {
    Game::Scripts::Runtime::Core::UI::SpritesLibrary::SpriteLibraryInstaller(_sprites).Install(builder);
    // clang-format off
    builder.Register<TicketFallbackConfig>(Lifetime::Single, [](Engine::Container&) {
        return std::make_unique<TicketFallbackConfig>(ShippedTicketFallback(), 20);
    }).AsSelf();
    builder.Register<SkinRewardFallbackConfig>(Lifetime::Single, [](Engine::Container&) {
        return std::make_unique<SkinRewardFallbackConfig>(5);
    }).AsSelf();
    // The config works on a plain list of upgrade pointers, and the same list is passed for both
    // of its arguments. The upgrades stay owned by the manager.
    builder.Register<PercentageOfUpgradesConfig>(Lifetime::Single, [](Engine::Container& c) {
        auto& upgrades = c.Resolve<UpgradesManager>();
        std::vector<UpgradePrefsInt*> main;
        // An upgrade the manager does not have comes back as null and is left out, so the config
        // receives no null entries.
        for (auto* upgrade : {upgrades.Slingshot(), upgrades.Sled(), upgrades.Income(), upgrades.Booster()})
            if (upgrade) main.push_back(upgrade);
        return std::make_unique<PercentageOfUpgradesConfig>(main, main);
    }).AsSelf();
    builder.Register<PendingRewardsStorage>(Lifetime::Single).AsSelf();
    // Registered in dispatch order: the service takes them as one sequence in that order.
    builder.Register<CurrencyRewardApplicator>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<CurrencyRewardApplicator>(c.Resolve<Currencies>(), c.Resolve<PercentageOfUpgradesConfig>());
    }).As<IRewardApplicator>();
    builder.Register<TicketRewardApplicator>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<TicketRewardApplicator>(c.Resolve<Currencies>(), c.Resolve<TicketsFeatureConfig>(),
                                                        c.Resolve<ILevelsProgressionTracker>(),
                                                        c.Resolve<TicketFallbackConfig>());
    }).As<IRewardApplicator>();
    builder.Register<AutoTripleRewardApplicator>(Lifetime::Single).As<IRewardApplicator>();
    builder.Register<SkinRewardApplicator>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<SkinRewardApplicator>(c.Resolve<Currencies>(), c.Resolve<Customization::SkinsDatabase>(),
                                                      c.Resolve<SkinRewardFallbackConfig>());
    }).As<IRewardApplicator>();
    builder.Register<ConsumableBoosterRewardApplicator>(Lifetime::Single).As<IRewardApplicator>();
    // ResolveAll gathers what was registered as IRewardApplicator above. A new reward kind joins
    // by registering its applicator under that interface, at the place in the sequence where it
    // should be asked.
    builder.Register<RewardGranterService>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<RewardGranterService>(c.Resolve<Currencies>(), c.ResolveAll<IRewardApplicator>(),
                                                      c.Resolve<PendingRewardsStorage>());
    }).AsSelf();
    // The screen and the fly-up are asked for by interface, so the controller does not know which
    // implementation the scene supplied. The two extra interfaces expose the same single instance
    // to start-up and to disposal.
    builder.Register<RewardGranterController>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<RewardGranterController>(c.Resolve<RewardGranterService>(), c.Resolve<IRewardScreen>(),
                                                         c.Resolve<IRewardFlyUpFade>(),
                                                         c.Resolve<Customization::SkinsDatabase>());
    }).AsSelf().As<Engine::IStartable>().As<Engine::IDisposable>();
    // clang-format on
}

namespace {

// The tally's totals fly into the currency bar as the reward screens' icons do.
class TallyBarFlights final : public Frostmere::Runtime::UI::GameOver::IVictoryTallyFlights {
public:
    explicit TallyBarFlights(IRewardFlights& flights) : _flights(flights) {}
    // Finds the target by walking from the currency to its label, the label's icon and that icon's
    // rectangle. Any of these may be missing, and each step passes the null on to the single test
    // below.
    Engine::Task<void> LaunchFlight(Currency& currency, const Engine::RectTransform* from, int dots, float stagger, float speed,
                                    std::function<void(int)> landed, Engine::CancellationToken token) override {
        auto* label = currency.IconRectTransform();
        auto* icon = label ? label->Icon() : nullptr;
        auto* to = icon ? icon->GetRectTransform() : nullptr;
        // Without a box or a bar icon nothing flies; the tally then settles the bar on the balance.
        if (!from || !to) co_return;
        // The counter lives on the heap because the callback is moved into the flight's options
        // and may be copied there; copies then still count on one number. Three landings report 1,
        // 2 and 3, a running total and not an index from zero.
        auto count = std::make_shared<int>(0);
        FlightOptions options;
        options.callbackPerObject = [count, landed = std::move(landed)] {
            if (landed) landed(++*count);
        };
        options.staggerOverride = stagger;
        options.speed = speed;
        auto flight = _flights.LaunchFlightAsync(icon->GetSprite(), *from, *to, dots, std::move(options), token);
        co_await flight; // started first: GCC 12 destroys a co_await operand's temporaries twice
    }

private:
    IRewardFlights& _flights;
};

// A won skin stands as the 3D rider on a small stage far below the hill (beside the skins
// shop's), seen by its own camera into the reveal's image.
void AddSkinRevealStage(GameSceneBuilder& builder, RewardScreenPopup& popup, Engine::UiSystem* ui) {
    // A popup without a skin reveal, or a reveal without an image for the model, has nowhere to
    // show the picture, so no camera or texture is created.
    SkinRewardReveal* reveal = popup.SkinReveal();
    if (!reveal || !reveal->ModelImage()) return;
    namespace Shop = Frostmere::UI::Shop;
    auto& stage = builder.CreateRoot("SkinRevealStage");
    stage.GetTransform().SetPosition({100, -400, 0});
    auto target = Engine::Texture::CreateRenderTarget(512, 512);
    auto& cameraObject = stage.CreateChild("Camera");
    cameraObject.GetTransform().SetLocalPosition({0, 0.75f, 2.4f});
    // The camera stands 2.4 units in front of the stage's origin and looks back at it. The
    // direction falls 0.12 for each unit of depth, so over 2.4 units the line of sight drops
    // 0.288, from 0.75 to about 0.46 above the origin.
    cameraObject.GetTransform().SetLocalRotation(Engine::Math::LookRotation({0, -0.12f, -1}));
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    camera.targetTexture = target;
    // The mask holds a single bit, so this camera draws the preview layer and nothing else. A
    // model left on another layer would be missing from the picture.
    camera.cullingMask = 1u << Shop::PreviewLayer;
    // The alpha of 0 clears the texture to transparent, which lets the popup's own background show
    // around the rider.
    camera.backgroundColor = {0.04f, 0.08f, 0.18f, 0};
    camera.depth = -11;
    // Without an interface system the image keeps no texture, but the stage and its callbacks are
    // still handed over.
    if (ui) reveal->ModelImage()->SetTexture(ui->WrapRenderTexture(target));
    SkinRewardReveal::ModelStage s;
    s.holder = &stage.CreateChild("Holder");
    // Builds the rider under the holder and returns its object, or null when the look gives no
    // skin. The lambda captures nothing, so the reveal can keep it long after this function has
    // returned.
    s.build = [](Engine::GameObject& holder, const Customization::SkinLook& look) -> Engine::GameObject* {
        Skin* skin = BuildRider(holder, look, Shop::PreviewLayer).skin;
        if (!skin) return nullptr;
        auto& object = skin->GetGameObject();
        // Moves the whole subtree to the preview layer, since one child on another layer would be
        // cut out by the camera's mask.
        Shop::SetLayerBelow(object, Shop::PreviewLayer);
        auto& t = object.GetTransform();
        // The skin's offset and rotation are added to the pose the model already has, while its
        // scale replaces the old one. Running these lines twice on one object would shift and turn
        // it twice.
        t.SetLocalPosition(t.LocalPosition() + skin->Offset());
        t.SetLocalRotation(t.LocalRotation() * skin->Rotation());
        t.SetLocalScale(skin->Scale());
        skin->Pick();
        return &object;
    };
    s.select = [](Engine::GameObject& model) {
        if (auto* skin = model.GetComponent<Skin>()) skin->Select();
    };
    reveal->SetModelStage(std::move(s));
}

} // namespace

// Order matters here: the atlas must be settled before the kit, the kit before anything drawn with
// it, and all the pieces must exist before the registration at the end takes references to them.
void RewardsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    builder.Scope().AddDefault([](Engine::ContainerBuilder& c) {
        c.Register<InstantRewardScreen>(Lifetime::Single).As<IRewardScreen>();
        c.Register<NoFlights>(Lifetime::Single).As<IRewardFlyUpFade>();
    });

    auto& root = builder.CreateRoot("Rewards");
    auto& assets = root.AddComponent<RewardsAssets>();
    // The engine's interface already holds the font and the icons; drawing them again would
    // lengthen the start-up.
    const auto* ui = builder.Scene().GetRuntime().GetSystem<Engine::UiSystem>();
    // Null when there is no interface system or it has no icons yet; in both cases the scene draws
    // an atlas of its own below.
    const Engine::SpriteAtlas* atlas = ui ? ui->Icons() : nullptr;
    assets.font = Engine::SharedDefaultFont(builder.Scene().GetRuntime(), context.paths.content);
    if (!atlas) {
        // The component owns the new atlas, and the local pointer only borrows it. From here on
        // the code need not know which of the two atlases it holds.
        assets.sprites = Engine::ProceduralSprites::Build();
        atlas = assets.sprites.get();
    }
    assets.kit = std::make_unique<Frostmere::UI::ScreenKit>(assets.font, atlas);
    Frostmere::UI::ScreenKit& kit = *assets.kit;
    root.AddComponent<Engine::RectTransform>();
    // The base of the sorting order. Layers with a canvas of their own stand above it: the item
    // reveal at 700, the tooltip at 800 and the flights at 900.
    root.AddComponent<Engine::Canvas>().SetSortOrder(10);
    auto& scaler = root.AddComponent<Engine::CanvasScaler>();
    scaler.SetReferenceResolution(Frostmere::UI::DesignResolution);
    scaler.SetScreenMatchMode(Engine::CanvasScaler::ScreenMatchMode::Expand);
    // All the pieces below hang under this stretched rectangle, so they share one safe area and
    // keep clear of the screen's cut-outs together.
    auto& safe = kit.Stretch(root, "Safe");
    safe.AddComponent<Engine::SafeArea>();
    auto& shadow = ShadowScreen::Build(kit, safe);
    auto& popup = RewardScreenPopup::Build(kit, safe);
    auto& pickups = kit.Rect(safe, "PickUps");
    // Hung from the top centre: with an offset of -110 and a height of 240, the box covers 110 to
    // 350 units below the top edge.
    Frostmere::UI::ScreenKit::Place(pickups, {0.5f, 1}, {0, -110}, {400, 240}, {0.5f, 1});
    auto& notices = pickups.AddComponent<Frostmere::UI::PickUpNotifierManager>();
    // Without currencies the notices object still exists and is registered later, but it is never
    // set up and the ticket notice is not created.
    if (context.currencies) {
        Currencies& lookup = context.currencies->Lookup();
        notices.Setup(kit, {&lookup.Coins(), &lookup.Gems()}, atlas);
        // Tickets come back one by one as they refill: a light rising "+1" beside the bar.
        auto& ticketNotices = kit.Rect(safe, "TicketPickUps");
        // 260 units to the right of the centre, and from 150 to 350 below the top, so it ends
        // level with the other notices.
        Frostmere::UI::ScreenKit::Place(ticketNotices, {0.5f, 1}, {260, -150}, {240, 200}, {0.5f, 1});
        ticketNotices.AddComponent<Frostmere::UI::PickUpNotifier_B>().Setup(kit, lookup.Tickets(), atlas);
    }
    auto& tooltipLayer = kit.Stretch(safe, "Tooltip");
    auto& tooltipCanvas = tooltipLayer.AddComponent<Engine::Canvas>();
    // Without the override a nested canvas would sort with its parent, and the number on the next
    // line would have no effect.
    tooltipCanvas.SetOverrideSorting(true);
    tooltipCanvas.SetSortOrder(800);
    auto& tooltip = RewardPreviewTooltipWidget::Build(kit, tooltipLayer);
    // The flying icons pass over every screen and popup.
    auto& flightsLayer = kit.Stretch(safe, "Flights");
    auto& flightsCanvas = flightsLayer.AddComponent<Engine::Canvas>();
    flightsCanvas.SetOverrideSorting(true);
    flightsCanvas.SetSortOrder(900);
    auto& flights = flightsLayer.AddComponent<RewardFeedbackManager>();
    flights._landingSound = Collectables::CollectableSounds::Get("coin");
    auto& flyUp = flightsLayer.AddComponent<RewardFlyUpFade>();
    auto& flyTo = flightsLayer.AddComponent<RewardProcessingScreen>();
    // The window has a layer apart from the component that runs it: the component sits with the
    // flights at 900, its window at 700, so icons leaving the window are drawn over it.
    auto& revealLayer = kit.Stretch(safe, "ItemReveal");
    auto& revealCanvas = revealLayer.AddComponent<Engine::Canvas>();
    revealCanvas.SetOverrideSorting(true);
    revealCanvas.SetSortOrder(700);
    flyTo.BuildItemWindow(kit, revealLayer);
    // A small box at the centre of the flights layer, which gives the fly-up a fixed point to
    // start from.
    auto& flyUpSource = kit.Rect(flightsLayer, "FlyUpSource");
    Frostmere::UI::ScreenKit::Place(flyUpSource, {0.5f, 0.5f}, {0, 0}, {10, 10});
    flyUp.source = flyUpSource.GetComponent<Engine::RectTransform>();
    // Switched off only once the tree is complete. The skin stage added next is a root of its own
    // and is not switched off with it.
    root.SetActive(false);
    // A run without a renderer has nothing to draw the stage with, so it is left out and the popup
    // works without a model.
    if (builder.Scene().GetRuntime().GetSystem<Engine::Renderer>())
        AddSkinRevealStage(builder, popup, builder.Scene().GetRuntime().GetSystem<Engine::UiSystem>());

    // The lambda keeps references to components owned by the scene, so the registrations must not
    // be used after the scene's objects are gone.
    builder.Scope().AddSceneComponent(
        [&popup, &flights, &flyUp, &flyTo, &tooltip, &shadow, &notices](Engine::ContainerBuilder& b) {
            b.RegisterInstance(flyTo).AsSelf();
            b.RegisterInstance(tooltip).AsSelf();
            b.RegisterInstance(shadow).AsSelf();
            b.RegisterInstance(notices).AsSelf();
            // One popup answers to three types, so a chest preview and a reward request reach the
            // same object and share its state.
            b.RegisterInstance(popup).AsSelf().As<IRewardScreen, IRewardChestPreview>();
            b.RegisterInstance(flights).AsSelf().As<IRewardFlights>();
        // clang-format off
        b.Register<TallyBarFlights>(Lifetime::Single, [&flights](Engine::Container&) { return std::make_unique<TallyBarFlights>(flights); })
            .As<Frostmere::Runtime::UI::GameOver::IVictoryTallyFlights>();
        // clang-format on
            b.RegisterInstance(flyUp).As<IRewardFlyUpFade>();
        });
    // The installer carries its own sprite library, made from the atlas while it is at hand. The
    // pointer is set by now, either from the interface system or from the fallback.
    builder.SetInstaller(
        std::make_unique<RewardsInstaller>(Game::Scripts::Runtime::Core::UI::SpritesLibrary::ShippedSpriteLibrary(*atlas)));
}

} // namespace Frostmere::Runtime::Features::Rewards
