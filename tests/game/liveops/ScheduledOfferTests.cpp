// The scheduled offers as sessions play them: the coin rush on its recurring window and the
// Christmas offer with its cooldowns, across restarts and a moving clock.
#include "OfferTestSupport.h"

#include "game/liveops/offers/OfferClock.h"
#include "game/shell/clocks/IServerTimeProvider.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"

using namespace OfferTest;

namespace {

// Seconds as doubles, the unit device.Advance is given in these tests; Day comes to 86400.
constexpr double Hour = 3600, Day = 24 * Hour;

// The sessions here begin on Wednesday 23 December at 10:00. Calling StartCoinRush again stands
// for a restart: the recorded screens start empty, while the device time, the stored record and
// product.takes carry on.
class CoinRushOffer : public Offers {};

// Dec 23 2026 is a Wednesday: the coin rush is open Wednesday and Thursday of every week.
TEST_F(CoinRushOffer, OnePopupPerWindowAcrossRestarts) {
    auto& offer = StartCoinRush();
    EXPECT_TRUE(offer.IsAvailable());
    EXPECT_EQ(screens.button.showRequests, 1);
    // Ten o'clock on Wednesday leaves 14 hours of that day plus the 24 of Thursday, which makes
    // 38.
    EXPECT_EQ(screens.button.remaining.TotalSeconds(), 38 * Hour); // to Friday 00:00
    EXPECT_TRUE(screens.popup.shown.empty()) << "not before the menu";
    EventBus<PreloadingCompleteEvent>::Raise();
    EXPECT_EQ(screens.popup.shown, std::vector<std::string>{"auto"});
    EnterMenu();
    EXPECT_EQ(screens.popup.shown.size(), 1u);

    // Wednesday 15:00 is still inside the window, so the stored PopupShown flag has to hold the
    // popup back in the new session, while the button is asked to show again.
    device.Advance(5 * Hour);
    StartCoinRush();
    EventBus<PreloadingCompleteEvent>::Raise();
    EXPECT_TRUE(screens.popup.shown.empty()) << "the same window";
    EXPECT_EQ(screens.button.showRequests, 1);

    // A week on is the next Wednesday. The stored record belongs to an older window, so its flags
    // no longer count and the popup comes again.
    device.Advance(7 * Day);
    StartCoinRush();
    EventBus<PreloadingCompleteEvent>::Raise();
    EXPECT_EQ(screens.popup.shown, std::vector<std::string>{"auto"});
}

// One click runs the whole chain: the product is taken, a reward group is queued, the popup
// closes, the button hides and listeners hear a single change.
TEST_F(CoinRushOffer, BuyingQueuesTheRewardsInOneStepAndHidesForTheRestOfTheWindow) {
    auto& offer = StartCoinRush();
    EventBus<PreloadingCompleteEvent>::Raise();
    int changes = 0;
    auto listening = offer.AvailabilityChanged().Add([&] { ++changes; });
    screens.popup.purchaseClicked(nullptr);
    EXPECT_EQ(product.takes, 1);
    EXPECT_EQ(screens.popup.closes, 1);
    EXPECT_EQ(screens.button.hideRequests, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(offer.IsAvailable());
    EXPECT_TRUE(offer.Service().Purchased());
    EXPECT_EQ(QueuedGroups(), 1u);
    ASSERT_TRUE(rewardScreen.open);
    // The group stays queued until the reward screen grants it; afterwards the 40 gems are in the
    // wallet and the queue is empty.
    rewardScreen.GrantAndClose();
    EXPECT_EQ(road.gems.Value(), 40);
    EXPECT_EQ(QueuedGroups(), 0u);

    // Bought stays bought through a restart; a second take is refused before it reaches the store.
    StartCoinRush().RequestPurchase(nullptr, "test");
    // controller is the offer of the latest start. Its Purchased flag came back from storage, so
    // the request ends at the offer and takes stays at 1.
    EXPECT_FALSE(controller->IsAvailable());
    EXPECT_EQ(product.takes, 1);
    device.Advance(7 * Day);
    StartCoinRush();
    EXPECT_TRUE(controller->IsAvailable());
    EXPECT_FALSE(controller->Service().Purchased());
}

// Two ways in are compared. Purchase asks the sale rule first and is refused; TakeIgnoringRule
// stands for a purchase already completed, which has to be paid whatever state the offer is in,
// with a line in the log.
TEST_F(CoinRushOffer, ATakeOutsideTheOffersRulesIsTurnedAwayAndACompletedOneIsPaidAllTheSame) {
    Engine::LogCapture log;
    StartCoinRush();
    screens.popup.purchaseClicked(nullptr);
    rewardScreen.GrantAndClose();
    product.Purchase(nullptr, "shop", "shop", "iaps_store", {});
    EXPECT_EQ(product.takes, 1) << "bought already in this window: the sale rule turns the store away";
    // Purchases the store completed anyway (one from before a restart, one that came back late)
    // are paid, in the window or after it.
    product.TakeIgnoringRule();
    device.Advance(2 * Day); // Friday: closed
    // The full second makes the controller evaluate the window again, so the next take meets an
    // offer that has closed.
    controller->Advance(1);
    product.TakeIgnoringRule();
    // The first group was granted above, so these two are the late takes: one made after buying
    // inside the window, one after it closed.
    EXPECT_EQ(QueuedGroups(), 2u);
    EXPECT_EQ(log.Count("[coin_rush] A purchase completed while the offer is not on sale: granted all the same"), 2);
}

// The same controller lives through the week, so the new window has to be found by its own
// evaluation and not by loading at a start.
TEST_F(CoinRushOffer, TheWindowRollsOverWhileTheGameRuns) {
    auto& offer = StartCoinRush();
    EventBus<PreloadingCompleteEvent>::Raise();
    screens.popup.purchaseClicked(nullptr);
    rewardScreen.GrantAndClose();
    int changes = 0;
    auto listening = offer.AvailabilityChanged().Add([&] { ++changes; });
    device.Advance(7 * Day);
    // Two half-second steps add up to the one second between evaluations: after the first the old
    // answer still stands, after the second the new window is seen.
    offer.Advance(0.5f);
    EXPECT_FALSE(offer.IsAvailable()) << "evaluated once a second";
    offer.Advance(0.5f);
    EXPECT_TRUE(offer.IsAvailable());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(offer.Service().Purchased());
    EXPECT_FALSE(offer.Service().PopupShown());
    EXPECT_EQ(screens.popup.shown.size(), 1u) << "no automatic popup before the next session";
}

TEST_F(CoinRushOffer, TheLevelGateAndAPendingPopupWaitingForTheMenu) {
    coinRushConfig._minFeatureLevel = Frostmere::Runtime::Utils::Database::OverrideInfoInt{false, 11, {}};
    auto& offer = StartCoinRush(); // level 10
    EventBus<PreloadingCompleteEvent>::Raise();
    EXPECT_FALSE(offer.IsAvailable());
    // The level index counts from zero: index 10 is level 11, which just meets the gate.
    road.levels.index = 10;
    offer.Advance(1);
    EXPECT_TRUE(offer.IsAvailable());
    EXPECT_TRUE(screens.popup.shown.empty()) << "the session began below the gate";

    // With the gate lowered to 1, the session in the next window has a popup due. Play holds it
    // back, even across an evaluation, and entering the menu releases it.
    coinRushConfig._minFeatureLevel = Frostmere::Runtime::Utils::Database::OverrideInfoInt{false, 1, {}};
    device.Advance(7 * Day);
    StartCoinRush();
    EnterPlay();
    controller->Advance(1);
    EXPECT_TRUE(screens.popup.shown.empty());
    EnterMenu();
    EXPECT_EQ(screens.popup.shown, std::vector<std::string>{"auto"});
}

// A click opens the popup even during play and uses up the pending automatic one, so the later
// menu entry adds nothing.
TEST_F(CoinRushOffer, TheMenuButtonTakesOverThePendingPopup) {
    StartCoinRush();
    EnterPlay();
    screens.button.onClick();
    EXPECT_EQ(screens.popup.shown, std::vector<std::string>{"main_screen_button"});
    EnterMenu();
    EXPECT_EQ(screens.popup.shown.size(), 1u);
    // This is Friday 10:00, with no Advance on the controller in between: the click and the shop
    // route must check the time themselves and not rely on the last evaluation.
    device.Advance(2 * Day);
    screens.button.onClick();
    EXPECT_EQ(screens.popup.shown.size(), 1u) << "the window has just closed";
    controller->OpenPopupFromShop();
    EXPECT_EQ(screens.popup.shown.size(), 1u);
}

// Two separate causes lead to the same warning: first the time is not valid, then the time is
// valid but the schedule id has been changed. Neither request reaches the product.
TEST_F(CoinRushOffer, RefusedPurchasesOnlyWarn) {
    Engine::LogCapture log;
    clock.valid = false;
    StartCoinRush().RequestPurchase(nullptr, "test");
    EXPECT_FALSE(controller->IsAvailable());
    coinRushConfig._scheduleDataSetId = "Nothing";
    clock.valid = true;
    StartCoinRush().RequestPurchase(nullptr, "test");
    EXPECT_EQ(log.Count("[coin_rush] Purchase ignored - offer is not available (check the offer cheat's Availability checks)."),
              2);
    EXPECT_EQ(product.takes, 0);
    EXPECT_EQ(screens.button.showRequests + screens.button.hideRequests, 0);
}

TEST_F(CoinRushOffer, ADisabledOfferStaysInert) {
    coinRushConfig._isEnabled = Frostmere::Runtime::Utils::Database::OverrideInfoBool{false, false, {}};
    StartCoinRush();
    EventBus<PreloadingCompleteEvent>::Raise();
    controller->Advance(2);
    EXPECT_FALSE(controller->IsAvailable());
    EXPECT_EQ(screens.button.showRequests + screens.button.hideRequests, 0);
    EXPECT_TRUE(screens.popup.shown.empty());
    // Being inert includes storage: after the preloading event and two seconds of evaluation no
    // state record may have been written.
    EXPECT_FALSE(LocalStorage::HasKey("ScheduledOffer_coin_rush_State"));
}

TEST_F(CoinRushOffer, AStoredRecordThatDoesNotParseStartsAfresh) {
    // In turn: broken JSON, an array where an object is expected, text for the ticks, negative
    // ticks, and a number where a boolean belongs. One bad field rejects the whole record.
    for (const char* text : {"{", "[]", R"({"WindowStartTicks":"x"})", R"({"WindowStartTicks":-5})", R"({"Purchased":1})"}) {
        EXPECT_FALSE(ScheduledOfferLocalStorage::Parse(text)) << text;
    }
    LocalStorage::SetString("ScheduledOffer_coin_rush_State", "not json");
    StartCoinRush();
    EXPECT_TRUE(controller->IsAvailable());
    // Starting over the unreadable text writes a fresh record at once. Its window start is
    // midnight of 23 December, when the window opened, not 10:00, when the session began.
    const auto stored = ScheduledOfferLocalStorage::Parse(LocalStorage::GetString("ScheduledOffer_coin_rush_State"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->WindowStartTicks, At("2026-12-23").Ticks());
    EXPECT_EQ(ScheduledOfferLocalStorage::ToJson(*stored),
              R"({"WindowStartTicks":)" + std::to_string(stored->WindowStartTicks) + R"(,"PopupShown":false,"Purchased":false})");
}

class ChristmasOfferTest : public Offers {};

class ChristmasEve : public Offers {
protected:
    // Starts one second before the window opens on 20 December, so that the test can step across
    // the opening.
    ChristmasEve() : Offers(ShippedChristmas, "2026-12-19T23:59:59Z") {}
};

TEST_F(ChristmasEve, TheWindowAndTheFirstRunBeforeTheAutomaticPopup) {
    auto& offer = StartChristmas();
    EXPECT_FALSE(offer.IsAvailable());
    device.Advance(1);
    offer.Advance(1);
    EXPECT_TRUE(offer.IsAvailable());
    EXPECT_EQ(screens.button.remaining.TotalSeconds(), 7 * Day) << "to 27 December 00:00";

    // A new player: nothing before the first run, then the popup on the way back to the menu.
    device.Advance(10 * Hour);
    StartChristmas();
    EventBus<PreloadingCompleteEvent>::Raise();
    EXPECT_TRUE(screens.popup.shown.empty());
    EnterPlay();
    // Setting the total to 1 marks the first run as made; the return to the menu is then what
    // releases the popup.
    attempts.total = 1;
    EnterMenu();
    EXPECT_EQ(screens.popup.shown, std::vector<std::string>{"auto"});

    // From 20 December 10:00 this lands on 27 December 10:00, ten hours past the closing.
    device.Advance(7 * Day);
    controller->Advance(1);
    EXPECT_FALSE(controller->IsAvailable()) << "27 December 00:00 is past the window";
}

// The hold counts from the player's own opening of the popup at 10:00 and survives restarts: after
// 23 hours it still holds, after 25 it is over. attempts.total is already 3, so the first-run rule
// plays no part.
TEST_F(ChristmasOfferTest, OpeningThePopupHoldsTheAutomaticOneForADay) {
    attempts.total = 3;
    StartChristmas(); // 23 December 10:00
    screens.button.onClick();
    EXPECT_EQ(screens.popup.shown, std::vector<std::string>{"main_screen_button"});
    device.Advance(23 * Hour);
    StartChristmas();
    EnterMenu();
    EXPECT_TRUE(screens.popup.shown.empty()) << "before 10:00 the next day";
    device.Advance(2 * Hour);
    StartChristmas();
    EnterMenu();
    EXPECT_EQ(screens.popup.shown, std::vector<std::string>{"auto"});
}

// Unlike the coin rush, a purchase here leaves the offer available and blocks the next take for a
// time. The popup is set up again with the remaining cooldown and stays beneath the reward screen
// until that closes.
TEST_F(ChristmasOfferTest, TheCooldownRunsAcrossRestartsAndTheOfferStaysOnScreen) {
    attempts.total = 1;
    auto& offer = StartChristmas();
    EXPECT_EQ(offer.PurchaseCooldownSeconds(), 6 * Hour);
    EnterMenu();
    ASSERT_EQ(screens.popup.shown.size(), 1u);
    int changes = 0;
    auto listening = offer.AvailabilityChanged().Add([&] { ++changes; });
    screens.popup.purchaseClicked(nullptr);
    EXPECT_TRUE(offer.IsAvailable()) << "it stays, counting down";
    EXPECT_FALSE(offer.CanPurchase());
    EXPECT_GE(changes, 1);
    // The last Setup is the one made after the purchase. Without it the popup would go on offering
    // a take that is refused.
    ASSERT_FALSE(screens.popup.setups.empty());
    EXPECT_FALSE(screens.popup.setups.back().CanPurchase);
    EXPECT_EQ(screens.popup.setups.back().TimeUntilPurchasable.TotalSeconds(), 6 * Hour);
    EXPECT_EQ(screens.popup.setups.back().OriginalPrice, std::optional<std::string>("$9.99"));
    EXPECT_EQ(screens.button.remaining.TotalSeconds(), 6 * Hour) << "the button counts the cooldown down";
    ASSERT_TRUE(rewardScreen.open);
    EXPECT_TRUE(rewardScreen.shown.back().showOnTop && rewardScreen.shown.back().keepUnderlyingPopupVisible);
    EXPECT_EQ(screens.popup.closes, 0);
    rewardScreen.GrantAndClose();
    EXPECT_EQ(screens.popup.closes, 1);
    EXPECT_EQ(road.gems.Value(), 250);
    EXPECT_FALSE(offer.Service().Purchased()) << "the window's flags stay unset";

    device.Advance(3 * Hour);
    StartChristmas().RequestPurchase(nullptr, "test");
    EXPECT_TRUE(controller->IsAvailable());
    EXPECT_FALSE(controller->CanPurchase()) << "still cooling down after the restart";
    EXPECT_EQ(product.takes, 1);

    // With the three hours above this makes 6 hours and 1 second since the purchase, just past the
    // cooldown.
    device.Advance(3 * Hour + 1);
    StartChristmas();
    EXPECT_TRUE(controller->CanPurchase());
    screens.button.onClick();
    screens.popup.purchaseClicked(nullptr);
    EXPECT_EQ(product.takes, 2) << "again, as often as the cooldown allows";
}

TEST_F(ChristmasOfferTest, ACommittedPurchaseKeepsItsCooldownWhenTheTimersFileWasNotWritten) {
    attempts.total = 1;
    StartChristmas();
    screens.button.onClick();
    screens.popup.purchaseClicked(nullptr);
    // The process dies before the timers file reaches the disk.
    std::filesystem::remove(TimersManager::FilePath());
    // The objects of the first session go as well, so the cooldown found after the restart can
    // come neither from them nor from the timers file.
    controller.reset();
    granter.reset();
    timers.Drop();
    device.Advance(Hour);
    StartChristmas();
    EXPECT_FALSE(controller->CanPurchase());
    float left = 0;
    ASSERT_TRUE(timers.Service().TryGetSecondsRemaining(ChristmasOffer::ChristmasOfferController::PurchaseTimerKey, left));
    // Six hours less the one that passed, with two seconds of slack; a cooldown started anew would
    // show about six.
    EXPECT_NEAR(left, 5 * Hour, 2);
}

// Time becomes invalid after the offer has started, so the automatic popup and a direct request
// must both look at the clock again and not at an earlier answer.
TEST_F(ChristmasOfferTest, InvalidServerTimeBlocksEverything) {
    attempts.total = 1;
    StartChristmas();
    clock.valid = false;
    EnterMenu();
    EXPECT_EQ(screens.popup.shown.size(), 0u);
    controller->RequestPurchase(nullptr, "test");
    EXPECT_EQ(product.takes, 0);
}

class ChristmasWithoutCooldown : public Offers {
protected:
    ChristmasWithoutCooldown() : Offers("schedule_start,2026-12-20\nschedule_end,2026-12-26\ncooldown_hours,-3\n") {}
};

// A cooldown of -3 must not mean that there is no waiting at all; it falls back to 24 hours.
TEST_F(ChristmasWithoutCooldown, ANonPositiveCooldownIsADay) { EXPECT_EQ(StartChristmas().PurchaseCooldownSeconds(), 24 * Hour); }

class ChristmasBadDates : public Offers {
protected:
    // The end lies six days before the start, so no window can be built from these rows.
    ChristmasBadDates() : Offers("schedule_start,2026-12-26\nschedule_end,2026-12-20\n") {}
};

TEST_F(ChristmasBadDates, DatesInTheWrongOrderLeaveTheOfferOff) {
    attempts.total = 1;
    StartChristmas();
    EnterMenu();
    EXPECT_FALSE(controller->HasSchedule());
    EXPECT_FALSE(controller->IsAvailable());
    EXPECT_TRUE(screens.popup.shown.empty());
}

} // namespace

namespace {

// UtcNow throws while the time is invalid, so an OfferClock that read the server without asking
// IsServerTimeValid first would fail the test.
struct ServerTime final : Frostmere::IServerTimeProvider {
    bool valid = false;
    DateTime now = At("2026-12-23T12:00:00Z");
    CallbackList<bool> changed;
    DateTime UtcNow() const override {
        if (!valid) throw std::logic_error("read while invalid");
        return now;
    }
    bool IsServerTimeValid() const override { return valid; }
    CallbackList<bool>& OnServerTimeValidChanged() override { return changed; }
};
// Fixed at 09:00, three hours before the server's noon, so an answer shows which clock it came
// from.
struct DeviceTime final : Frostmere::ITimeProvider {
    DateTime UtcNow() const override { return At("2026-12-23T09:00:00Z"); }
};

// With a time server the offers wait for it; without one they go by the device's clock.
TEST(OfferClockTest, ServerTimeFirstAndTheDeviceOnlyWithoutAServer) {
    ServerTime server;
    DeviceTime device;
    // A null device means there is no fallback: this clock stays invalid until the server has a
    // time.
    const OfferClock withServer(server, nullptr);
    EXPECT_FALSE(withServer.IsTimeValid());
    const OfferClock offline(server, &device);
    ASSERT_TRUE(offline.IsTimeValid());
    EXPECT_EQ(offline.UtcNow(), At("2026-12-23T09:00:00Z"));
    // Both clocks refer to the same server object, so this one change makes withServer valid and
    // moves offline from 09:00 to 12:00.
    server.valid = true;
    EXPECT_TRUE(withServer.IsTimeValid());
    EXPECT_EQ(withServer.UtcNow(), server.now);
    EXPECT_EQ(offline.UtcNow(), server.now) << "a server answer, when there is one, wins";
}

} // namespace
