// The ticket multiplier: unlock by tiers, raise and lower, the per-run freeze; the tier data.
#include "game/economy/CollectTargetRegistry.h"
#include "game/economy/TicketMultiplier.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/currencies/Currency.h"

#include "game/shell/ShellTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Economy;

namespace {

// Checks how a ticket balance turns into a run multiplier and how the tier settings are read from
// JSON. The fixture holds what the service works from: tier data, balance, attempts, saved state
// and the event-level flag. Its tests change these after Make and watch the answers follow.
// BeginRun freezes the current choice and ResetRun drops it, so the order of those calls matters.
// The last test needs no service and feeds FromJson good and broken tiers.
struct Attempts final : IAttemptTracker {
    int total = 1;
    int CurrentLevelAttempts() const override { return total; }
    int TotalAttempts() const override { return total; }
};

class Multiplier : public ::testing::Test {
protected:
    Multiplier() {
        data->Enabled = true;
        data->EndScreenEnabled = true;
        // Each tier is the tickets needed, then the multiplier: 3 tickets give 2 and 10 give 5.
        // The larger tier comes first, so the result must not depend on ascending order.
        data->Tiers = {{10, 5}, {3, 2}};
    }
    std::unique_ptr<TicketMultiplierService> Make() {
        // The last argument is called back for the event flag, so a test can flip eventLevel after
        // the service is made.
        return std::make_unique<TicketMultiplierService>(config, tickets, &attempts, state, [this] { return eventLevel; });
    }
    ShellTest::TempStorage storage;
    std::optional<TicketsMultiplierRemoteData> data = TicketsMultiplierRemoteData{};
    TicketsMultiplierConfig config{[this] { return data; }};
    Currency tickets{"_sledpass", "Tickets"};
    Attempts attempts;
    TicketMultiplierState state;
    bool eventLevel = false;
};

} // namespace

TEST_F(Multiplier, UnlocksByTiersAndFollowsTheBalance) {
    auto service = Make();
    struct Step {
        int balance;
        bool unlocked;
        int reached, max;
    };
    // The rows run in sequence on one service, so each depends on those before it. The reached
    // multiplier keeps its highest value while the maximum is also capped by the balance: after 12
    // tickets have reached 5, a balance of 4 allows 4. One ticket keeps the unlock, but zero
    // clears it and puts the reached value back to 1.
    for (const Step& s : std::vector<Step>{
             {2, false, 1, 1}, {3, true, 2, 2}, {12, true, 5, 5}, {4, true, 5, 4}, {1, true, 5, 1}, {0, false, 1, 1}}) {
        tickets.SetValue(s.balance, false, true);
        EXPECT_EQ(service->IsEligible(), s.unlocked) << s.balance;
        EXPECT_EQ(state.ReachedMultiplier(), s.reached) << s.balance;
        EXPECT_EQ(service->MaxMultiplier(), s.max) << s.balance;
    }
    // The unlock is kept on the device.
    tickets.SetValue(12, false, true);
    storage.Reopen();
    EXPECT_TRUE(LocalStorage::GetBool(TicketMultiplierState::UnlockedKey, false));
    EXPECT_EQ(LocalStorage::GetInt(TicketMultiplierState::ReachedMultiplierKey, 0), 5);
}

TEST_F(Multiplier, ChoiceIsClampedAndFrozenForTheRun) {
    auto service = Make();
    int changed = 0;
    auto keep1 = service->Changed().Add([&] { ++changed; });
    tickets.SetValue(12, false, true);
    changed = 0;
    service->Decrease();
    EXPECT_EQ(changed, 0);
    for (int i = 0; i < 6; ++i) service->Increase();
    EXPECT_EQ(service->CurrentMultiplier(), 5);
    EXPECT_EQ(changed, 4); // the fifth and sixth change nothing
    EXPECT_FALSE(service->CanIncrease());

    service->BeginRun();
    EXPECT_EQ(service->RunMultiplier(), 5);
    EXPECT_TRUE(service->IsActiveForRun());
    // Lowering the choice during a run moves only the current value; the 5 taken by BeginRun stays
    // until ResetRun.
    service->Decrease();
    EXPECT_EQ(service->CurrentMultiplier(), 4);
    EXPECT_EQ(service->RunMultiplier(), 5);
    service->ResetRun();
    EXPECT_EQ(service->RunMultiplier(), 1);

    tickets.SetValue(3, false, true);
    EXPECT_EQ(service->CurrentMultiplier(), 3); // the balance caps the choice

    // Not available: a single ticket, an event level, no attempt yet, the feature off.
    tickets.SetValue(1, false, true);
    EXPECT_EQ(service->CurrentMultiplier(), 1);
    tickets.SetValue(12, false, true);
    service->SetSelected(4);
    eventLevel = true;
    EXPECT_EQ(service->CurrentMultiplier(), 1);
    eventLevel = false;
    attempts.total = 0;
    EXPECT_EQ(service->CurrentMultiplier(), 1);
    attempts.total = 3;
    // The chosen 4 comes back, so being unavailable hides the choice without erasing it.
    EXPECT_EQ(service->CurrentMultiplier(), 4);
    data.reset(); // the data set is missing or not built: off, never a crash
    EXPECT_FALSE(service->IsAvailable());
    EXPECT_EQ(service->CurrentMultiplier(), 1);
    EXPECT_FALSE(service->IsEndScreenEnabled());
    EXPECT_EQ(config.UnlockTickets(), 2147483647);

    // The bonus is what comes on top of the base amount: 150 times 3, less 150, is 300. A
    // multiplier of 0 gives 0 and not a negative amount, and a result too large for an int stops
    // at its maximum.
    EXPECT_EQ(TicketMultiplierService::BonusAmount(150, 3), 300);
    EXPECT_EQ(TicketMultiplierService::BonusAmount(150, 1), 0);
    EXPECT_EQ(TicketMultiplierService::BonusAmount(150, 0), 0);
    EXPECT_EQ(TicketMultiplierService::BonusAmount(2000000000, 5), 2147483647);
}

TEST(TicketsMultiplierData, TiersOutOfRangeAreLeftOut) {
    const auto document = nlohmann::json::parse(R"({
        "Enabled": true, "EndScreenEnabled": "yes",
        "Tiers": [{"Tickets": 3, "Multiplier": 2}, {"Tickets": -1, "Multiplier": 3}, {"Tickets": 5, "Multiplier": 0},
                  {"Tickets": 5, "Multiplier": 1000}, {"Tickets": 99999999999, "Multiplier": 2}, {"Tickets": 8},
                  "tier", {"Tickets": 10, "Multiplier": 4}]})");
    std::string problem;
    auto data = TicketsMultiplierRemoteData::FromJson(document, &problem);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->Enabled);
    EXPECT_FALSE(data->EndScreenEnabled);
    // Of the eight entries only the first and the last are kept. A bad tier is dropped without
    // failing the whole document, yet problem is still filled.
    ASSERT_EQ(data->Tiers.size(), 2u);
    EXPECT_EQ(data->Tiers[1].Tickets, 10);
    EXPECT_EQ(data->Tiers[1].Multiplier, 4);
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(TicketsMultiplierRemoteData::FromJson(nlohmann::json::array()));
    auto empty = TicketsMultiplierRemoteData::FromJson(nlohmann::json::object());
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->Enabled);
    EXPECT_TRUE(empty->Tiers.empty());
}
