// The chain offer over the real reward road: steps in order with free and paid ones, the reset at
// a new window, the automatic popup, and the faults a sloppy chain would have (stray and shared
// products, lists of different lengths, claims after the window, the stored window start).
#include "TimedOfferTestSupport.h"

#include "game/shell/storage/LocalStorage.h"
#include "tests/game/analytics/QuietAnalytics.h"

using namespace TimedOfferTest;
using Chain::ChainOfferController;
using Chain::OfferEntry;
using Rewards::RewardType;

namespace {

class ChainOffers : public ::testing::Test {
protected:
    explicit ChainOffers(const char* now = "2026-01-05T10:00:00Z")
        : device(At(now)), data(store.Path() / "data", ShippedChain, ShippedPiggy, ShippedBlackFriday) {
        road.levels.index = 4;
        attempts.total = 1;
        // [free, paid, free, paid, free]
        for (int i = 0; i < 5; ++i) {
            OfferEntry entry;
            entry._id = "step_" + std::to_string(i + 1);
            entry._color = Chain::ChainOfferStepColor::Yellow;
            entry._rewards = {RewardTest::Group({RewardTest::Entry(RewardType::Gems, 10 * (i + 1))})};
            if (i == 1) entry._iapProduct = &gateA;
            if (i == 3) entry._iapProduct = &gateB;
            config._entries.push_back(entry);
        }
    }
    ~ChainOffers() override { End(); }

    ChainOfferController& Begin() {
        End();
        granter = std::make_unique<Rewards::RewardGranterController>(road.service, rewardScreen, flights, *road.skins);
        service = std::make_unique<Chain::ChainOfferService>(static_cast<int>(config._entries.size()), storage);
        screens = std::make_unique<ChainScreens>();
        offer = std::make_unique<ChainOfferController>(config, *service, clock, *screens, *granter, road.levels, attempts,
                                                       nullptr, analytics.facade);
        offer->Initialize();
        offer->Start();
        return *offer;
    }
    void End() {
        if (!offer) return;
        offer->Dispose();
        offer.reset();
        service.reset();
        granter.reset();
        screens.reset();
        store.Reopen();
    }
    void Days(int days) {
        device.Advance(days * 86400.0);
        offer->Advance(1);
    }
    int Step() const { return service->CurrentStepIndex(); }

    ShellTest::TempStorage store;
    ShellTest::FakeClock device;
    TimedDataSets data;
    RewardTest::Road road;
    RewardScreen rewardScreen;
    NoFlights flights;
    Clock clock;
    Attempts attempts;
    StandInOfferProduct gateA{"com.test.gate_a", "$0.99"}, gateB{"com.test.gate_b", "$4.99"};
    Chain::ChainOfferConfig config;
    Chain::ChainOfferLocalStorage storage;
    std::unique_ptr<Rewards::RewardGranterController> granter;
    std::unique_ptr<Chain::ChainOfferService> service;
    std::unique_ptr<ChainScreens> screens;
    AnalyticsTest::QuietAnalytics analytics;
    std::unique_ptr<ChainOfferController> offer;
};

TEST_F(ChainOffers, StepsGoInOrderFreeAndPaidAndANewWindowStartsAgain) {
    auto& chain = Begin();
    ASSERT_TRUE(chain.IsAvailable());
    RaiseState(GameState::Menu);
    EXPECT_EQ(screens->popup.shown, std::vector<std::string>{"auto"});
    EXPECT_TRUE(screens->button.visible);

    chain.OnStepButtonClicked(0, nullptr);
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(road.gems.Value(), 10) << "a free step's gems fly and are granted";
    // Locked and claimed steps do nothing.
    chain.OnStepButtonClicked(2, nullptr);
    chain.OnStepButtonClicked(0, nullptr);
    EXPECT_EQ(Step(), 1);
    chain.OnStepButtonClicked(1, nullptr);
    EXPECT_EQ(gateA.takes, 1);
    EXPECT_EQ(Step(), 2);
    EXPECT_EQ(road.gems.Value(), 30);
    chain.OnStepButtonClicked(2, nullptr);
    chain.OnStepButtonClicked(3, nullptr);
    chain.OnStepButtonClicked(4, nullptr);
    EXPECT_EQ(Step(), 5);
    EXPECT_EQ(road.gems.Value(), 150);
    EXPECT_FALSE(chain.IsAvailable());
    EXPECT_FALSE(screens->button.visible) << "a complete chain hides its button";
    EXPECT_FALSE(screens->popup.open) << "and closes its popup after the rewards";
    EXPECT_TRUE(screens->popup.interactable);

    // Thursday: no window, the progress stays; next Monday it starts again and pops up again.
    Days(3);
    EXPECT_FALSE(chain.IsScheduleActive());
    EXPECT_EQ(Step(), 5);
    End();
    Begin();
    EXPECT_EQ(Step(), 5) << "a restart between windows keeps the progress";
    Days(4);
    EXPECT_EQ(Step(), 0);
    EXPECT_TRUE(offer->IsAvailable());
    RaiseState(GameState::Menu);
    EXPECT_EQ(screens->popup.shown, std::vector<std::string>{"auto"});
}

TEST_F(ChainOffers, ANewPlayerSeesThePopupOnlyAfterTheFirstRun) {
    attempts.total = 0;
    auto& chain = Begin();
    RaiseState(GameState::Menu);
    EXPECT_TRUE(screens->popup.shown.empty());
    EXPECT_TRUE(chain.PopupPending());
    attempts.total = 1;
    RaiseState(GameState::Play);
    RaiseState(GameState::Menu);
    EXPECT_EQ(screens->popup.shown, std::vector<std::string>{"auto"});
    // Shown in this window: a new session owes nothing.
    End();
    Begin();
    RaiseState(GameState::Menu);
    EXPECT_TRUE(screens->popup.shown.empty());
}

TEST_F(ChainOffers, AGateThatIsNotCurrentIsNotSoldAndWhenPaidAnywayPaysItsStepWithoutMovingTheChain) {
    auto& chain = Begin();
    ASSERT_EQ(Step(), 0);
    // The store asks the offer before a take: step 1's product is not for sale at step 0.
    gateA.Purchase(nullptr, "shop", "Shop", "test", {});
    EXPECT_EQ(gateA.takes, 0);
    // A purchase the store completed all the same (one from before a new window began) pays the
    // rewards of the step its product sells; the chain stays where it is.
    Engine::LogCapture log;
    gateB.TakeIgnoringRule();
    EXPECT_EQ(Step(), 0);
    EXPECT_TRUE(log.Contains("its rewards are granted, the chain stays"));
    rewardScreen.GrantAndClose();
    EXPECT_EQ(road.gems.Value(), 40) << "step 4's gems";
    chain.OnStepButtonClicked(0, nullptr);
    EXPECT_EQ(Step(), 1);
}

TEST_F(ChainOffers, TwoStepsSharingAProductAdvanceOncePerPurchase) {
    config._entries[2]._iapProduct = &gateA; // steps 2 and 3 both sold by gate A
    config._entries[3]._iapProduct = &gateA;
    config._entries[1]._iapProduct = nullptr;
    auto& chain = Begin();
    chain.OnStepButtonClicked(0, nullptr);
    chain.OnStepButtonClicked(1, nullptr);
    ASSERT_EQ(Step(), 2);
    chain.OnStepButtonClicked(2, nullptr);
    EXPECT_EQ(gateA.takes, 1);
    EXPECT_EQ(Step(), 3);
    chain.OnStepButtonClicked(3, nullptr);
    EXPECT_EQ(Step(), 4);
    EXPECT_EQ(road.gems.Value(), 100);
}

TEST_F(ChainOffers, ListsOfDifferentLengthsKeepTheFeatureOff) {
    Engine::LogCapture log;
    config._lesserDiamondsEntries = {config._entries[0], config._entries[1]};
    config._useLesserDiamondsRewards = Frostmere::Runtime::Utils::Database::OverrideInfoBool{false, true, {}};
    auto& chain = Begin();
    EXPECT_FALSE(chain.IsEnabled());
    EXPECT_FALSE(chain.IsAvailable());
    EXPECT_TRUE(log.Contains("The lesser-diamonds list has 2 steps and the main list 5"));
    EXPECT_FALSE(screens->button.visible);

    // Of the same length the variant's steps are shown; an empty variant falls back to the main list.
    config._lesserDiamondsEntries = config._entries;
    config._lesserDiamondsEntries[0]._rewards = {RewardTest::Group({RewardTest::Entry(RewardType::Gems, 1)})};
    Begin().OnStepButtonClicked(0, nullptr);
    EXPECT_EQ(road.gems.Value(), 1);
    config._lesserDiamondsEntries.clear();
    EXPECT_EQ(Begin().Entries()[1].Rewards()[0].Rewards[0].Amount, 20);
}

TEST_F(ChainOffers, NoClaimAfterTheWindowClosed) {
    auto& chain = Begin();
    RaiseState(GameState::Menu);
    ASSERT_TRUE(screens->popup.open);
    device.Advance(3 * 86400.0); // Thursday, the popup still open
    chain.OnStepButtonClicked(0, nullptr);
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(road.gems.Value(), 0);
    EXPECT_FALSE(chain.IsAvailable());
}

TEST_F(ChainOffers, TheWindowStartIsStoredInRoundTripFormSoARestartKeepsTheProgress) {
    Begin().OnStepButtonClicked(0, nullptr);
    ASSERT_EQ(Step(), 1);
    const std::string stored = LocalStorage::GetString(Chain::ChainOfferWindowStartStore::LAST_WINDOW_START_KEY, "");
    EXPECT_EQ(Chain::ChainOfferWindowStartStore::Parse(stored), At("2026-01-05T00:00:00Z")) << stored;
    EXPECT_EQ(stored.find('|'), std::string::npos) << "no culture-dependent date text";
    End();
    device.Advance(3600);
    Begin();
    EXPECT_EQ(Step(), 1) << "the same window keeps its progress";
    // Text that is no date reads as absent: the open window counts as new.
    End();
    LocalStorage::SetString(Chain::ChainOfferWindowStartStore::LAST_WINDOW_START_KEY, "Montag, 5. Januar 2026|00:00:00");
    Begin();
    EXPECT_EQ(Step(), 0);
}

TEST_F(ChainOffers, AClockSetBackIntoAnEarlierWindowReplaysNothing) {
    device.Advance(7 * 86400.0);
    Begin().OnStepButtonClicked(0, nullptr);
    ASSERT_EQ(Step(), 1);
    device.Advance(-7 * 86400.0);
    offer->Advance(1);
    EXPECT_EQ(Step(), 1);
    offer->OnStepButtonClicked(1, nullptr);
    EXPECT_EQ(Step(), 2);
    EXPECT_EQ(road.gems.Value(), 30);
}

TEST_F(ChainOffers, AChestGoesToTheRewardScreenOverThePopupAndTheLastStepClosesItFirst) {
    using Rewards::ChestType;
    using Rewards::RewardPresentation;
    config._entries[0]._rewards = {
        RewardTest::Group({RewardTest::Entry(RewardType::Gems, 7)}, RewardPresentation::Chest, ChestType::Chest2),
        RewardTest::Group({RewardTest::Entry(RewardType::Gems, 3)})};
    config._entries[4]._rewards = config._entries[0]._rewards;
    auto& chain = Begin();
    RaiseState(GameState::Menu);
    chain.OnStepButtonClicked(0, nullptr);
    ASSERT_EQ(rewardScreen.shown.size(), 1u);
    EXPECT_TRUE(rewardScreen.shown[0].isChest);
    EXPECT_TRUE(rewardScreen.shown[0].keepUnderlyingPopupVisible);
    EXPECT_TRUE(chain.IsPlayingClaimSequence());
    chain.OnStepButtonClicked(1, nullptr); // ignored during the claim
    EXPECT_EQ(gateA.takes, 0);
    rewardScreen.GrantAndClose();
    rewardScreen.GrantAndClose(); // the step's second group follows on the screen
    EXPECT_EQ(road.gems.Value(), 10);
    EXPECT_FALSE(chain.IsPlayingClaimSequence());
    EXPECT_TRUE(screens->popup.open);

    // The last step's chest: the popup closes before the reward screen opens.
    for (int i = 1; i < 4; ++i) chain.OnStepButtonClicked(i, nullptr);
    const int closes = screens->popup.closes;
    chain.OnStepButtonClicked(4, nullptr);
    EXPECT_EQ(screens->popup.closes, closes + 1);
    EXPECT_FALSE(rewardScreen.shown.back().showOnTop);
}

TEST(ChainOfferRecord, StoredRecordsAreCheckedOnLoad) {
    using Chain::ChainOfferLocalStorage;
    EXPECT_EQ(ChainOfferLocalStorage::Parse(R"({"CurrentStepIndex":3,"PopupShown":true})"), (Chain::ChainOfferState{3, true}));
    EXPECT_EQ(ChainOfferLocalStorage::Parse("{}"), Chain::ChainOfferState{});
    for (const char* bad : {"", "[]", "nope", R"({"CurrentStepIndex":-1})", R"({"CurrentStepIndex":1.5})",
                            R"({"CurrentStepIndex":99999999999})", R"({"PopupShown":"yes"})"})
        EXPECT_FALSE(ChainOfferLocalStorage::Parse(bad)) << bad;
    EXPECT_EQ(ChainOfferLocalStorage::Parse(ChainOfferLocalStorage::ToJson({4, true})), (Chain::ChainOfferState{4, true}));
    // A record as earlier builds stored it is written back byte for byte.
    const std::string stored = R"({"CurrentStepIndex":2,"PopupShown":false})";
    EXPECT_EQ(ChainOfferLocalStorage::ToJson(ChainOfferLocalStorage::Parse(stored).value()), stored);
}

} // namespace
