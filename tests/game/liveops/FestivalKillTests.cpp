// A player killed at random moments around event pass claims: a tier's mark and its queued reward
// are saved together or not at all, so the queue holds exactly one reward per tier claimed. And a
// buyer of the festival's bundle killed likewise: every bundle the store completed is queued once.
#include "FestivalTestSupport.h"
#include "../store/StoreTestSupport.h"

#include "engine/storage/KeyValueStore.h"
#include "game/shell/storage/PrefsInt.h"
#include "tests/game/economy/KillRound.h"
#include "tests/game/analytics/QuietAnalytics.h"

#include <cstdlib>
#include <random>
#include <set>
#include <unistd.h>

using namespace FestivalTest;

namespace {

// The player loop writes under this id and the check loads under it, so both sides must share it.
constexpr const char* Id = "farm_fest1";

// The killed player and the surviving test each open the same prefs.db through here, which is how
// one sees what the other managed to save.
void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
}

// Tier i needs i points, so the first is reached with none and one more point reaches one more
// tier. No video targets are given, so each tier has 0.
EventPassRemoteData LongTrack() {
    std::vector<int> thresholds;
    for (int i = 0; i < EventPassLocalStorage::MaxTiers; ++i) thresholds.push_back(i);
    return Track(thresholds);
}

// Plays one short session per turn: a new controller, at most one point earned, one claim, then an
// acknowledgement. It ends by being killed, or by _exit(2) when an acknowledgement cannot be
// written; _exit runs no destructors, so nothing is tidied up on the way out.
[[noreturn]] void PlayerLoop(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    ShellTest::FakeClock device{At("2026-03-04T12:00:00Z")};
    GameTime::Reload();
    RewardTest::Road road;
    Currency points{"_event_progress", "EventProgress"};
    const EventPassRemoteData remote = LongTrack();
    EventPassConfig config;
    config._instanceId = Id;
    config._eventCurrency = &points;
    // The controller gets a pointer to the local track, so the track is declared outside the loop
    // and outlives each controller.
    config._remoteSource = [&remote] { return &remote; };
    OfferTest::RewardScreen rewardScreen;
    OfferTest::NoFlights flights;
    Rewards::RewardGranterController granter(road.service, rewardScreen, flights, *road.skins);
    Store::EventPassPremiumPurchasedEvent premium;
    premium.instanceId = Id;
    // One byte says that setting up is done; the eight-byte numbers that follow count finished
    // sessions.
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        EventPassLocalStorage storage;
        Screens screens;
        AnalyticsTest::QuietAnalytics analytics;
        EventPassController controller({&config}, storage, granter, road.currencies, screens.Views(), nullptr, analytics.facade);
        controller.Start();
        controller.StartWindow(Id, At("2026-03-02T00:00:00Z"), At("2026-03-09T00:00:00Z"));
        // Raised in each session, so premium claims can go on even when a kill came before an
        // earlier purchase was stored.
        EventBus<Store::EventPassPremiumPurchasedEvent>::Raise(premium);
        auto* service = controller.GetService(Id);
        // The last tier needs MaxTiers - 1 points, so earning can stop at MaxTiers with the whole
        // track reached.
        if (service->Points() < EventPassLocalStorage::MaxTiers)
            EventBus<CurrencyTransactionEvent>::Raise(
                CurrencyTransactionEvent(&points, TransactionType::earn, 1, "pickup", "", "", "", false));
        const auto& s = service->GetState();
        // Tiers are claimed in order without gaps, so the number claimed is also the index of the
        // next. From 0 free and 0 premium the turns go free 0, premium 0, free 1, premium 1, which
        // lets a kill land on either lane.
        const int freeNext = static_cast<int>(s.ClaimedFreeTierIndices.size());
        const int premiumNext = static_cast<int>(s.ClaimedPremiumTierIndices.size());
        if (freeNext <= premiumNext) controller.TryClaimFree(Id, freeNext, false);
        else controller.TryClaimPremium(Id, premiumNext, false);
        // Dispose comes before the next controller is made, so that two of them do not answer the
        // same bus events. The session is acknowledged after that, when its claim has been made.
        controller.Dispose();
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

constexpr const char* CompletedBundlesKey = "kill_completed_bundles";

// The shipped store with the festival's pass listening for its bundle, as at a game start: the
// controller is made before the store grants what the last session left unfinished.
struct BundleShop : StoreTest::Shop {
    Currency points{"_event_progress", "EventProgress"};
    const EventPassRemoteData remote = Track({100, 250});
    EventPassConfig config;
    OfferTest::RewardScreen rewardScreen;
    OfferTest::NoFlights flights;
    // Takes references to the screen and the flights, so both are declared before it.
    Rewards::RewardGranterController granter{road.service, rewardScreen, flights, *road.skins};
    EventPassLocalStorage storage;
    Screens screens;
    AnalyticsTest::QuietAnalytics analytics;
    std::unique_ptr<EventPassController> controller;
    // Makes the controller but does not start it: the buyer's loop starts it after the unfinished
    // purchases are processed.
    BundleShop() : Shop(Write) {
        config._instanceId = Id;
        config._eventCurrency = &points;
        config._remoteSource = [this] { return &remote; };
        controller = std::make_unique<EventPassController>(std::vector<EventPassConfig*>{&config}, storage, granter,
                                                           road.currencies, screens.Views(), nullptr, analytics.facade);
        Product(Store::ShippedProductIds::FarmFestBundle).SetOwnerCheck([] { return true; });
    }
    ~BundleShop() { controller->Dispose(); }
    // Hands the same counter key to each receipt. The bundle is the one product bought here, so a
    // single number is enough to compare with the queue.
    static void Write(const std::string& text) {
        StoreTest::WriteCountingReceipts(text, [](const Engine::LocalTestStore::Receipt&) { return CompletedBundlesKey; });
    }
    // Counts transactions by the bundle's location, leaving out other rewards; no stored queue
    // counts as zero.
    std::size_t QueuedBundles() const {
        const auto queue = road.service.LoadPendingRewards();
        std::size_t n = 0;
        if (queue)
            for (const auto& t : queue->Transactions) n += t.Location == "farmfest_bundle_offer" ? 1 : 0;
        return n;
    }
};

[[noreturn]] void BundleBuyerLoop(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    BundleShop shop;
    // Purchases left over from the last kill are settled before the first new one.
    shop.service.ProcessUnfinished();
    shop.controller->Start();
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        // A separate exit code tells a failed purchase from a failed acknowledgement. Either way
        // the process ends by itself, which the test reports as a failure.
        if (shop.Buy(Store::ShippedProductIds::FarmFestBundle).status != Engine::PurchaseStatus::Success) _exit(4);
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(FestivalKillTest, EveryCompletedBundlePurchaseQueuesItsRewardExactlyOnce) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    // At least one round is played: a value that atoi reads as 0 or less becomes 1.
    const int rounds = env ? std::max(1, std::atoi(env)) : 60;
    // The fixed seed repeats the random numbers from run to run, though the exact point a kill
    // hits still depends on timing.
    std::mt19937 random(8103);
    int progressed = 0, leftUnfinished = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 4, 800, [&](int ackFd) { BundleBuyerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "buyer ended by itself in round " << round;
        if (killed.lastStep > 0) ++progressed;
        OpenStore(dir.Path());
        {
            BundleShop shop;
            // Counted before ProcessUnfinished, which is expected to empty the list.
            leftUnfinished += static_cast<int>(shop.platform.UnfinishedTransactions().size());
            shop.service.ProcessUnfinished();
            ASSERT_TRUE(shop.platform.UnfinishedTransactions().empty());
            // Both numbers grow over the rounds because the folder is shared, so a bundle lost or
            // queued twice in one round would still show in later ones.
            ASSERT_EQ(shop.QueuedBundles(), static_cast<std::size_t>(LocalStorage::GetInt(CompletedBundlesKey, 0)))
                << "round " << round;
        }
        // Comes after the shop's block has closed and before the store is taken away, so the next
        // round starts with neither.
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    // These two keep the test from passing idly: over half the rounds must finish a purchase, and
    // at least one kill must leave a purchase to recover.
    EXPECT_GT(progressed, rounds / 2);
    EXPECT_GT(leftUnfinished, 0);
}

TEST(FestivalKillTest, EveryClaimedTierQueuesExactlyOneReward) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 100;
    std::mt19937 random(4242);
    std::size_t lastClaims = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 2, 3000, [&](int ackFd) { PlayerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "the player ended by itself in round " << round;
        OpenStore(dir.Path());
        {
            RewardTest::Road road;
            const auto state = EventPassLocalStorage().Load(Id);
            const auto queue = road.service.LoadPendingRewards();
            // Multisets keep duplicates, so a tier queued twice fails the comparison; a plain set
            // would hide it.
            std::multiset<std::string> queued, claimed;
            if (queue)
                for (const auto& t : queue->Transactions) queued.insert(t.Reason);
            if (state) {
                // Each claimed tier is turned into the reason its reward carries in the queue,
                // with the flag telling premium from free. With no saved state the set stays empty
                // and the queue must be empty too.
                for (int t : state->ClaimedFreeTierIndices)
                    claimed.insert(Analytics::AnalyticsConstants::FarmFest::MilestoneReason(t, false));
                for (int t : state->ClaimedPremiumTierIndices)
                    claimed.insert(Analytics::AnalyticsConstants::FarmFest::MilestoneReason(t, true));
            }
            ASSERT_EQ(queued, claimed) << "round " << round;
            // A kill may stop the next claim but must not undo one seen in an earlier round.
            ASSERT_GE(claimed.size(), lastClaims) << "round " << round;
            lastClaims = claimed.size();
        }
        LocalStorage::SetStore(nullptr);
    }
    EXPECT_GT(lastClaims, 10u) << "the player hardly ever got anywhere";
    RecordProperty("claims", static_cast<int>(lastClaims));
}
