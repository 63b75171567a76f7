// The store as a player meets it, in the whole game composed as the executable composes it:
// the menu's STORE button opens it, a gems row is bought through the test store's confirmation,
// a video tile plays the advert card to its end, and each balance rises exactly once.
#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSoftwareRasterizer.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTestDriver.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/store/StoreService.h"
#include "engine/services/LocalTestStore.h"
#include "engine/services/OverlayAdvertService.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/liveops/blackfriday/BlackFridayController.h"
#include "game/liveops/blackfriday/ui/BlackFridayViews.h"
#include "game/liveops/festival/EventPassController.h"
#include "game/liveops/festival/FestivalBundleBlock.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/store/ShippedCatalog.h"
#include "game/shell/clocks/GameTime.h"
#include "game/store/HillHelper.h"
#include "game/store/LeacherOffer.h"
#include "game/store/ReviewShop.h"
#include "game/store/ShopBlocks.h"
#include "game/store/StoreScreen.h"
#include "engine/di/ContainerBuilder.h"
#include "game/shell/composition/GameFeature.h"
#include "game/store/offers/ConsumableBooster.h"
#include "game/store/offers/LimitedOfferPopUp.h"
#include "game/store/offers/OfferViews.h"
#include "game/store/offers/RepurchaseOffer.h"
#include "game/store/Products.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/TweenButton.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/WindowManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "StoreTestSupport.h"
#include <nlohmann/json.hpp>
#include "game/run/RunInterfaces.h"
#include "game/shell/events/MetaEvents.h"
#include "game/ui/UIManager.h"
#include "game/ui/WidgetAnimations.h"
#include "engine/ui/RectTransform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;

namespace {

// Boots the complete game without a window or sound and gives the tests a player's view of it:
// object paths, clicks and frames. Building a second Game on the same folder stands for a
// relaunch, and the first must be destroyed before that, because LocalStorage's store is shared by
// the whole process.
struct Game {
    // `more` adds features after the game's own.
    explicit Game(const std::filesystem::path& dir, const std::function<void(LaunchContext&)>& more = {}) {
        // The engine's systems are installed before GameLauncher::Start, since the game's features
        // are composed on top of this runtime.
        Engine::InstallPhysics(runtime);
        Engine::AudioSettings audio;
        audio.output = Engine::AudioOutput::Null;
        Engine::InstallAudio(runtime, audio);
        Engine::InputSettings input;
        input.headless = true;
        Engine::InstallInput(runtime, input);
        Engine::RegisterTerrainComponents(runtime.Components());
        runtime.AddSystem<Engine::TaskScheduler>(runtime);
        runtime.AddSystem<Engine::TweenManager>(runtime);
        runtime.AddSystem<Engine::HttpClient>();
        ui = &runtime.AddSystem<Engine::UiSystem>(runtime);
        // A fixed screen size keeps the layout the same in each run. The scroll further down aims
        // at the point 640, 400 of this 1280 by 720 screen.
        ui->SetScreen({1280, 720});
        context.paths = Engine::ApplicationPaths::Resolve(dir, std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        context.paths.CreateFolders();
        context.headless = true;
        App::AddGameFeatures(context, {});
        // Extra features join after the game's own but before the launch, so they take part in
        // building the game scene like the others.
        if (more) more(context);
        bool complete = false;
        // Registered before Start, so the event is heard even if loading finishes during that
        // call. The address of the local serves as the listener's owner.
        auto done = EventBus<PreloadingCompleteEvent>::Register(&complete, [&complete] { complete = true; });
        GameLauncher::Start(runtime, context);
        // Waits for the end of preloading for at most 900 frames, which is 15 simulated seconds,
        // so a launch that hangs ends as a failed expectation rather than an endless loop.
        for (int i = 0; i < 900 && !complete; ++i) Frames(1);
        EXPECT_TRUE(complete);
        scene = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
        currencies = &scene->FindComponent<SceneLifetimeScope>()->GetContainer()->Resolve<Currencies>();
        Frames(30);
    }
    ~Game() {
        // The scenes go first, while the store is still set, so anything their objects save on the
        // way out has somewhere to go. Only then is the store released, which lets the next Game
        // open the same folder.
        runtime.DestroyScenes();
        LocalStorage::SetStore(nullptr);
    }
    void Frames(int n) {
        // Each frame advances the simulated clock by a sixtieth of a second, so the waits in these
        // tests read as time: 30 frames are half a second and 90 are a second and a half, however
        // fast the machine is.
        for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60);
    }
    // A missing object counts as not shown, and so does an active one under an inactive parent. A
    // false result does not tell these cases apart.
    bool Shown(const char* path) {
        auto* o = scene->Find(path);
        return o && o->ActiveInHierarchy();
    }
    // On screen inside the store's scroll view.
    bool Visible(const char* path) {
        auto* o = scene->Find(path);
        auto* view = scene->Find("Store/Window/Scroll");
        if (!o || !view || !o->ActiveInHierarchy()) return false;
        const auto a = Engine::RectTransform::Of(*o)->WorldRect(), v = Engine::RectTransform::Of(*view)->WorldRect();
        // Only the height of the object's centre is compared with the view. A row cut by the edge
        // is visible while its middle is inside, and its horizontal place does not matter.
        return a.Center().y > v.y && a.Center().y < v.y + v.height;
    }
    template <typename T>
    T& Resolve() {
        return scene->FindComponent<SceneLifetimeScope>()->GetContainer()->Resolve<T>();
    }
    static std::string PathOf(const Engine::GameObject& object) {
        std::string path = object.Name();
        // Each parent's name is put in front, so the path begins at the root and can be given to
        // Shown and Click.
        for (auto* p = object.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
        return path;
    }
    // Runs what stands for the player's press of a button: what it opens is never held back.
    template <typename F>
    void AsPlayer(F&& press) {
        Engine::UiEventSystem::PlayerInputScope player(ui->Events());
        press();
    }
    bool Click(const std::string& path) { return Click(path.c_str()); }
    bool Click(const char* path) {
        Engine::UiTestDriver driver(*ui);
        const bool clicked = driver.Click(path);
        // Two frames let the click's effects reach the screen before the caller looks. The result
        // was taken before them, so it tells whether the click landed and not what came of it.
        Frames(2);
        return clicked;
    }
    void Screenshot(const char* name) {
        Engine::UiSoftwareRasterizer raster(Engine::Color(0.55f, 0.78f, 0.96f, 1));
        ui->SetBackend(&raster);
        ui->Refresh();
        ui->Render(0);
        // The rasterizer is a local object, so the UI must let go of it before this function
        // returns. Otherwise the next render would use a destroyed backend.
        ui->SetBackend(nullptr);
        raster.WritePng(std::filesystem::path(BRINDLE_SCREENSHOT_DIR) / name);
    }

    // Declared before the runtime, and therefore destroyed after it: the context handed to the
    // launcher stays valid while the runtime is torn down.
    LaunchContext context;
    Engine::Runtime runtime;
    Engine::UiSystem* ui = nullptr;
    Engine::Scene* scene = nullptr;
    Currencies* currencies = nullptr;
};

} // namespace

TEST(StoreScreen, FromTheMenuBuyGemsAndWatchAVideoEachPaidOnce) {
    TestSupport::TempDir dir;
    int gemsAfterBoth = 0;
    {
        // This game lives in its own block, so it is fully torn down before the second one opens
        // the same folder at the end of the test.
        Game game(dir.Path());
        ASSERT_TRUE(game.Shown("UI/Safe/Screens/Menu/Store")) << "the menu's STORE button";
        EXPECT_FALSE(game.Shown("Store/Window"));
        game.Screenshot("screen-menu-store-button.png");
        ASSERT_TRUE(game.Click("UI/Safe/Screens/Menu/Store"));
        game.Frames(10);
        ASSERT_TRUE(game.Shown("Store/Window"));
        game.Screenshot("screen-store.png");
        {
            // The shine loop has swept one buy button, and only one.
            game.Frames(20);
            std::vector<UI::ShineTween*> shines;
            game.scene->Find("Store/Window")->GetComponentsInChildren<UI::ShineTween>(shines);
            ASSERT_FALSE(shines.empty());
            int swept = 0;
            // A shine that has not run yet is parked far to the left. An x above -1000 therefore
            // means that its sweep has begun, and the sum must be 1 after these 30 frames: one
            // button shines at a time.
            for (auto* shine : shines) swept += shine->_shineRect->AnchoredPosition().x > -1000 ? 1 : 0;
            EXPECT_EQ(swept, 1);
        }

        // From the menu the list stays at the top; a hard-currency button opens it at the gems.
        EXPECT_FALSE(game.Visible("Store/Window/Scroll/Content/Row_diamonds_medium/Buy"));
        ASSERT_TRUE(game.Click("Store/Window/Close"));
        game.Frames(10);
        game.scene->FindComponent<SceneLifetimeScope>()->GetContainer()->Resolve<UI::UIManager>().OpenIAPStore(0, "button_click");
        game.Frames(40);
        EXPECT_TRUE(game.Visible("Store/Window/Scroll/Content/Row_diamonds_medium/Buy"));
        game.Screenshot("screen-store-gems.png");

        auto& gems = game.currencies->Gems();
        // The balance is kept as a starting point, so the amounts below are differences: 500 for
        // the bought row and 20 for the video, 520 together.
        const int before = gems.Value();
        ASSERT_TRUE(game.Click("Store/Window/Scroll/Content/Row_diamonds_medium/Buy"));
        ASSERT_TRUE(game.Shown("Store/Confirm")) << "the test store says that no payment is taken";
        game.Screenshot("screen-store-confirm.png");
        ASSERT_TRUE(game.Click("Store/Confirm/Dialog/Yes"));
        EXPECT_FALSE(game.Shown("Store/Confirm"));
        EXPECT_EQ(gems.Value(), before + 500);
        game.Frames(40);
        // The balance was already checked right after the confirmation. The flying icons are
        // display only, and the payment does not wait for them.
        EXPECT_GT(game.Resolve<Runtime::Features::Rewards::RewardFeedbackManager>().IconsInFlight(), 0u)
            << "the gems fly from the button to the bar";
        // Back up to the free tiles, as a player scrolls the list.
        {
            Engine::UiTestDriver driver(*game.ui);
            // One scroll step a frame, as a wheel would send them, followed by half a second for
            // the list to come to rest before the tile is clicked.
            for (int i = 0; i < 40; ++i) {
                driver.Scroll({640, 400}, {0, 1});
                game.Frames(1);
            }
            game.Frames(30);
        }
        game.Screenshot("screen-store-dragged.png");
        ASSERT_TRUE(game.Visible("Store/Window/Scroll/Content/Video_Gems/Watch"));

        ASSERT_TRUE(game.Click("Store/Window/Scroll/Content/Video_Gems/Watch"));
        ASSERT_TRUE(game.Shown("Store/Advert"));
        EXPECT_TRUE(game.Shown("Store/Advert/Skip"));
        EXPECT_FALSE(game.Shown("Store/Advert/Close"));
        // The advert first offers only Skip. After this second and the five below, six in all,
        // Skip has gone and the card can be closed with its reward.
        game.Frames(60);
        game.Screenshot("screen-advert.png");
        game.Frames(5 * 60);
        EXPECT_FALSE(game.Shown("Store/Advert/Skip"));
        ASSERT_TRUE(game.Click("Store/Advert/Close"));
        EXPECT_FALSE(game.Shown("Store/Advert"));
        EXPECT_EQ(gems.Value(), before + 520);

        // Skipped early: nothing paid.
        ASSERT_TRUE(game.Click("Store/Window/Scroll/Content/Video_Gems/Watch"));
        // Half a second in, the advert is far from its end. Skipping it must leave the balance at
        // the 520 already gained.
        game.Frames(30);
        ASSERT_TRUE(game.Click("Store/Advert/Skip"));
        EXPECT_EQ(gems.Value(), before + 520);

        ASSERT_TRUE(game.Click("Store/Window/Close"));
        EXPECT_FALSE(game.Shown("Store/Window"));
        EXPECT_TRUE(game.Shown("UI/Safe/Screens/Menu"));
        // Copied into a plain number because the gems reference dies with this game, while the
        // second launch still needs the value.
        gemsAfterBoth = gems.Value();
    }
    // The next launch delivers nothing again.
    Game again(dir.Path());
    EXPECT_EQ(again.currencies->Gems().Value(), gemsAfterBoth);
}

TEST(StoreScreen, TheHillHelperPopupHoldsTheStopUntilItHidesAndSellsItsProduct) {
    TestSupport::TempDir dir;
    Game game(dir.Path());
    auto& container = *game.scene->FindComponent<SceneLifetimeScope>()->GetContainer();
    auto& hill = container.Resolve<Store::HillHelperController>();
    // A zone has fired; the stop's continuation waits for the popup.
    EventBus<HillHelperOfferTriggerActivation>::Raise();
    int continued = 0;
    container.Resolve<IRunOffers>().TryProposeOffer([&] { ++continued; });
    // The popup is queued with a delay of one second. Half a second after the stop it must still
    // be hidden, and after 60 more frames, a second and a half in total, it must be up.
    game.Frames(30);
    EXPECT_FALSE(game.Shown("Store/Popups/HillHelper")) << "it waits a second first";
    game.Frames(60);
    ASSERT_TRUE(game.Shown("Store/Popups/HillHelper"));
    EXPECT_EQ(continued, 0);
    game.Screenshot("screen-hill-helper.png");
    ASSERT_TRUE(game.Click("Store/Popups/HillHelper/Close"));
    // The continuation runs when the popup has hidden, not when Close is pressed, so the closing
    // animation gets its time before the count is checked.
    game.Frames(60);
    EXPECT_FALSE(game.Shown("Store/Popups/HillHelper"));
    EXPECT_EQ(continued, 1);
    // Showing the popup used up the trigger. Until a zone fires again there is nothing to offer.
    EXPECT_FALSE(hill.CanShow());

    // Bought from the popup at a later stop, which ends a run out of the menu: it closes by itself
    // a little later, and the stop goes on once.
    game.Resolve<UI::IGameFlow>().SetState(GameState::GameOver, false);
    // A new trigger is needed, because the first one was spent on the popup that was closed.
    EventBus<HillHelperOfferTriggerActivation>::Raise();
    container.Resolve<IRunOffers>().TryProposeOffer([&] { ++continued; });
    game.Frames(90);
    ASSERT_TRUE(game.Shown("Store/Popups/HillHelper"));
    // The first candidate the player does not own: the starter pack.
    auto& gems = game.currencies->Gems();
    const int before = gems.Value();
    ASSERT_TRUE(game.Click("Store/Popups/HillHelper/Buy"));
    ASSERT_TRUE(game.Click("Store/Confirm/Dialog/Yes"));
    EXPECT_EQ(gems.Value(), before + 250);
    EXPECT_EQ(hill.GetProductData()->ID(), "hill_helper_pack") << "owned now, so the default comes next";
    game.Frames(60);
    // One second after the purchase the stop is still held, so the count is the 1 from the first
    // stop. It reaches 2 only after the further 150 frames, when the popup has closed by itself.
    EXPECT_EQ(continued, 1);
    game.Frames(150);
    EXPECT_FALSE(game.Shown("Store/Popups/HillHelper"));
    EXPECT_EQ(continued, 2);
}

TEST(StoreScreen, TheStarterPackPopupClosesOnceWhenItsProductIsTaken) {
    TestSupport::TempDir dir;
    Game game(dir.Path());
    auto& popup = game.scene->FindComponent<SceneLifetimeScope>()->GetContainer()->Resolve<Store::StarterPackPopup>();
    int closed = 0;
    popup.Show([&] { ++closed; });
    game.Frames(30);
    ASSERT_TRUE(game.Shown("Store/Popups/StarterPack"));
    ASSERT_TRUE(game.Click("Store/Popups/StarterPack/Buy"));
    ASSERT_TRUE(game.Click("Store/Confirm/Dialog/Yes"));
    game.Frames(60);
    EXPECT_FALSE(game.Shown("Store/Popups/StarterPack"));
    // Buying the product and closing the popup are two reasons to finish, yet the callback must
    // run once only.
    EXPECT_EQ(closed, 1);
    // A new player starts with no gems, so the whole balance is the pack's 250.
    EXPECT_EQ(game.currencies->Gems().Value(), 250);
    // Shown again from the store by the player and closed: once more, and nothing bought.
    game.AsPlayer([&] { popup.Show([&] { ++closed; }); });
    game.Frames(30);
    ASSERT_TRUE(game.Click("Store/Popups/StarterPack/Close"));
    game.Frames(60);
    // Each Show brings its own callback, and the one from the purchase is not run again: 1 from
    // the first showing and 1 from this one.
    EXPECT_EQ(closed, 2);
}

TEST(StoreScreen, TheSegmentOfferShowsOnceAndIsGoneForGoodOnceTaken) {
    TestSupport::TempDir dir;
    Game game(dir.Path());
    using Runtime::Features::LeacherSegmentation::LeacherOfferController;
    auto* offer = game.scene->FindComponent<LeacherOfferController>();
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->IsOffered()) << "off unless remote configuration selects the player";
    EXPECT_FALSE(game.Shown("UI/Safe/Screens/Menu/Offers/Viewport/Content/LeachersMenuButton"));
    // Selected: the scene's start as it would run with the switch on.
    offer->_isOfferPopupEnabled = [] { return true; };
    // The scene has already run Start once with the switch off. Calling it again makes the
    // controller read the switch anew.
    offer->Start();
    game.Frames(30);
    // The shown mark is saved as soon as the popup opens by itself, before the player has decided
    // anything.
    EXPECT_TRUE(LocalStorage::GetBool(LeacherOfferController::OfferShownKey, false));
    ASSERT_TRUE(game.Shown("Store/Popups/Leacher")) << "it opens by itself the first time";
    EXPECT_TRUE(game.Shown("UI/Safe/Screens/Menu/Offers/Viewport/Content/LeachersMenuButton"));
    game.Screenshot("screen-leacher-offer.png");
    ASSERT_TRUE(game.Click("Store/Popups/Leacher/Buy"));
    ASSERT_TRUE(game.Click("Store/Confirm/Dialog/Yes"));
    // The balance was 0 before, so 1200 is what this one purchase granted.
    EXPECT_EQ(game.currencies->Gems().Value(), 1200);
    EXPECT_TRUE(LocalStorage::GetBool(LeacherOfferController::OfferPurchasedKey, false));
    game.Frames(90);
    EXPECT_FALSE(game.Shown("Store/Popups/Leacher"));
    EXPECT_FALSE(game.Shown("UI/Safe/Screens/Menu/Offers/Viewport/Content/LeachersMenuButton"));
    EXPECT_FALSE(game.Shown("Store/Window/Scroll/Content/Leachers"));
    // Bought: nothing comes back, and the product cannot be taken again.
    offer->Start();
    // The switch still answers true, so it is the saved purchase alone that keeps the popup from
    // coming back.
    game.Frames(30);
    EXPECT_FALSE(game.Shown("Store/Popups/Leacher"));
    EXPECT_FALSE(offer->IsOffered());
}

// The festival's blocks in the store of a running festival: the bundle shows its price and the
// rewards this player would get, a tap buys it through the store once, and the block refreshes
// when the reward screen has closed; the premium block sells the lane and goes once it is bought.
TEST(StoreScreen, TheFestivalsBlocksSellTheBundleAndTheLane) {
    using Runtime::Features::LiveOps::EventPass::EventPassController;
    using Runtime::Features::LiveOps::EventPass::FarmFestBundleOfferBlock;
    using Runtime::Features::Rewards::RewardType;
    TestSupport::TempDir dir;
    Game game(dir.Path());
    auto& container = *game.scene->FindComponent<SceneLifetimeScope>()->GetContainer();
    auto& pass = container.Resolve<EventPassController>();
    auto& popups = container.Resolve<UI::PopupManager>();
    auto& store = container.Resolve<Store::StoreService>();
    // The catalog hands out its general product type. The cast reaches the bundle's own members,
    // such as InstanceId and Reward, and gives null when the id is missing or belongs to another
    // kind of product.
    auto* bundle = dynamic_cast<Store::FarmFestBundleOfferProductData*>(
        container.Resolve<Store::ProductCatalog>().FindById(Store::ShippedProductIds::FarmFestBundle));
    ASSERT_NE(bundle, nullptr);
    const std::string content = "Store/Window/Scroll/Content/";
    const std::string bundleBlock = content + "Block_farm_tickets_offer", premiumBlock = content + "Block_premium_farm_lane";
    auto open = [&] {
        container.Resolve<UI::UIManager>().OpenIAPStore(0, "shop");
        game.Frames(20);
    };
    auto& block = container.Resolve<FarmFestBundleOfferBlock>();
    int purchased = 0;
    auto heard = block.Purchased.Add([&] { ++purchased; });

    open();
    EXPECT_FALSE(game.Shown(bundleBlock.c_str())) << "no window open";
    EXPECT_FALSE(game.Shown(premiumBlock.c_str()));
    bool refused = false;
    // The answer is expected before Purchase returns, since the flag is checked on the next line
    // without running a frame. A product refused this early does not reach the confirmation
    // dialog.
    store.Purchase(*bundle, {}, [&](const Engine::PurchaseResult& r) { refused = r.status == Engine::PurchaseStatus::Failed; });
    EXPECT_TRUE(refused) << "not sold outside its window";
    ASSERT_TRUE(game.Click("Store/Window/Close"));

    // The window is opened under the id that the bundle itself names. With another id the pass
    // would run while the bundle stayed off sale.
    const std::string id = bundle->InstanceId();
    const auto now = GameTime::UtcNow();
    // From a day ago to five days ahead, so the present lies well inside the window for the whole
    // test.
    pass.StartWindow(id, now.AddDays(-1), now.AddDays(5));
    game.Frames(10);
    // Starting the window can queue more than one popup, so they are closed one after another. The
    // 40 frames let the closed one leave and the next one arrive before the loop looks again.
    while (popups.CurrentPopup()) { // the festival's introduction
        popups.Close(*popups.CurrentPopup());
        game.Frames(40);
    }
    // Until the store knows the bundle's price, the block shows its loading element instead.
    bool priceKnown = false;
    auto& testStore = container.Resolve<Engine::LocalTestStore>();
    // The source holds priceKnown by reference, so changing that flag later is enough and the
    // source need not be set again. An empty result means that the price is not known yet.
    bundle->SetPriceSource([&](const std::string& productId) -> std::optional<Engine::StorePrice> {
        if (!priceKnown) return std::nullopt;
        return testStore.Price(productId);
    });
    open();
    ASSERT_TRUE(game.Shown(bundleBlock.c_str()));
    ASSERT_TRUE(game.Shown(premiumBlock.c_str()));
    EXPECT_TRUE(game.Shown((bundleBlock + "/Buy/Face/Loading").c_str()));
    EXPECT_FALSE(game.Shown((bundleBlock + "/Buy/Face/Label").c_str()));
    ASSERT_TRUE(game.Click("Store/Window/Close"));
    // The store was closed before the flag changes and is opened again after it, so the block is
    // set up afresh and can pick up the price.
    priceKnown = true;
    open();
    // A missing object or text gives a string that names the path, so a failed comparison says
    // where it looked instead of crashing.
    auto text = [&](const std::string& path) {
        auto* o = game.scene->Find(path.c_str());
        return o && o->GetComponent<Engine::Text>() ? o->GetComponent<Engine::Text>()->GetText() : "(none: " + path + ")";
    };
    EXPECT_EQ(text(bundleBlock + "/Buy/Face/Label"), bundle->Price());
    EXPECT_FALSE(bundle->Price().empty());
    EXPECT_FALSE(game.Shown((bundleBlock + "/Buy/Face/Loading").c_str())) << "the price is known";
    EXPECT_EQ(text(premiumBlock + "/Buy/Face/Label"), "€4.99");
    game.Screenshot("screen-store-festival-blocks.png");

    // The rewards as this player would get them, one widget each.
    const auto& granter = container.Resolve<Runtime::Features::Rewards::RewardGranterService>();
    std::vector<Runtime::Features::Rewards::RewardEntry> resolved;
    // The bundle's entries are passed through the same service that grants rewards, because the
    // amounts can depend on the player. The list on screen is compared with these and not with the
    // raw entries.
    for (const auto& entry : bundle->Reward().Rewards) resolved.push_back(granter.ResolveForPlayer(entry));
    auto* list = game.scene->Find((bundleBlock + "/Rewards").c_str());
    ASSERT_NE(list, nullptr);
    std::vector<std::string> shownTexts; // each shown widget's texts, joined
    const std::function<void(const Engine::GameObject&, std::string&)> texts = [&](const Engine::GameObject& o,
                                                                                   std::string& out) {
        // The bar after each text keeps neighbours from running together: the texts 50 and 20
        // become 50|20| and cannot be mistaken for 5020. Hidden texts are left out, as the player
        // does not see them.
        if (auto* t = o.GetComponent<Engine::Text>(); t && o.ActiveInHierarchy()) out += t->GetText() + "|";
        for (const auto& child : o.Children()) texts(*child, out);
    };
    for (const auto& widget : list->Children())
        if (widget->ActiveSelf()) texts(*widget, shownTexts.emplace_back());
    // An ASSERT, because the loop below uses one index for both lists. It relies on the widgets
    // standing in the same order as the rewards.
    ASSERT_EQ(shownTexts.size(), resolved.size());
    for (std::size_t i = 0; i < resolved.size(); ++i)
        EXPECT_NE(shownTexts[i].find(std::to_string(resolved[i].Amount)), std::string::npos) << shownTexts[i];

    // Bought once: each currency rises by its resolved amount, and the block refreshes after the
    // reward screen has closed.
    auto balance = [&](RewardType type) {
        switch (type) {
        case RewardType::Coins: return game.currencies->Coins().Value();
        case RewardType::Gems: return game.currencies->Gems().Value();
        case RewardType::Diamonds: return game.currencies->Diamonds().Value();
        case RewardType::Tickets: return game.currencies->Tickets().Value();
        default: return 0;
        }
    };
    std::map<RewardType, int> expected;
    // Worked out before the purchase, while the balances are still untouched.
    for (const auto& entry : resolved) expected[entry.Type] = balance(entry.Type) + entry.Amount;
    // The player takes each screen the purchase brings: the rewards, then the bought item's window.
    const auto takeScreens = [&](const std::function<bool()>& done) {
        // Runs until the caller's condition holds, for at most 900 rounds. When the item's window
        // is up it is closed on every thirtieth round only, so its animation has time to move on
        // between two clicks.
        for (int i = 0; i < 900 && !done(); ++i) {
            if (game.Shown("Rewards/Safe/ItemReveal/ItemPurchase/Close") && i % 30 == 29)
                game.Click("Rewards/Safe/ItemReveal/ItemPurchase/Close");
            game.Frames(1);
        }
    };
    ASSERT_TRUE(game.Click(bundleBlock + "/Buy"));
    ASSERT_TRUE(game.Click("Store/Confirm/Dialog/Yes"));
    takeScreens([&] { return purchased > 0; });
    EXPECT_EQ(purchased, 1) << "the block's purchase ends when the reward screen closes";
    // Two more seconds after the purchase has ended, so that a second notice or a late second
    // grant would show in the checks below.
    game.Frames(120);
    EXPECT_EQ(purchased, 1);
    for (const auto& [type, value] : expected) EXPECT_EQ(balance(type), value) << "paid once: " << static_cast<int>(type);
    EXPECT_TRUE(game.Shown(bundleBlock.c_str())) << "refreshed, and still for sale while the pass runs";
    EXPECT_EQ(text(bundleBlock + "/Buy/Face/Label"), bundle->Price());

    // The lane: bought from its block, after which nothing is left to sell.
    ASSERT_TRUE(game.Shown("Store/Window"));
    ASSERT_TRUE(game.Click(premiumBlock + "/Buy"));
    ASSERT_TRUE(game.Click("Store/Confirm/Dialog/Yes"));
    takeScreens([&] { return !game.Shown(premiumBlock.c_str()); });
    EXPECT_TRUE(pass.GetService(id)->PremiumUnlocked());
    EXPECT_FALSE(pass.HasPremiumLeftToBuy(id));
    EXPECT_FALSE(game.Shown(premiumBlock.c_str())) << "nothing left to sell";

    // Bought again, and the pass ends while the bought item's window is up: the block keeps its
    // look until that window closes, then goes.
    const char* itemClose = "Rewards/Safe/ItemReveal/ItemPurchase/Close";
    ASSERT_TRUE(game.Click(bundleBlock + "/Buy"));
    ASSERT_TRUE(game.Click("Store/Confirm/Dialog/Yes"));
    // Stops as soon as the item's window appears and leaves it open, because the pass has to end
    // while that window is up.
    for (int i = 0; i < 900 && !game.Shown(itemClose); ++i) game.Frames(1);
    ASSERT_TRUE(game.Shown(itemClose));
    pass.FinishWithoutPopup(id);
    game.Frames(10);
    EXPECT_FALSE(pass.IsEventActive(id));
    // The second purchase is not finished while the window is open: the count is still the 1 from
    // before, and the block keeps its look although the pass is already inactive.
    EXPECT_EQ(purchased, 1);
    EXPECT_TRUE(game.Shown(bundleBlock.c_str()));
    ASSERT_TRUE(game.Click(itemClose));
    takeScreens([&] { return purchased > 1; });
    // Closing the window ends the purchase, and the refresh that follows finds no running pass, so
    // the block goes in the same step.
    EXPECT_EQ(purchased, 2);
    EXPECT_FALSE(game.Shown(bundleBlock.c_str())) << "the pass no longer runs";
}

TEST(StoreScreen, EveryOffersBlockShowsInStepWithItsOffer) {
    TestSupport::TempDir dir;
    Game game(dir.Path());
    auto& container = *game.scene->FindComponent<SceneLifetimeScope>()->GetContainer();
    auto& slots = container.Resolve<Store::ShopBlockSlots>();
    const char* content = "Store/Window/Scroll/Content/";
    auto shown = [&](const std::string& name) { return game.Shown((std::string(content) + name).c_str()); };
    auto open = [&] {
        container.Resolve<UI::UIManager>().OpenIAPStore(0, "shop");
        game.Frames(20);
    };

    // Every slot's block follows its feature's source (hidden outside its window); fakes then stand
    // in for all of them, to show each block with its lines. The shipped data runs the consumable booster.
    std::vector<std::unique_ptr<StoreTest::FakeBlockSource>> fakes;
    // Declared after the fakes, so these connections are destroyed before the sources they were
    // made with, also when an ASSERT leaves the test early.
    std::vector<Engine::Connection> attached;
    const std::pair<Store::ShopBlockSlot, const char*> offers[] = {{Store::ShopBlockSlot::Perk, "AUTO TRIPLE COINS"}};
    open();
    EXPECT_FALSE(shown("Block_black_friday")) << "a new player is below Black Friday's level";
    for (auto slot : {Store::ShopBlockSlot::Perk})
        EXPECT_NE(slots.Source(slot), nullptr) << "the feature brings its block: " << Store::ShopBlockId(slot);
    for (const auto& [slot, title] : offers) {
        // A slot without a source counts as hidden. Otherwise the block must agree with the
        // visible flag its source reports, whatever the shipped data makes that flag.
        auto* source = slots.Source(slot);
        EXPECT_EQ(shown(std::string("Block_") + Store::ShopBlockId(slot)), source && source->BlockState().visible)
            << "the block follows its source: " << title;
    }
    for (const auto& [slot, title] : offers) {
        auto fake = std::make_unique<StoreTest::FakeBlockSource>();
        fake->state = {true, title, "ENDS IN 1:59:00", "€4.99", {"500 GEMS + 20 TICKETS"}};
        // Attaching a fake puts it in place of the feature's own source. The returned connection
        // is kept for as long as the fake should stay in the slot.
        attached.push_back(slots.Attach(slot, *fake));
        fakes.push_back(std::move(fake));
    }
    // Black Friday's own view, set up as its offer would: the takes left and the buy-all's discount.
    using Runtime::Features::BlackFriday::BlackFridayController;
    auto blackFriday = container.Resolve<BlackFridayController>().GetDisplayData();
    blackFriday.RemainingPurchases = 2;
    blackFriday.MaxPurchases = 3;
    blackFriday.TimeRemaining = TimeSpan::FromSeconds(2 * 86400 + 5 * 3600);
    // The discount text is checked below both for its number and for being shown, so the shipped
    // data has to give a percentage above zero.
    ASSERT_GT(blackFriday.BuyAllDiscountPercent, 0);
    auto& blackFridayBlock = container.Resolve<Runtime::Features::BlackFriday::UI::BlackFridayShopBlock>();
    // The block is switched on by hand because this player's level is too low for the offer.
    // Relayout then has to run, so that the list makes room for a block that appeared without its
    // knowledge.
    blackFridayBlock.GetGameObject().SetActive(true);
    blackFridayBlock.Setup(blackFriday);
    container.Resolve<Store::IAPStoreUI>().Relayout();
    game.Frames(2);
    auto text = [&](const std::string& path) {
        return game.scene->Find((content + path).c_str())->GetComponent<Engine::Text>()->GetText();
    };
    EXPECT_EQ(text("Block_black_friday/Cards"), "2/3 left");
    EXPECT_EQ(text("Block_black_friday/Discount"), std::to_string(blackFriday.BuyAllDiscountPercent));
    EXPECT_TRUE(shown("Block_black_friday/Discount"));
    for (const auto& [slot, title] : offers) EXPECT_TRUE(shown(std::string("Block_") + Store::ShopBlockId(slot))) << title;
    EXPECT_TRUE(shown("Block_double_booster_consumable"));
    EXPECT_TRUE(shown("Block_double_booster_bundle"));
    EXPECT_FALSE(shown("Block_double_booster")) << "the permanent booster is off while the consumable runs";
    EXPECT_TRUE(shown("Row_no_ads")) << "no-ads is not owned yet";
    game.Screenshot("screen-store-offer-blocks.png");
    EXPECT_FALSE(Store::ShopBlockSlots::ShowsBlock(&container.Resolve<Store::AutoTripleCoinsOfferController>()))
        << "the auto-triple's own block stays away while the consumable booster sells";

    // A tap goes to the block's source; a source that hides takes its block with it.
    ASSERT_TRUE(game.Click((std::string(content) + "Block_perk/Buy").c_str()));
    EXPECT_EQ(fakes[0]->opened, 1);
    fakes[0]->state.visible = false;
    // Changing the state is only a write to the fake's data. This call tells the slot to read it
    // again, and the block must be gone before another frame runs.
    fakes[0]->changed();
    EXPECT_FALSE(shown("Block_perk"));
    attached.clear();
    game.Frames(2);

    // Without the consumable variant the permanent double booster has the block.
    using Runtime::Features::DoubleRocketBoosterConsumable::ConsumableBoosterConfig;
    // The lookup below ignores the key it is asked for and gives this object each time, so the
    // booster's configuration reads as switched off.
    nlohmann::json off = {{"IsEnabled", false}};
    container.Resolve<ConsumableBoosterConfig>()._lookUp = [&off](const std::string&) { return &off; };
    ASSERT_TRUE(game.Click("Store/Window/Close"));
    // The configuration changed while the store was closed, and opening it again is what lets the
    // two booster blocks trade places.
    open();
    EXPECT_TRUE(shown("Block_double_booster"));
    EXPECT_FALSE(shown("Block_double_booster_consumable"));
    EXPECT_TRUE(Store::ShopBlockSlots::ShowsBlock(&container.Resolve<Store::AutoTripleCoinsOfferController>()))
        << "the auto-triple's own block, now that the consumable variant is off";
    EXPECT_FALSE(shown("Row_tickets_pack")) << "tickets come with their level";
    // Owning no-ads hides its block for good.
    ASSERT_TRUE(game.Click((std::string(content) + "Row_no_ads/Buy").c_str()));
    ASSERT_TRUE(game.Click("Store/Confirm/Dialog/Yes"));
    // No-ads is a permanent product, so its row must vanish from the open store within a few
    // frames, without closing and opening it.
    game.Frames(5);
    EXPECT_FALSE(shown("Row_no_ads"));
    game.Screenshot("screen-store-permanent-booster.png");
}

// An offer the store knows nothing of: its block joins the list through the store's kit.
class LateOfferFeature final : public GameFeature {
public:
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext&) override {
        // The kit builds the block and its view in the game scene, and the section with the rank
        // of -75 decides where it stands. The store's own code is not touched.
        auto& view = builder.Shared<Store::ShopBlockKit>().OfferBlock("late_offer", UI::Palette::Gold,
                                                                      {Store::ShopSection::Specials, -75});
        auto* entry = view.GetGameObject().GetComponent<Store::ShopBlockEntry>();
        // Registering the entry as an IShopBlock is what brings it into the store's list. The
        // lambda keeps a plain pointer, which works because the entry is a component owned by the
        // scene object and not by the container.
        builder.Scope().AddSceneComponent(
            [entry](Engine::ContainerBuilder& b) { b.RegisterInstance(*entry).As<Store::IShopBlock>(); });
    }
};

TEST(StoreScreen, AFeaturesBlockJoinsTheListAtItsRank) {
    TestSupport::TempDir dir;
    Game game(dir.Path(), [](LaunchContext& context) { context.Add<LateOfferFeature>(); });
    auto& store = game.Resolve<Store::IAPStoreUI>();
    game.Resolve<UI::UIManager>().OpenIAPStore(0, "shop");
    game.Frames(20);
    const std::string content = "Store/Window/Scroll/Content/";
    // Gives a block's place in the list, where a larger y is higher up. Hidden objects are found
    // too and keep the place they last had, which the end of the test makes use of.
    auto at = [&](const char* name) {
        return Engine::RectTransform::Of(*game.scene->Find((content + name).c_str()))->AnchoredPosition();
    };
    // The coin rush's wide block, then the new one beside the Black Friday's, then the data set's rows.
    for (const char* name : {"Block_coin_rush", "Block_late_offer", "Block_black_friday"})
        game.scene->Find((content + name).c_str())->SetActive(true);
    // Switching objects on by hand does not move anything, so the list has to be laid out again
    // before the places are compared.
    store.Relayout();
    EXPECT_GT(at("Block_coin_rush").y, at("Block_late_offer").y);
    // An equal y means that the two blocks share a line, and the smaller x then tells which of
    // them comes first.
    EXPECT_EQ(at("Block_late_offer").y, at("Block_black_friday").y);
    EXPECT_LT(at("Block_late_offer").x, at("Block_black_friday").x) << "ranked before the Black Friday's";
    EXPECT_GT(at("Block_black_friday").y, at("Row_no_ads").y) << "the offers head the specials";
    // Hidden again, it gives its place back.
    const float noAds = at("Row_no_ads").y;
    game.scene->Find((content + "Block_late_offer").c_str())->SetActive(false);
    store.Relayout();
    // The hidden block still reports its old place, so equal values show that the Black Friday
    // block has moved into it.
    EXPECT_EQ(at("Block_black_friday").x, at("Block_late_offer").x);
    // The rows below may move up or stay where they are when a block beside another one goes, but
    // they must not slide down.
    EXPECT_GE(at("Row_no_ads").y, noAds);
}

// A tile with a delay holds its icons that long; a store closed meanwhile shows the balance at once.
TEST(StoreScreen, AVideoTilesDelayHoldsItsIcons) {
    TestSupport::TempDir dir;
    Game game(dir.Path());
    auto& store = game.Resolve<Store::IAPStoreUI>();
    auto& flights = game.Resolve<Runtime::Features::Rewards::RewardFeedbackManager>();
    auto& gems = game.currencies->Gems();
    auto& tile = store.Tiles().front();
    // The checks below read the gems balance, so the first tile has to be the one that pays in
    // gems.
    ASSERT_EQ(tile.currency, &gems);
    tile.rewardAnimationDelay = 1.5f;
    auto watch = [&] {
        store.WatchVideo(tile);
        // Six seconds carry the advert past the point where it can be closed with its reward. The
        // payment comes with the close and not with the start.
        game.Frames(6 * 60);
        ASSERT_TRUE(game.Click("Store/Advert/Close"));
    };
    game.Resolve<UI::UIManager>().OpenIAPStore(0, "shop");
    game.Frames(20);
    const int before = gems.Value();
    watch();
    EXPECT_EQ(gems.Value(), before + tile.count) << "paid with the video, not with the icons";
    EXPECT_EQ(flights.IconsInFlight(), 0u);
    // 90 frames are the tile's full delay of 1.5 seconds, and the two frames run by the click come
    // on top, so the icons must have left by now.
    game.Frames(90);
    EXPECT_GT(flights.IconsInFlight(), 0u) << "the icons leave once the delay has run";
    // Five seconds for the first icons to land. Any left in the air would spoil the zero that is
    // expected after the second video.
    game.Frames(5 * 60);

    watch();
    ASSERT_TRUE(game.Click("Store/Window/Close"));
    // Two seconds are longer than the 1.5 second delay, so icons that were merely late would be
    // flying by now. The reward itself is still paid: two videos give twice the tile's count.
    game.Frames(120);
    EXPECT_EQ(flights.IconsInFlight(), 0u) << "no icons from a closed store";
    EXPECT_EQ(gems.Value(), before + 2 * tile.count);
}

TEST(StoreScreen, TheLimitedOffersLastChanceFadesInOverItsLookAndAsksBeforeItGoes) {
    TestSupport::TempDir dir;
    Game game(dir.Path());
    auto& popups = game.Resolve<UI::PopupManager>();
    auto* popup = popups.GetPopup<LimitedOfferPopUp>(UI::PopupId("LimitedOffer"));
    ASSERT_NE(popup, nullptr);
    auto& catalog = game.Resolve<Store::ProductCatalog>();
    auto* large = dynamic_cast<Store::LimitedTimeOfferProductData*>(catalog.FindById("cvr_offer_large"));
    auto* medium = dynamic_cast<Store::LimitedTimeOfferProductData*>(catalog.FindById("cvr_offer_medium"));
    ASSERT_TRUE(large && medium);
    const std::string path = Game::PathOf(popup->GetGameObject());

    // The normal look: every currency of the tier with its amount, the icons shaking in turn.
    popup->SetProductData(*large);
    popup->SetStoreReviewMode(false);
    popup->SetNormalMode();
    // 3599 seconds are 59 minutes and 59 seconds, one short of an hour, so the text has no hours
    // part.
    popup->SetTimerText(3599);
    popups.Enqueue(UI::PopupId("LimitedOffer"));
    game.Frames(40);
    ASSERT_TRUE(game.Shown(path.c_str()));
    EXPECT_TRUE(popup->IsShaking());
    std::vector<std::string> amounts;
    for (const auto& d : popup->rewardDisplay) amounts.push_back(d.RewardAmountText->GetText());
    EXPECT_EQ(amounts, (std::vector<std::string>{"2200", "80000", "20"}));
    EXPECT_EQ(popup->timerText->GetText(), "59:59");
    EXPECT_FALSE(game.Shown((path + "/StoreReview").c_str()));
    bool punched = false;
    // A shake lasts only a moment and the icons take turns, so the first icon's scale is watched
    // frame by frame for up to a second. A single look could fall between two shakes.
    for (int i = 0; i < 60 && !punched; ++i) {
        game.Frames(1);
        punched = popup->shakeIcons[0]->GetTransform().LocalScale().x > 1.01f;
    }
    EXPECT_TRUE(punched);
    game.Screenshot("screen-limited-offer.png");

    // The countdown is over: after the delay the red look fades in over the orange one, which then goes.
    popup->SetLastChanceMode(true);
    game.Frames(30);
    EXPECT_EQ(popup->timerText->GetText(), "00:00");
    // A rate of 0 is a look fully there and 1 is a look fully gone. Half a second after the change
    // the timer already reads zero, but the two looks have not begun to trade places.
    EXPECT_FLOAT_EQ(popup->normalEffect->TransitionRate(), 0);
    EXPECT_FLOAT_EQ(popup->lastChanceEffect->TransitionRate(), 1) << "waits its delay first";
    game.Frames(60);
    const float v = popup->normalEffect->TransitionRate();
    // A second and a half after the change the fade is under way. The wide range from 0.1 to 0.9
    // asks only that it is neither at its start nor at its end.
    EXPECT_GT(v, 0.1f);
    EXPECT_LT(v, 0.9f);
    // The two looks are driven by one progress value: when the normal one is gone by 0.4, the last
    // chance is still missing 0.6.
    EXPECT_FLOAT_EQ(popup->lastChanceEffect->TransitionRate(), 1 - v);
    EXPECT_TRUE(game.Shown((path + "/Normal").c_str()));
    game.Screenshot("screen-limited-offer-transition.png");
    game.Frames(40);
    EXPECT_FALSE(game.Shown((path + "/Normal").c_str()));
    EXPECT_TRUE(game.Shown((path + "/LastChance").c_str()));
    EXPECT_FLOAT_EQ(popup->lastChanceEffect->TransitionRate(), 0);
    game.Screenshot("screen-limited-offer-last-chance.png");

    // Closing the last chance asks: stay keeps it, quit lets it go.
    ASSERT_TRUE(game.Click(path + "/Close"));
    game.Frames(20);
    // Close does not hide the popup in this mode. It puts the question on top, so the popup itself
    // must still be shown.
    EXPECT_TRUE(popup->ConfirmShown());
    EXPECT_TRUE(game.Shown(path.c_str()));
    game.Screenshot("screen-limited-offer-confirm.png");
    ASSERT_TRUE(game.Click(path + "/ConfirmExit/Dialog/Stay"));
    game.Frames(20);
    EXPECT_FALSE(popup->ConfirmShown());
    EXPECT_TRUE(game.Shown(path.c_str()));
    // Staying leaves the last chance in force, so Close asks again and this time the answer is to
    // quit.
    ASSERT_TRUE(game.Click(path + "/Close"));
    game.Frames(20);
    ASSERT_TRUE(game.Click(path + "/ConfirmExit/Dialog/Quit"));
    game.Frames(30);
    EXPECT_FALSE(game.Shown(path.c_str()));
    EXPECT_FALSE(popup->IsShaking()) << "hidden, the icons rest";

    // Store review: each tier has a button that puts it in the product tile.
    popup->SetNormalMode();
    // The review mode is set while the popup is hidden, so it opens with the tier buttons already
    // in place.
    popup->SetStoreReviewMode(true);
    game.AsPlayer([&] { popups.Enqueue(UI::PopupId("LimitedOffer")); }); // the reviewer's menu button
    game.Frames(30);
    ASSERT_TRUE(game.Click(path + "/StoreReview/Tier2"));
    // Pressing the tier changes the popup's product itself, not only the label, so a purchase from
    // here would take the medium offer.
    EXPECT_EQ(popup->Product(), medium);
    EXPECT_EQ(popup->iapItemUI.buy->GetGameObject().FindChild("Face/Label")->GetComponent<Engine::Text>()->GetText(),
              medium->Price());
    ASSERT_TRUE(game.Click(path + "/Close"));
    game.Frames(30);
    EXPECT_FALSE(game.Shown(path.c_str())) << "the normal look closes at once";

    // The menu button's colours turn over a second, with its marker, and back.
    auto* menu = game.Resolve<UI::WindowManager>().Get<UI::MenuMainUI>();
    // The panel may not hold this button, and the menu may be missing too. Both end as null and
    // are caught by the ASSERT below.
    auto* button = menu ? menu->GetRightPanelElement<Store::LimitedOfferButton>() : nullptr;
    ASSERT_NE(button, nullptr);
    button->Show();
    button->HighlightLowTimeLeft(false, true);
    // 70 frames are a little over the one second the colours take, so the button is settled before
    // it is compared.
    game.Frames(70);
    auto* timer = button->GetGameObject().FindChild("Time/Value")->GetComponent<Engine::Text>();
    // The colours are the result of a blend, so each channel may differ by up to a thousandth
    // instead of having to match exactly.
    auto near = [](const Engine::Color& a, const Engine::Color& b) {
        return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
               std::abs(a.a - b.a) < 1e-3f;
    };
    EXPECT_TRUE(near(timer->GetColor(), button->textDefaultColor));
    button->HighlightLowTimeLeft(true, false);
    game.Frames(30);
    EXPECT_FALSE(near(timer->GetColor(), button->textDefaultColor));
    EXPECT_FALSE(near(timer->GetColor(), button->textLastChanceColor)) << "half way";
    // Together with the 30 frames before, this makes 70, so the one second change has ended and
    // the timer has its last chance colour.
    game.Frames(40);
    EXPECT_TRUE(near(timer->GetColor(), button->textLastChanceColor));
    EXPECT_TRUE(button->notification->GetGameObject().ActiveSelf());
    button->HighlightLowTimeLeft(false, false);
    game.Frames(70);
    EXPECT_TRUE(near(timer->GetColor(), button->textDefaultColor));
    EXPECT_FALSE(button->notification->GetGameObject().ActiveSelf());
}

TEST(StoreScreen, TheRepurchaseOffersButtonAndPopupShowTheOfferedPack) {
    TestSupport::TempDir dir;
    {
        // A player who bought the big coin pack five days ago and has played since.
        Game game(dir.Path());
        // The time comes from the game's own clock, so the five days are measured against the same
        // clock the offer will use.
        const auto now = game.Resolve<ITimeProvider>().UtcNow();
        LocalStorage::SetString(RepurchaseTrigger::LastPurchaseIdKey, "coins_large");
        LocalStorage::SetLong(RepurchaseTrigger::LastPurchaseTicksKey, (now - TimeSpan::FromDays(5)).Ticks());
        LocalStorage::SetInt("o_try", 3);
    }
    // The trigger's values were written while the first game was running, so this second launch is
    // the one that starts with them already stored.
    Game game(dir.Path());
    game.Frames(30);
    auto* menu = game.Resolve<UI::WindowManager>().Get<UI::MenuMainUI>();
    auto* button = menu ? menu->GetRightPanelElement<Store::RepurchaseOfferButton>() : nullptr;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->OfferImage(), "coin");
    const auto* sprites = game.Resolve<UI::ScreenKit>().Sprites();
    ASSERT_NE(sprites, nullptr);
    // Sprites are compared by address: the button has to show the very sprite that the atlas holds
    // under this name.
    EXPECT_EQ(button->offerImage->GetSprite(), sprites->Find("coin"));
    auto* popup = game.Resolve<UI::PopupManager>().GetPopup<Store::OfferPopupView>(UI::PopupId("RepurchaseOffer"));
    ASSERT_NE(popup, nullptr);
    // The test has not queued the popup, so finding it open shows that the offer brought it up by
    // itself during the launch.
    ASSERT_TRUE(game.Shown(Game::PathOf(popup->GetGameObject()).c_str())) << "the new offer opens once by itself";
    auto* icon = popup->GetGameObject().FindChild("Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->ActiveSelf());
    EXPECT_EQ(icon->GetComponent<Engine::Image>()->GetSprite(), sprites->Find("coin"));
    game.Screenshot("screen-repurchase-offer.png");
}

TEST(StoreScreen, TheSettingsSwitchTurnsAdvertsOffAndTheChoiceOutlivesARelaunch) {
    TestSupport::TempDir dir;
    {
        // The block ends this game before the second launch, so the choice can reach that launch
        // only through what was saved in the folder.
        Game game(dir.Path());
        auto& adverts = game.Resolve<Engine::OverlayAdvertService>();
        EXPECT_TRUE(adverts.IsRewardedReady()) << "on by default";
        ASSERT_TRUE(game.Click("UI/Safe/Screens/Menu/SettingsArea/Settings"));
        game.Frames(20);
        ASSERT_TRUE(game.Shown("UI/Safe/Popups/Settings/Adverts/On"));
        game.Screenshot("screen-settings-adverts.png");
        ASSERT_TRUE(game.Click("UI/Safe/Popups/Settings/Adverts/On"));
        // On and Off are two objects that stand for the switch's two positions. Pressing the one
        // that is shown brings up the other.
        EXPECT_TRUE(game.Shown("UI/Safe/Popups/Settings/Adverts/Off"));
        EXPECT_FALSE(adverts.IsRewardedReady());
        // A return value of false means that no interstitial was started. Switching adverts off
        // thus stops both kinds, the rewarded one and this one.
        EXPECT_FALSE(adverts.ShowInterstitial("run_finished", nullptr)) << "nothing plays while they are off";
    }
    Game again(dir.Path());
    EXPECT_FALSE(again.Resolve<Engine::OverlayAdvertService>().IsRewardedReady()) << "the choice is kept";
}
