// The festival on screen: the tier cells' looks by state, the popup's ended flow with its last
// chance, and the menu button's messages.
#include "FestivalTestSupport.h"
#include "../store/StoreTestSupport.h"
#include "tests/game/ui/UiTestFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticleSystem.h"
#include "game/liveops/festival/ui/FestivalViews.h"
#include "game/ui/PopupManager.h"
#include "tests/game/analytics/QuietAnalytics.h"

namespace {

using namespace FestivalTest;
using namespace Frostmere::Runtime::Features::LiveOps::EventPass::UI;

// Buying succeeds at once: the purchase event goes out on the bus within the call. There is no
// pending or failed purchase here.
struct Store final : IPremiumLaneStore {
    int bought = 0;
    std::string PriceText() const override { return ""; }
    void Buy(const std::string&) override {
        ++bought;
        // Written with its full namespace because this struct is itself called Store.
        Frostmere::Store::EventPassPremiumPurchasedEvent e;
        e.instanceId = "farm_fest1";
        EventBus<Frostmere::Store::EventPassPremiumPurchasedEvent>::Raise(e);
    }
};

// Says that no event level is running, but keeps the key it was asked to load and counts the
// returns to the normal game.
struct NoEventLevels final : Levels::ITimeLimitedEventLevelsManager {
    std::string key;
    int backToNormal = 0;
    const std::string& CurrentEventRunKey() const override { return key; }
    void LoadEventLevel(const std::string& k, const std::vector<UpgradePrefsInt*>&, const std::string&,
                        const std::string&) override {
        key = k;
    }
    void BackToNormalGame() override { ++backToNormal; }
    bool IsEventActive() const override { return false; }
};

class FestivalViews : public UiTestFixture {
protected:
    ShellTest::TempStorage store;
    ShellTest::FakeClock device{At("2026-03-04T12:00:00Z")};
    RewardTest::Road road;
    Currency points{"_event_progress", "EventProgress"};
    // Just the first tier has a video target, so a locked premium reward on the other two has no
    // video path.
    EventPassRemoteData remote = Track({100, 250, 500}, {3, 0, 0});
    EventPassConfig config;
    OfferTest::RewardScreen rewardScreen;
    OfferTest::NoFlights flights;
    Rewards::RewardGranterController granter{road.service, rewardScreen, flights, *road.skins};
    EventPassLocalStorage storage;
    Screens screens;
    Store premium;
    Videos videos;
    NoEventLevels levels;
    AnalyticsTest::QuietAnalytics analytics;
    std::unique_ptr<EventPassController> controller;
    Frostmere::UI::PopupManager* manager = nullptr;
    FarmFestPopup* popup = nullptr;
    FarmFestLeavingPopup* leaving = nullptr;
    // The festival's popups by the names the remote data gives them, as the game finds them.
    struct OwnPopups final : IFestivalPopups {
        // Both stay null until the constructor has built the popups. A lookup under another id
        // also gives null, so the caller sees a missing popup.
        FarmFestPopup* main = nullptr;
        FarmFestLeavingPopup* last = nullptr;
        FarmFestPopup* Festival(const std::string& id) const override {
            return main && main->GetPopupId() == id ? main : nullptr;
        }
        FarmFestIntroPopup* Intro(const std::string&) const override { return nullptr; }
        FarmFestLeavingPopup* Leaving(const std::string& id) const override {
            return last && last->GetPopupId() == id ? last : nullptr;
        }
    } own;
    Engine::Text* collectLabel = nullptr;
    Engine::UiParticleSystem* confetti = nullptr;

    FestivalViews() {
        GameTime::Reload();
        config._instanceId = "farm_fest1";
        config._eventCurrency = &points;
        config._remoteSource = [this] { return &remote; };
        // The pass is started and its window opened before any popup exists, so the popups are
        // built over a running event.
        controller = std::make_unique<EventPassController>(std::vector<EventPassConfig*>{&config}, storage, granter,
                                                           road.currencies, screens.Views(), &videos, analytics.facade);
        controller->Start();
        EnterMenu();
        controller->StartWindow("farm_fest1", At("2026-03-02T00:00:00Z"), At("2026-03-09T00:00:00Z"));

        auto& root = Rect(nullptr, "Popups");
        // Stays inactive while parts, ids and manager are added, and is switched on when they are
        // in place, so nothing under it starts half built.
        root.SetActive(false);
        auto& main = Rect(&root, "FarmFest");
        FarmFestPopup::Parts parts;
        parts.holder = &Rect(&main, "Track");
        parts.content = parts.holder->GetComponent<Engine::RectTransform>();
        // The popup calls this when it needs a cell; the index is ignored because all the cells
        // are built alike.
        parts.makeCell = [this](Engine::GameObject& holder, int) -> EventPassMilestoneWidget& { return Cell(holder); };
        collectLabel = &Rect(&main, "CollectLabel").AddComponent<Engine::Text>();
        // A known starting text, so a test can see the popup replace it.
        collectLabel->SetText("COLLECT ALL");
        parts.collectAllLabel = collectLabel;
        confetti = &Rect(&main, "Confetti").AddComponent<Engine::UiParticleSystem>();
        // Five particles that live 30 seconds outlast the steps taken by the tests, so a burst can
        // be counted exactly.
        confetti->settings.burstCount = 5;
        confetti->settings.lifetime = {30, 30};
        parts.completedParticles.push_back(confetti);
        popup = &main.AddComponent<FarmFestPopup>();
        popup->SetPopupId("FarmFest");
        popup->SetParts(parts);
        auto& last = Rect(&root, "FarmFestLeaving");
        FarmFestLeavingPopup::Parts lastParts;
        lastParts.single.container = &Rect(&last, "Single");
        lastParts.singleRow = &Rect(lastParts.single.container, "Row").AddComponent<RewardRow>();
        lastParts.multi.container = &Rect(&last, "Multi");
        lastParts.rowsHolder = &Rect(lastParts.multi.container, "List");
        // Each row gets its own plus sign, which the popup can then show or hide by the row's
        // place.
        lastParts.makeRow = [this](Engine::GameObject& holder) -> RewardRow& {
            auto& row = Rect(&holder, "Row").AddComponent<RewardRow>();
            row.SetPlusSign(&Rect(&row.GetGameObject(), "Plus"));
            return row;
        };
        leaving = &last.AddComponent<FarmFestLeavingPopup>();
        leaving->SetPopupId("FarmFestLeaving");
        leaving->SetParts(lastParts);
        leaving->Construct(&premium);
        manager = &root.AddComponent<Frostmere::UI::PopupManager>();
        root.SetActive(true);
        // Constructed after the root is active, with the same config object the controller was
        // given, so both speak of one pass.
        popup->Construct(controller.get(), &config, &levels, &granter, manager, &premium);
        own.main = popup;
        own.last = leaving;
        popup->SetFestivalPopups(&own);
    }
    // The controller is told to stop while the popups, storage and granter it works with still
    // exist.
    ~FestivalViews() override { controller->Dispose(); }

    // Builds one tier with the parts these tests look at. They find some of them by name, such as
    // Skin, Video, Icon and PremiumChest, so a renamed child here breaks those lookups.
    EventPassMilestoneWidget& Cell(Engine::GameObject& holder) {
        auto& cell = Rect(&holder, "Tier");
        EventPassMilestoneWidget::Parts parts;
        parts.free.button = &Rect(&cell, "Free").AddComponent<Engine::Button>();
        parts.premium.button = &Rect(&cell, "Premium").AddComponent<Engine::Button>();
        parts.rvBadge = &Rect(&cell, "Video");
        parts.rvIcon = &Rect(parts.rvBadge, "Icon").AddComponent<Engine::Image>();
        parts.skinRoot = &Rect(&cell, "Skin");
        parts.skinIcon = &Rect(parts.skinRoot, "Icon").AddComponent<Engine::Image>();
        parts.skinIcon->SetColor({0, 0, 0, 1}); // the silhouette's scene colour
        parts.premium.chest = &Rect(&cell, "PremiumChest");
        auto& widget = cell.AddComponent<EventPassMilestoneWidget>();
        widget.SetParts(parts);
        return widget;
    }
    void Earn(int amount) {
        EventBus<CurrencyTransactionEvent>::Raise(
            CurrencyTransactionEvent(&points, TransactionType::earn, amount, "pickup", "", "", "", false));
    }
    // Counts the rewards waiting in the stored queue; no queue counts as 0.
    std::size_t Queued() {
        auto q = road.service.LoadPendingRewards();
        return q ? q->Rewards.size() : 0;
    }
};

TEST_F(FestivalViews, TierCellsShowEachLaneByItsState) {
    // 260 points reach the tiers at 100 and 250 but not the one at 500.
    Earn(260);
    manager->Enqueue("FarmFest", "main_screen_button");
    Step(0.5);
    ASSERT_EQ(popup->Cells().size(), 3u);
    // Claimed while the popup is open, so the cells have to follow the change without being built
    // again.
    controller->TryClaimFree("farm_fest1", 0, false);
    const auto& first = popup->Cells()[0]->Showing();
    EXPECT_TRUE(first.freeClaimed);
    EXPECT_TRUE(first.premiumLocked);
    EXPECT_TRUE(first.rvBadge);
    EXPECT_EQ(first.rvText, "0/3");
    const auto& second = popup->Cells()[1]->Showing();
    EXPECT_TRUE(second.freeReached);
    EXPECT_FALSE(second.rvBadge) << "videos go one tier at a time";
    EXPECT_FALSE(popup->Cells()[2]->Showing().freeReached);
    // What remains is the second tier's free reward: the first is claimed, premium is locked and
    // the third tier is not reached.
    EXPECT_EQ(popup->CollectableCount(), 1);

    // A locked premium tap on a reached tier with no video path previews and asks for the buy button.
    popup->Cells()[1]->PressPremium();
    EXPECT_EQ(popup->Cells()[1]->LastPreview(), "premium");
    popup->Cells()[1]->PressFree();
    EXPECT_TRUE(popup->Cells()[1]->Showing().freeClaimed) << "claimed and shown over the popup";
    // One showing for two claims: the direct claim above passed false and put nothing on the
    // reward screen, while the press did.
    EXPECT_EQ(rewardScreen.shown.size(), 1u);
}

TEST_F(FestivalViews, APremiumRiderIsASilhouetteUntilItsTierGivesIt) {
    // The controller reads the track through a pointer to this object, so the change is made
    // before the popup is opened.
    remote.Milestones[1].PremiumRewards = {Rewards::RewardPresentation::Normal,
                                           Rewards::ChestType::None,
                                           {Rewards::RewardEntry{Rewards::RewardType::Skin, 999, 0, Rewards::ChestType::None}}};
    config._skins = road.skins.get(); // rider 999 is nobody's yet
    // Premium is bought first, so the rider is hidden for not being owned and not because the lane
    // is locked.
    EventBus<Frostmere::Store::EventPassPremiumPurchasedEvent>::Raise([] {
        Frostmere::Store::EventPassPremiumPurchasedEvent e;
        e.instanceId = "farm_fest1";
        return e;
    }());
    Earn(260);
    manager->Enqueue("FarmFest", "main_screen_button");
    Step(0.5);
    auto* cell = popup->Cells()[1];
    // The icon itself is read as well as the cell's flags, to see that the flag reaches the colour
    // on screen.
    auto* icon = cell->GetGameObject().FindChild("Skin")->FindChild("Icon")->GetComponent<Engine::Image>();
    EXPECT_TRUE(cell->Showing().skin);
    EXPECT_TRUE(cell->Showing().skinSilhouette);
    EXPECT_TRUE(cell->Showing().skinOnly) << "a rider alone hides the chest";
    EXPECT_FALSE(cell->GetGameObject().FindChild("PremiumChest")->ActiveSelf());
    EXPECT_EQ(icon->GetColor(), (Engine::Color{0, 0, 0, 1}));
    EXPECT_FALSE(popup->Cells()[0]->Showing().skin) << "no rider on that tier";
    // Claiming gives the rider, and the open cell turns from black to full colour without the
    // popup being reopened.
    ASSERT_TRUE(controller->TryClaimPremium("farm_fest1", 1, false));
    EXPECT_TRUE(cell->Showing().skin) << "the rider stays on the tier that gave it";
    EXPECT_FALSE(cell->Showing().skinSilhouette);
    EXPECT_EQ(icon->GetColor(), (Engine::Color{1, 1, 1, 1}));
}

TEST_F(FestivalViews, TheVideoBadgeDimsAndPulsesWhileNoVideoIsReady) {
    // 120 points reach the first tier, the one with three videos to watch, and its premium reward
    // is locked, so the badge shows.
    Earn(120);
    manager->Enqueue("FarmFest", "main_screen_button");
    Step(0.5);
    auto* cell = popup->Cells()[0];
    auto* icon = cell->GetGameObject().FindChild("Video")->FindChild("Icon")->GetComponent<Engine::Image>();
    ASSERT_TRUE(cell->Showing().rvBadge);
    EXPECT_FALSE(cell->Showing().rvNotReady);
    // Nothing announces this change. The cell has to notice it by asking again, which is why a
    // short step follows.
    videos.ready = false;
    Step(0.1);
    EXPECT_TRUE(cell->Showing().rvNotReady) << "the badge watches readiness";
    EXPECT_NEAR(icon->GetColor().r, 0.55f, 1e-4f);
    // The dimming is there after the first step, while the pulse needs more time before the alpha
    // has dropped.
    Step(0.3);
    EXPECT_LT(icon->GetColor().a, 1.0f) << "its alpha pulses";
    cell->PressPremium();
    EXPECT_TRUE(videos.locations.empty()) << "no video to play: the badge shakes";
    videos.ready = true;
    Step(0.1);
    EXPECT_FALSE(cell->Showing().rvNotReady);
    // Both effects must be undone: the tint goes back to white and the alpha to 1, wherever the
    // pulse had got to.
    EXPECT_EQ(icon->GetColor(), (Engine::Color{1, 1, 1, 1}));
    // The same press that asked for nothing a moment ago now asks for exactly one video.
    cell->PressPremium();
    EXPECT_EQ(videos.locations.size(), 1u);
}

TEST_F(FestivalViews, TheCompletedTrackThrowsItsConfettiOnceShown) {
    // 600 points pass the last threshold of 500, so the whole track is reached.
    Earn(600);
    popup->ShowCompleted();
    EXPECT_FALSE(confetti->IsAlive()) << "not before the popup has come in";
    Step(1.0);
    EXPECT_TRUE(confetti->IsAlive());
    EXPECT_EQ(confetti->ParticleCount(), 5u);
    popup->Close();
    Step(1.0);
    // The burst would live for 30 seconds, so it is cleared by hand; otherwise its leftovers would
    // look like confetti from the next showing.
    confetti->Clear();
    manager->Enqueue("FarmFest", "main_screen_button");
    Step(1.0);
    EXPECT_FALSE(confetti->IsAlive()) << "an ordinary showing throws none";
}

TEST_F(FestivalViews, TheTrackScrollsFromTheTopToTheFirstRewardToCollect) {
    Earn(260);
    // With the first free reward taken and premium locked, the second tier, index 1, is the first
    // that has something to give.
    controller->TryClaimFree("farm_fest1", 0, false);
    manager->Enqueue("FarmFest", "main_screen_button");
    // Long enough for the popup to work out its target, yet short enough that the track has not
    // begun to move.
    Step(0.1);
    ASSERT_EQ(popup->ScrollTarget(), 1) << "the first tier with something to collect";
    const float target = popup->ScrollPosition();
    // The target is known before the scroll starts: 150 less 120 leaves 30.
    EXPECT_FLOAT_EQ(target, 150.0f - 120.0f) << "one row down, less the top margin";
    auto* content = popup->GetGameObject().FindChild("Track")->GetComponent<Engine::RectTransform>();
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0.0f) << "the scroll waits a moment";
    Step(1.0);
    EXPECT_NEAR(content->AnchoredPosition().y, target, 0.01f);
}

TEST_F(FestivalViews, TheEndedFlowQueuesWhatWasReachedAndOffersPremiumOnce) {
    Earn(260);
    // Six days from Wednesday noon is Tuesday noon, past the window's end on Monday.
    device.Advance(6 * 86400.0);
    popup->ShowEnded();
    Step(0.5);
    EXPECT_EQ(popup->AnalyticsName(), "farmfest_event_over");
    // Closing the ended popup starts the next step: the free rewards are queued and the leaving
    // popup opens with the premium ones.
    popup->Close();
    Step(0.5);
    EXPECT_EQ(Queued(), 2u) << "both reached free rewards, queued";
    EXPECT_EQ(leaving->ShownRows(), 2) << "two premium groups left behind";
    EXPECT_FALSE(leaving->ShowsSinglePanel()) << "two groups take the list";
    std::vector<RewardRow*> rows;
    // Inactive rows are included in the search, so two results mean that no spare rows were made.
    leaving->GetGameObject().FindChild("Multi")->GetComponentsInChildren(rows, true);
    ASSERT_EQ(rows.size(), 2u);
    for (auto* row : rows) EXPECT_TRUE(row->IsWiggling()) << "the shown rows' chests wiggle";
    EXPECT_FALSE(rows[0]->PlusSignShown());
    EXPECT_TRUE(rows[1]->PlusSignShown()) << "a plus between the groups";
    EXPECT_TRUE(controller->IsEventActive("farm_fest1")) << "waits for the last chance";
    // Declining ends the event. Until then the window is held open so that a purchase could still
    // count.
    leaving->NoThanks();
    Step(0.5);
    EXPECT_FALSE(controller->IsEventActive("farm_fest1"));
    EXPECT_FALSE(rewardScreen.shown.empty()) << "shown once the window closed";
    EXPECT_TRUE(storage.Load("farm_fest1")->ClaimedPremiumTierIndices.empty()) << "declined premium stays unclaimed";
}

TEST_F(FestivalViews, BuyingAtTheLastChanceClaimsThePremiumRewards) {
    Earn(260);
    device.Advance(6 * 86400.0);
    popup->ShowEnded();
    Step(0.5);
    popup->Close();
    Step(0.5);
    premium.Buy("farmfest_last_chance");
    Step(0.5);
    EXPECT_FALSE(controller->IsEventActive("farm_fest1"));
    // The two tiers reached with 260 points; buying premium does not hand out the third.
    EXPECT_EQ(storage.Load("farm_fest1")->ClaimedPremiumTierIndices, (std::vector<std::int32_t>{0, 1}));
    // A credit left in storage would carry the lane over to another window, so the purchase must
    // be used up here.
    EXPECT_FALSE(storage.HasPremiumCredit("farm_fest1")) << "the lane went to the ended window, not the next";
}

TEST_F(FestivalViews, EndedWithNothingLeftReadsContinue) {
    // No points were earned, so no tier was reached and there is nothing to collect when the
    // window ends.
    device.Advance(6 * 86400.0);
    popup->ShowEnded();
    Step(0.5);
    EXPECT_EQ(collectLabel->GetText(), popup->_continueLabel);
}

TEST_F(FestivalViews, TheMenuButtonsBubbleFollowsTheCount) {
    auto& button = Rect(nullptr, "FarmFestButton").AddComponent<FarmFestV2::UI::FarmFestV2MenuButton>();
    struct Case {
        int progress, target;
        const char* text;
    };
    // Each case sits on an edge. 14 of 30 is just under half and gets the plain text, 15 is
    // exactly half and names the 15 left, 28 leaves 2, and 29 takes the wording for a single run.
    for (const Case& c : {Case{14, 30, "Play x30 runs\nto unlock!"}, Case{15, 30, "Halfway! 15 more runs!"},
                          Case{28, 30, "Almost there! 2 more runs!"}, Case{29, 30, "Just 1 more run!"}})
        EXPECT_EQ(button.ProgressText(c.progress, c.target), c.text) << c.progress;
}

} // namespace

namespace {

// The last chance shows one group alone on its own panel, and any number of groups, all of them,
// on the list; a second showing reuses the list's rows.
TEST_F(FestivalViews, TheLastChanceShowsOneGroupAloneAndEveryGroupOfMany) {
    using namespace Frostmere::Runtime::Features::Rewards;
    // Makes n chest groups whose gems start at 5 and rise by one, so no two groups are alike.
    const auto groups = [](int n) {
        std::vector<LiveOpsReward> out;
        for (int i = 0; i < n; ++i)
            out.push_back(LiveOpsReward{
                RewardPresentation::Chest, ChestType::Chest2, {RewardEntry{RewardType::Gems, 5 + i, 0, ChestType::None}}});
        return out;
    };
    auto* single = leaving->GetGameObject().FindChild("Single");
    auto* multi = leaving->GetGameObject().FindChild("Multi");
    ASSERT_TRUE(single && multi);
    // The order matters: one group uses the single panel, eleven make the list grow, and three
    // then have to fit into rows that already exist.
    for (const int n : {1, 11, 3}) {
        SCOPED_TRACE(n);
        leaving->ShowLastChance(groups(n), {});
        Step(0.5);
        EXPECT_EQ(leaving->ShowsSinglePanel(), n == 1);
        EXPECT_EQ(single->ActiveSelf(), n == 1);
        EXPECT_EQ(multi->ActiveSelf(), n > 1);
        EXPECT_EQ(leaving->ShownRows(), n) << "every group left behind is shown";
        std::vector<RewardRow*> rows;
        // Just active rows are counted here. After eleven groups, the showing of three must leave
        // eight rows switched off.
        multi->GetComponentsInChildren(rows, false);
        EXPECT_EQ(static_cast<int>(rows.size()), n > 1 ? n : 0);
        // Closes the popup before the next turn, so each showing starts from a closed one.
        leaving->NoThanks();
        Step(0.5);
    }
    std::vector<RewardRow*> pooled;
    // Inactive rows are included this time. Eleven is the largest showing, so the last turn added
    // no row and threw none away.
    multi->GetComponentsInChildren(pooled, true);
    EXPECT_EQ(pooled.size(), 11u) << "the list's rows are kept and taken again";
}

} // namespace
