// Offers sold through the real store, their buyers killed at random moments: every purchase the
// store completed is paid exactly once, also when the kill fell between the payment and the grant
// and the game comes back after the offer's window has closed. The store's receipts count the
// completed purchases in their own write, so that count is the truth to check against.
#include "TimedOfferTestSupport.h"

#include "engine/services/LocalTestStore.h"
#include "engine/storage/KeyValueStore.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/liveops/StoreOfferProduct.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/StoreService.h"
#include "tests/game/economy/KillRound.h"
#include "tests/game/store/StoreTestSupport.h"
#include "tests/game/analytics/QuietAnalytics.h"

#include <cstdlib>
#include <optional>
#include <random>
#include <unistd.h>

using namespace TimedOfferTest;

namespace {

constexpr const char* PaidKey = "kill_paid";
constexpr const char* WeekKey = "kill_week";
constexpr std::int32_t BankSize = 10;
constexpr std::int64_t WeekTicks = 7 * TimeSpan::TicksPerDay;

void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
}

int Rounds() {
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    return env ? std::max(1, std::atoi(env)) : 60;
}

// The store of one session: the shipped catalogue with the offer's product, the local store whose
// receipts count each completed purchase, and the purchase service.
struct Storefront {
    std::unique_ptr<Store::ProductCatalog> catalog;
    Engine::LocalTestStore platform;
    Store::ImmediateGrantEffects effects;
    Store::StoreService service;
    LiveOps::StoreOfferProduct product;

    Storefront(RewardTest::Road& road, const char* id, Store::OfferProductData::Offer offer)
        : catalog(Store::BuildShippedCatalog(road.currencies)),
          platform(
              [this](const std::string& pid) -> std::optional<Engine::LocalTestStore::Product> {
                  auto* p = catalog->FindById(pid);
                  if (!p) return std::nullopt;
                  return Engine::LocalTestStore::Product{p->ID(), p->Type(), p->ListPrice()};
              },
              {[] { return LocalStorage::GetString(StoreTest::ReceiptsKey, ""); },
               [](const std::string& text) { StoreTest::WriteCountingReceipts(text, [](const auto&) { return PaidKey; }); }}),
          service(platform, *catalog, effects, road.service), product(Add(*catalog, id, offer), service) {
        catalog->SetPriceSource([this](const std::string& pid) { return platform.Price(pid); });
    }
    static Store::IAPProductData& Add(Store::ProductCatalog& catalog, const char* id, Store::OfferProductData::Offer offer) {
        Store::IAPProductData::Fields f;
        f.assetName = f.id = id;
        f.listPrice = {"€2.99", 2.99, "EUR"};
        return catalog.Add(std::make_unique<Store::OfferProductData>(std::move(f), offer));
    }
};

// The next session's week, counted on from the last one that began.
std::int64_t NextWeek() {
    const std::int64_t week = LocalStorage::GetInt(WeekKey, 0);
    LocalStorage::SetInt(WeekKey, static_cast<int>(week + 1));
    return week;
}

// A session that starts while the coin rush is closed (what the store left unfinished is granted
// then), and, when buying, goes on into the next window and buys it.
void CoinRushSession(RewardTest::Road& road, bool buy) {
    Clock clock;
    Screens screens;
    RewardScreen rewardScreen;
    NoFlights flights;
    Storefront shop(road, "com.test.coin_rush", Store::OfferProductData::Offer::ScheduledOffer);
    CoinRush::CoinRushConfig config;
    config._offerId = "coin_rush";
    config._scheduleDataSetId = "CoinRush";
    config._iapProduct = &shop.product;
    config._rewards = {RewardTest::Group({RewardTest::Entry(Rewards::RewardType::Gems, 40)})};
    // Windows of two days from Wednesday 7 January 2026, one a week: Saturday is closed.
    const std::int64_t week = NextWeek();
    DateTime now = At("2026-01-10T10:00:00Z") + TimeSpan{week * WeekTicks};
    DeviceClock::SetSource([&now] { return now; });
    Rewards::RewardGranterController granter(road.service, rewardScreen, flights, *road.skins);
    AnalyticsTest::QuietAnalytics analytics;
    CoinRush::CoinRushController offer(config, clock, screens, granter, road.levels, nullptr, analytics.facade);
    offer.Initialize();
    offer.Start();
    shop.service.ProcessUnfinished();
    if (buy) {
        now = At("2026-01-14T10:00:00Z") + TimeSpan{week * WeekTicks};
        offer.EvaluateNow();
        offer.RequestPurchase(nullptr, "kill");
    }
    offer.Dispose();
    DeviceClock::SetSource({});
}

// A session that starts between two bank windows and, when buying, fills the next one and takes it.
void PiggySession(RewardTest::Road& road, bool buy) {
    DeviceTime time;
    PiggyScreens screens;
    Storefront shop(road, "com.test.piggy", Store::OfferProductData::Offer::PiggyBank);
    Piggy::PiggyBankConfig config;
    config._minRunsToUnlock = Runtime::Utils::Database::OverrideInfoInt{false, 0, {}};
    config._levels.assign(3, Piggy::PiggyBankLevelData{&shop.product, BankSize, BankSize, 86400, "", "chest"});
    road.levels.index = 1;
    // Five days open from Monday 5 January 2026, then two closed: Saturday is closed.
    const std::int64_t week = NextWeek();
    DateTime now = At("2026-01-10T10:00:00Z") + TimeSpan{week * WeekTicks};
    DeviceClock::SetSource([&now] { return now; });
    Piggy::PiggyBankLocalStorage storage;
    Piggy::PiggyBankRunGateLocalStorage gate;
    Piggy::PiggyBankService service(config.Levels(), time, storage);
    Piggy::PiggyBankRewardScreenController rewards(screens);
    AnalyticsTest::QuietAnalytics analytics;
    Piggy::PiggyBankController bank(config, service, time, screens, road.currencies, rewards, road.levels, gate, nullptr,
                                    analytics.facade);
    bank.Initialize();
    rewards.Start();
    bank.Start();
    shop.service.ProcessUnfinished();
    if (buy) {
        now = At("2026-01-12T10:00:00Z") + TimeSpan{week * WeekTicks};
        bank.Advance(1);
        EventBus<CurrencyTransactionEvent>::Raise(
            CurrencyTransactionEvent(&road.tickets, TransactionType::spend, BankSize, "kill", "", "", "", true));
        bank.OnBuyClicked();
    }
    bank.Dispose();
    rewards.Dispose();
    DeviceClock::SetSource({});
}

// The data sets of one kind of offer (the registry holds one set at a time).
struct OfferData {
    std::optional<DataSets> scheduled;
    std::optional<TimedDataSets> timed;
    OfferData(const std::filesystem::path& folder, bool isTimed) {
        if (isTimed) timed.emplace(folder / "timed", ShippedChain, ShippedPiggy, ShippedBlackFriday);
        else scheduled.emplace(folder / "scheduled", ShippedCoinRush, ShippedChristmas);
    }
};

[[noreturn]] void Buyer(const std::filesystem::path& folder, int ackFd, void (*session)(RewardTest::Road&, bool), bool timed) {
    OpenStore(folder);
    OfferData data(folder, timed);
    RewardTest::Road road;
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        session(road, true);
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

std::int64_t QueuedGems(RewardTest::Road& road) {
    std::int64_t gems = 0;
    if (const auto queue = road.service.LoadPendingRewards())
        for (const auto& group : queue->Rewards)
            for (const auto& entry : group.Rewards) gems += entry.Amount;
    return gems;
}

int UnfinishedReceipts() {
    int open = 0;
    for (const auto& r : Engine::LocalTestStore::ParseReceipts(LocalStorage::GetString(StoreTest::ReceiptsKey, "")))
        open += !r.finished;
    return open;
}

struct PaidOffer {
    const char* name;
    bool timed;
    void (*session)(RewardTest::Road&, bool);
    // What the player holds from the offer, in purchases.
    std::int64_t (*paid)(RewardTest::Road&);
};

} // namespace

TEST(PaidOfferKillTest, EveryCompletedPurchaseOfAnOfferIsPaidOnceEvenAfterItsWindowClosed) {
    const PaidOffer offers[] = {
        {"coin rush", false, CoinRushSession, [](RewardTest::Road& road) { return QueuedGems(road) / 40; }},
        {"piggy bank", true, PiggySession,
         [](RewardTest::Road& road) -> std::int64_t { return road.tickets.Value() / BankSize; }},
    };
    for (const auto& offer : offers) {
        SCOPED_TRACE(offer.name);
        TestSupport::TempDir dir;
        std::mt19937 random(4711);
        std::int64_t progress = 0;
        int leftUnfinished = 0;
        const int rounds = Rounds();
        for (int round = 1; round <= rounds; ++round) {
            const auto killed = EconomyTest::KillRound(random, 2, 30000,
                                                       [&](int ackFd) { Buyer(dir.Path(), ackFd, offer.session, offer.timed); });
            ASSERT_TRUE(killed.killed) << "the buyer ended by itself in round " << round;
            OpenStore(dir.Path());
            {
                OfferData data(dir.Path(), offer.timed);
                RewardTest::Road road;
                leftUnfinished += UnfinishedReceipts();
                // The next start, past the window the purchase was made in.
                offer.session(road, false);
                const std::int64_t completed = LocalStorage::GetInt(PaidKey, 0);
                ASSERT_EQ(offer.paid(road), completed) << "round " << round;
                ASSERT_GE(completed, progress) << "round " << round;
                progress = completed;
            }
            PrefsInt::EndAllSessions();
            LocalStorage::SetStore(nullptr);
        }
        EXPECT_GT(progress, rounds / 4) << "the buyer hardly ever got anywhere";
        // Some kills must have fallen between the payment and the grant.
        EXPECT_GT(leftUnfinished, 0);
    }
}
