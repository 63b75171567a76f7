// The offers' purchases in the whole game: the real popups, the store and the reward road as the
// executable composes them, over a save written before the game starts.
#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/LocalTestStore.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/rewards/ui/RewardScreenPopup.h"
#include "game/liveops/chain/ChainOfferController.h"
#include "game/liveops/blackfriday/ui/BlackFridayViews.h"
#include "game/liveops/chain/ui/ChainOfferViews.h"
#include "game/liveops/piggy/ui/PiggyBankViews.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/Persistence.h"
#include "game/store/offers/ConsumableBooster.h"
#include "game/store/offers/ConversionOfferPopups.h"
#include "game/store/offers/LimitedOffer.h"
#include "game/store/offers/LimitedOfferPopUp.h"
#include "game/store/Products.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/PopupManager.h"
#include "game/ui/TweenButton.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace Frostmere;
namespace Chain = Frostmere::Runtime::Features::ChainOffer;

DateTime At(const char* text) { return DateTime::ParseRoundTrip(text).value_or(DateTime{}); }

class ComposedGame : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    std::filesystem::path root = dir.Path(); // the game's data folder
    std::filesystem::path content = std::filesystem::path(BRINDLE_SOURCE_DIR) / "content";
    std::unique_ptr<LaunchContext> context;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::Container* container = nullptr;

    void TearDown() override {
        if (runtime) runtime->DestroyScenes();
        runtime.reset();
        DeviceClock::SetSource({});
    }
    // Values the game finds saved when it starts.
    void BeforeStart(const std::function<void()>& write) {
        auto paths = Engine::ApplicationPaths::Resolve(root, content);
        ASSERT_TRUE(paths.CreateFolders());
        LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(paths.data / Persistence::DatabaseName));
        write();
        LocalStorage::SetStore(nullptr);
    }
    void Launch() {
        bool complete = false;
        Engine::Connection done = EventBus<PreloadingCompleteEvent>::Register(&complete, [&complete] { complete = true; });
        context = std::make_unique<LaunchContext>();
        runtime = std::make_unique<Engine::Runtime>();
        Engine::InstallPhysics(*runtime);
        Engine::AudioSettings audio;
        audio.output = Engine::AudioOutput::Null;
        Engine::InstallAudio(*runtime, audio);
        Engine::InputSettings input;
        input.headless = true;
        Engine::InstallInput(*runtime, input);
        Engine::RegisterTerrainComponents(runtime->Components());
        runtime->AddSystem<Engine::TaskScheduler>(*runtime);
        runtime->AddSystem<Engine::TweenManager>(*runtime);
        runtime->AddSystem<Engine::HttpClient>();
        runtime->AddSystem<Engine::UiSystem>(*runtime).SetScreen({1280, 720});
        context->paths = Engine::ApplicationPaths::Resolve(root, content);
        ASSERT_TRUE(context->paths.CreateFolders());
        context->headless = true;
        App::AddGameFeatures(*context, {});
        GameLauncher::Start(*runtime, *context);
        for (int i = 0; i < 900 && !complete; ++i) Frames(1);
        ASSERT_TRUE(complete) << "start-up never completed";
        Frames(60);
        Engine::Scene* game = runtime->Scenes().GetSceneByName(GameLauncher::GameSceneName);
        ASSERT_NE(game, nullptr);
        container = game->FindComponent<SceneLifetimeScope>()->GetContainer();
        // The player says yes to every purchase the test store asks about.
        Get<Engine::LocalTestStore>().SetConfirm({});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime->Frame(1.0 / 60.0);
    }
    template <typename T>
    T& Get() {
        return container->Resolve<T>();
    }
    UI::PopupManager& Popups() { return Get<UI::PopupManager>(); }
    // Closes what the start of the session showed (pending rewards, offers) as a player would.
    void CloseAll() {
        for (int i = 0; i < 12 && Popups().CurrentPopup(); ++i) {
            Popups().Close(*Popups().CurrentPopup());
            Frames(40);
        }
        ASSERT_EQ(Popups().CurrentPopup(), nullptr);
    }
    // The game stopped as a player quits it; a later Launch starts it again on the same save.
    void Stop() {
        if (runtime) runtime->DestroyScenes();
        runtime.reset();
        context.reset();
        container = nullptr;
    }
    // Visits of the menu, each left for a slingshot pull: every popup the game opens by itself is
    // noted and sent away.
    std::vector<std::string> VisitTheMenu(int visits) {
        std::vector<std::string> seen;
        auto& flow = Get<UI::IGameFlow>();
        for (int v = 0; v < visits; ++v) {
            flow.SetState(GameState::Menu, false);
            const UI::PopupBase* last = nullptr;
            for (int i = 0; i < 150; ++i) {
                Frames(1);
                auto* current = Popups().CurrentPopup();
                if (!current || current == last) continue;
                last = current;
                seen.push_back(current->GetPopupId().ToString());
                Popups().Close(*current);
            }
            flow.SetState(GameState::Slingshot, false);
            Frames(10);
        }
        flow.SetState(GameState::Menu, false);
        return seen;
    }
    // Frames until the condition holds; false when it never did.
    bool FramesUntil(const std::function<bool()>& condition, int most = 1800) {
        for (int i = 0; i < most && !condition(); ++i) Frames(1);
        return condition();
    }
    static Engine::GameObject* Find(const Engine::GameObject& root, std::string_view name) {
        for (const auto& child : root.Children()) {
            if (child->Name() == name) return child.get();
            if (auto* below = Find(*child, name)) return below;
        }
        return nullptr;
    }
    static void Press(Engine::GameObject& root, const char* name) {
        auto* object = Find(root, name);
        ASSERT_NE(object, nullptr) << name;
        if (auto* tween = object->GetComponent<UI::TweenButton>()) return tween->Press();
        auto* button = object->GetComponent<Engine::Button>();
        ASSERT_NE(button, nullptr) << name;
        button->Press();
    }
};

// The chain's last step is a chest: the popup, busy with the claim, still makes way for the
// reward screen, and the menu is free again once the chest is paid.
TEST_F(ComposedGame, TheChainsLastChestStepClosesThePopupPaysAndFreesTheMenu) {
    DeviceClock::SetSource([] { return At("2026-11-27T10:00:00Z"); }); // a Friday: the chain is on
    BeforeStart([] {
        LocalStorage::SetInt("level_index", 4);
        Chain::ChainOfferLocalStorage().Save(Chain::ChainOfferState{6, true});
        Chain::ChainOfferWindowStartStore::Save(At("2026-11-27T00:00:00Z"));
    });
    Launch();
    CloseAll();
    auto& chain = Get<Chain::ChainOfferController>();
    ASSERT_TRUE(chain.IsAvailable());
    ASSERT_EQ(chain.BuildDisplayData().CurrentStepIndex, 6) << "the saved chain, in its own window";
    chain.OnMenuButtonClick();
    Frames(40);
    auto* popup = Popups().GetPopup<Chain::UI::ChainOfferPopup>("ChainOffer");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsShownInScene());
    auto& gems = Get<Currencies>().Gems();
    const int before = gems.Value();

    popup->OnStepButtonClicked()(6, nullptr);
    EXPECT_TRUE(FramesUntil([&] { return !popup->IsShownInScene(); }, 120)) << "the chain popup makes way for the chest";
    // The reward screen shows the chest; the player taps it open.
    EXPECT_TRUE(FramesUntil([&] {
        auto* screen = dynamic_cast<Runtime::Features::Rewards::RewardScreenPopup*>(Popups().CurrentPopup());
        if (screen && screen->CurrentPhase() == Runtime::Features::Rewards::RewardScreenPopup::Phase::ChestWaitingForTap)
            screen->ChestButton()->Press();
        return !chain.IsPlayingClaimSequence();
    })) << "the claim never finished";
    EXPECT_TRUE(FramesUntil([&] { return Popups().CurrentPopup() == nullptr; }, 300));
    EXPECT_EQ(gems.Value(), before + 60) << "the chest's gems";
    EXPECT_FALSE(chain.IsAvailable()) << "the chain is complete";
    EXPECT_FALSE(popup->IsBusy());
}

// The double booster's popup, the view its offer is given, sells the booster through the store:
// the perk runs once its buy is pressed, and the popup makes way for the reward.
TEST_F(ComposedGame, TheDoubleBoostersPopupSellsTheBoosterThroughTheStore) {
    using namespace Runtime::Features::DoubleRocketBoosterConsumable;
    Launch();
    CloseAll();
    auto& service = Get<IConsumableBoosterService>();
    ASSERT_FALSE(service.IsConsumableActive());
    auto* product = Get<ConsumableBoosterController>().SoldBooster();
    ASSERT_NE(product, nullptr);
    auto& popup = Get<IConsumableBoosterPopup>();
    popup.ShowOffer(*product);
    popup.Enqueue("test");
    ASSERT_TRUE(FramesUntil([&] { return popup.IsCurrent(); }, 120));
    Frames(30);

    Press(dynamic_cast<Store::BoosterOfferPopup&>(popup).GetGameObject(), "Buy");
    Frames(120);
    EXPECT_TRUE(service.IsConsumableActive()) << "the booster was not sold";
    EXPECT_FALSE(popup.IsCurrent());
}

// The claimed card leaves as it was claimed: once the lock over it has burst, no lock and no
// LOCKED shade show on it until it has gone, though the chest it paid for is opened first; the
// next card then stands unlocked with its own lock.
TEST_F(ComposedGame, TheClaimedCardLeavesWithoutALockShowingOnIt) {
    DeviceClock::SetSource([] { return At("2026-11-27T10:00:00Z"); }); // a Friday: the chain is on
    BeforeStart([] {
        LocalStorage::SetInt("level_index", 4);
        Chain::ChainOfferLocalStorage().Save(Chain::ChainOfferState{2, true}); // the gate with a chest
        Chain::ChainOfferWindowStartStore::Save(At("2026-11-27T00:00:00Z"));
    });
    Launch();
    CloseAll();
    auto& chain = Get<Chain::ChainOfferController>();
    ASSERT_TRUE(chain.IsAvailable());
    chain.OnMenuButtonClick();
    Frames(40);
    auto* popup = Popups().GetPopup<Chain::UI::ChainOfferPopup>("ChainOffer");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsShownInScene());
    auto* lock = Find(popup->GetGameObject(), "Lock");
    ASSERT_NE(lock, nullptr);
    auto* animator = lock->GetComponent<Chain::UI::ChainOfferClaimAnimator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->LockVisible()) << "a locked card follows the current one";
    Chain::UI::ChainOfferStepWidget* claimed = popup->SlotOrder().front();
    auto* group = claimed->GetGameObject().GetComponent<Engine::CanvasGroup>();
    auto* shade = Find(claimed->GetGameObject(), "Locked");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(shade, nullptr);
    ASSERT_EQ(claimed->Index(), 2);

    Press(claimed->GetGameObject(), "Claim");
    ASSERT_TRUE(chain.IsPlayingClaimSequence()) << "the gate is paid at once";
    // Frame by frame while the claimed card is still on screen as its step; the chest is tapped
    // open a while after it shows, as a player looks before tapping.
    int frames = 0, burstAt = -1, chestWaiting = 0;
    std::vector<std::string> seen;
    while (chain.IsPlayingClaimSequence() && frames < 1800) {
        Frames(1);
        ++frames;
        auto* screen = dynamic_cast<Runtime::Features::Rewards::RewardScreenPopup*>(Popups().CurrentPopup());
        if (screen && screen->CurrentPhase() == Runtime::Features::Rewards::RewardScreenPopup::Phase::ChestWaitingForTap &&
            ++chestWaiting == 90)
            screen->ChestButton()->Press();
        const bool cardShows = claimed->Index() == 2 && claimed->GetGameObject().ActiveInHierarchy() && group->Alpha() > 0;
        if (!cardShows) continue;
        if (shade->ActiveInHierarchy()) seen.push_back("the LOCKED shade at frame " + std::to_string(frames));
        if (burstAt < 0 && !animator->LockVisible()) burstAt = frames;
        if (burstAt >= 0 && animator->LockVisible()) seen.push_back("the lock at frame " + std::to_string(frames));
    }
    ASSERT_FALSE(chain.IsPlayingClaimSequence()) << "the claim never finished";
    EXPECT_GT(chestWaiting, 0) << "the gate's chest was never shown";
    EXPECT_GE(burstAt, 0) << "the lock never burst while the claimed card showed";
    EXPECT_LE(burstAt, 70) << "the burst takes a second";
    EXPECT_TRUE(seen.empty()) << ::testing::PrintToString(seen);
    // The chain moved on: the next card is current and open, its own lock pops in beside it.
    Chain::UI::ChainOfferStepWidget* current = popup->SlotOrder().front();
    EXPECT_NE(current, claimed);
    EXPECT_EQ(current->Index(), 3);
    auto* currentShade = Find(current->GetGameObject(), "Locked");
    ASSERT_NE(currentShade, nullptr);
    EXPECT_FALSE(currentShade->ActiveInHierarchy());
    EXPECT_TRUE(FramesUntil([&] { return animator->LockVisible(); }, 60)) << "the next step's lock";
    EXPECT_TRUE(Find(current->GetGameObject(), "Claim")->GetComponent<UI::TweenButton>()->IsInteractable());
}

// The chain opens by itself once a window, after the first run, for a player past its level: a
// start again in the same window opens nothing, a start in the next window finds the chain at its
// first step and opens it once more. The device clock moves as the player's would.
TEST_F(ComposedGame, TheChainOpensByItselfOnceAWindowAndAgainInTheNext) {
    DateTime now = At("2026-10-16T10:00:00Z"); // a Friday: the chain is on
    DeviceClock::SetSource([&now] { return now; });
    const auto chainShows = [](const std::vector<std::string>& seen) {
        return std::count(seen.begin(), seen.end(), "ChainOffer");
    };
    BeforeStart([] {
        LocalStorage::SetInt("level_index", 0);
        LocalStorage::SetBool("LimitedOfferWasShown", true); // no other offer in the way
    });
    Launch();
    auto seen = VisitTheMenu(3);
    EXPECT_EQ(chainShows(seen), 0) << "below the level gate and before any run: " << ::testing::PrintToString(seen);
    Stop();

    BeforeStart([] {
        LocalStorage::SetInt("level_index", 4);
        LocalStorage::SetInt("o_try", 0);
    });
    Launch();
    seen = VisitTheMenu(3);
    EXPECT_EQ(chainShows(seen), 0) << "no run launched yet: " << ::testing::PrintToString(seen);
    Get<AttemptTracker>().OnRunStarted(); // the first run is launched
    seen = VisitTheMenu(4);
    EXPECT_EQ(chainShows(seen), 1) << "once after the first run: " << ::testing::PrintToString(seen);
    auto& chain = Get<Chain::ChainOfferController>();
    chain.OnStepButtonClicked(0, nullptr); // the first step taken
    ASSERT_TRUE(FramesUntil([&] { return !chain.IsPlayingClaimSequence(); }, 600));
    CloseAll();
    Stop();

    now = At("2026-10-19T10:00:00Z"); // Monday: the window runs on over the weekend
    Launch();
    seen = VisitTheMenu(4);
    EXPECT_EQ(chainShows(seen), 0) << "again in the same window: " << ::testing::PrintToString(seen);
    EXPECT_EQ(Get<Chain::ChainOfferController>().BuildDisplayData().CurrentStepIndex, 1) << "the window's progress stays";
    Stop();

    now = At("2026-10-30T10:00:00Z"); // a Friday two weeks on: the next window
    Launch();
    seen = VisitTheMenu(4);
    EXPECT_EQ(chainShows(seen), 1) << "once in the new window: " << ::testing::PrintToString(seen);
    EXPECT_EQ(Get<Chain::ChainOfferController>().BuildDisplayData().CurrentStepIndex, 0)
        << "the new window starts the chain again";
}

// The limited offer's last chance sells its bundle although its countdown is gone.
TEST_F(ComposedGame, TheLimitedOffersLastChanceSellsItsBundle) {
    BeforeStart([] { LocalStorage::SetInt("level_index", 4); });
    Launch();
    auto& limited = Get<LimitedOfferController>();
    ASSERT_NE(limited.ActiveOffer(), nullptr);
    Frames(120); // the proposal waits out its delay
    CloseAll();
    // The countdown runs out while the player aims: out of the menu the last chance shows at once
    // (in the menu the proposal was this visit's one popup, and the last chance would wait).
    Get<UI::IGameFlow>().SetState(GameState::Slingshot, false);
    limited.OnTimerComplete();
    auto* popup = Popups().GetPopup<LimitedOfferPopUp>(UI::PopupId("LimitedOffer"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return popup->GetGameObject().ActiveInHierarchy(); }, 120));
    ASSERT_TRUE(popup->LastChanceMode());
    Frames(60);
    auto& currencies = Get<Currencies>();
    const int gems = currencies.Gems().Value(), coins = currencies.Coins().Value();

    Engine::LogCapture log;
    Press(popup->GetGameObject(), "Buy");
    Frames(120);
    EXPECT_FALSE(log.Contains("is sold only through its offer")) << "the last chance refused the sale";
    EXPECT_TRUE(popup->IsPurchased());
    EXPECT_EQ(currencies.Gems().Value(), gems + 300);
    EXPECT_EQ(currencies.Coins().Value(), coins + 10000);
    // Bought, the bundle is gone for good.
    EXPECT_FALSE(limited.ActiveOffer()->OwnerAllows());
}

// A purchase the store took but the game never granted (killed in between) is paid at the next
// start, although the offer it bought has closed since.
TEST_F(ComposedGame, APaymentLeftUngrantedIsPaidAtTheNextStartAfterItsOfferClosed) {
    struct Case {
        const char* product;
        std::function<void()> journal; // what the offer wrote before it went to the store
        const char* paid;              // the line that says what the player got
    };
    const Case cases[] = {
        {"com.brindlehop.coin_rush", [] {},
         "[coin_rush] A purchase completed while the offer is not on sale: granted all the same"},
        {"com.brindlehop.piggy_bank_1",
         [] { LocalStorage::SetString("PiggyBank_TakeUnderWay", "com.brindlehop.piggy_bank_1 24"); },
         "was paid for while its bank is not open: 24 tickets given back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        TearDown();
        root = dir.Path() / c.product;
        // A Saturday: the coin rush (Wednesday and Thursday) and the piggy bank (Monday to Friday) are closed.
        DeviceClock::SetSource([] { return At("2026-11-28T10:00:00Z"); });
        BeforeStart([&] {
            LocalStorage::SetInt("level_index", 4);
            LocalStorage::SetString("LocalStore_Receipts",
                                    Engine::LocalTestStore::FormatReceipts({{"local-tx1", c.product, false}}));
            c.journal();
        });
        Engine::LogCapture log;
        Launch();
        EXPECT_TRUE(log.Contains(c.paid));
        EXPECT_TRUE(Get<Engine::LocalTestStore>().UnfinishedTransactions().empty());
        EXPECT_EQ(LocalStorage::GetInt("IAP_TX_local-tx1", 0), 1);
        EXPECT_FALSE(log.Contains("nothing granted"));
    }
}

} // namespace
