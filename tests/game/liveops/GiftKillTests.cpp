// Players killed at random moments around the gifts' claims and purchases: every door's mark and
// its queued reward, the diamonds and the doors they buy, the day-25 gift and the season's close,
// and every welcome-back day and its reward, are saved together or not at all.
#include "GiftsTestSupport.h"

#include "engine/storage/KeyValueStore.h"
#include "game/economy/rewards/PendingRewardsStorage.h"
#include "tests/game/economy/KillRound.h"

#include <cstdlib>
#include <map>
#include <random>
#include <unistd.h>

using namespace GiftsTest;

namespace {

void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
}

// Unset gives 300 rounds. atoi turns text that isn't a number into 0, and the floor makes that, or
// a negative count, one round.
int Rounds() {
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    return env ? std::max(1, std::atoi(env)) : 300;
}

// _exit runs no destructors or exit handlers, so a player that fails to report can't save on its
// way out something that a real kill would have left unwritten.
void Ack(int fd, std::int64_t n) {
    if (write(fd, &n, sizeof n) != sizeof n) _exit(2);
}

void Ready(int fd) {
    const char ready = 'r';
    if (write(fd, &ready, 1) != 1) _exit(2);
}

// A season joined on day 20 (days 1-19 already missed), day 22 skipped, the missed doors bought
// on day 25 with the gift. A closed season starts again from nothing.
constexpr int FirstDay = 20, SkippedDay = 22, Diamonds = 100;
const DateTime Start = At("2026-12-01T12:00:00Z");

// The player keeps no count of days itself: each pass reads the day from the store, plays it and
// reports it, so a player started after a kill carries on from what was saved.
[[noreturn]] void WinterPlayer(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    WinterSessions s(WinterRecord(), false);
    // With no season saved, a zero balance means a new folder. The reset below restores the
    // balance itself, and a purchase of at most 24 leaves at least 76.
    if (s.road.diamonds.Value() == 0 && !LocalStorage::HasKey(WinterGiftTrailLocalStorage::STATE_KEY))
        s.road.diamonds.SetValue(Diamonds, true, true);
    Ready(ackFd);
    for (std::int64_t n = 1;; ++n) {
        const auto stored = WinterGiftTrailLocalStorage().Load();
        if (stored && stored->CloseReason != WinterGiftTrailCloseReason::None) {
            // One transaction, because a kill between these writes would upset the test's sums:
            // old door rewards would be queued with no season that claims them, or a balance
            // already down by 20 would be charged again and pass the limit of 24.
            LocalStorage::RunInTransaction([&] {
                LocalStorage::DeleteKey(WinterGiftTrailLocalStorage::STATE_KEY);
                LocalStorage::DeleteKey(Rewards::PendingRewardsStorage::STATE_KEY);
                s.road.diamonds.SetValue(Diamonds, true, true);
            });
            Ack(ackFd, n);
            continue;
        }
        // Nothing stored gives day 20, a stored 20 gives 21, and a stored 25 gives 26 if the
        // season has not closed, which presses the gift and the offer again.
        const int day = stored && stored->LastDayIndex > 0 ? stored->LastDayIndex + 1 : FirstDay;
        s.clock.now = Start + TimeSpan::FromDays(day - 1);
        s.Begin();
        EventBus<PreloadingCompleteEvent>::Raise(PreloadingCompleteEvent{});
        EnterState(GameState::Menu);
        if (day <= 24 && day != SkippedDay) {
            s.screens->calendar.dayPressed(day);
        } else if (day >= 25) {
            s.screens->calendar.day25Pressed();
            s.screens->missed.openPressed();
        }
        s.screens->animations.FinishAnimations();
        s.End();
        // Reported after End, so a number stands for a whole session; the kill can still land
        // anywhere in the next one.
        Ack(ackFd, n);
    }
}

// One welcome-back day a session; a finished cycle starts again from nothing.
[[noreturn]] void WelcomeBackPlayer(const std::filesystem::path& folder, int ackFd);

} // namespace

// The folder outlives the rounds, so each player inherits what the last kill left. After a kill
// the test opens the same store and compares the saved season, queue and balance with each other,
// not with the numbers the player reported.
TEST(GiftKillTest, EveryDoorGiftAndPurchaseIsSavedWithItsRewardsAndDiamonds) {
    TestSupport::TempDir dir;
    std::mt19937 random(3301);
    int purchases = 0, claims = 0;
    for (int round = 1, rounds = Rounds(); round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 2, 3000, [&](int ackFd) { WinterPlayer(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "the player ended by itself in round " << round;
        OpenStore(dir.Path());
        {
            // The inner block destroys this Road before the store under it is dropped.
            RewardTest::Road road;
            const auto state = WinterGiftTrailLocalStorage().Load();
            const auto queue = road.service.LoadPendingRewards();
            // Each claimed door has its own queued reward, or went with the gift; nothing else is queued.
            std::map<std::string, int> queued;
            if (queue)
                for (const auto& t : queue->Transactions) ++queued[t.ButtonId];
            const bool gift = state && state->Day25Claimed;
            int doors = 0, missed = 0;
            for (int d = 1; d <= 24; ++d) {
                // Door d sits at index d - 1. With no saved season the doors count as Future,
                // which demands that none has a queued reward.
                const auto dayState = state ? state->Days[static_cast<std::size_t>(d - 1)] : WinterGiftTrailDayState::Future;
                const int n = queued["day_" + std::to_string(d)];
                if (dayState == WinterGiftTrailDayState::Claimed) {
                    ASSERT_TRUE(n == 1 || (gift && n == 0)) << "round " << round << " day " << d;
                } else {
                    ASSERT_EQ(n, 0) << "round " << round << " day " << d;
                }
                doors += n;
                missed += dayState == WinterGiftTrailDayState::Missed;
            }
            ASSERT_EQ(queued["day_25"], gift ? 2 : 0) << "round " << round;
            const int spent = Diamonds - road.diamonds.Value();
            // The doors that can be missed set the bounds: 1 to 19 and 22 make 20, and kills can
            // cost days 20, 21, 23 and 24 as well, which makes 24. A sum from 1 to 19 would be a
            // partial payment.
            ASSERT_TRUE(spent == 0 || (spent >= FirstDay && spent <= 24)) << "round " << round << " spent " << spent;
            if (spent > 0) {
                ASSERT_EQ(missed, 0) << "round " << round << ": paid, yet doors are still missed";
            }
            // The reverse of the check above. Doors 1 to 19 and 22 are not pressed, so from day 25
            // on a season with none missed must have paid for them; an expired one is left out.
            if (state && state->LastDayIndex >= 25 && missed == 0 && state->CloseReason != WinterGiftTrailCloseReason::Expired) {
                ASSERT_GT(spent, 0) << "round " << round << ": doors opened without paying";
            }
            purchases += spent > 0;
            claims += doors;
        }
        LocalStorage::SetStore(nullptr);
    }
    // Without these two the test could pass on empty stores. A round adds at most four doors, 20,
    // 21, 23 and 24, and a door still queued in the next round counts again, so passing ten takes
    // three rounds or more.
    EXPECT_GT(purchases, 0) << "the purchase was never reached";
    EXPECT_GT(claims, 10);
}

namespace {

[[noreturn]] void WelcomeBackPlayer(const std::filesystem::path& folder, int ackFd) {
    using namespace Frostmere::Runtime::Features::WelcomeBackGift;
    OpenStore(folder);
    nlohmann::json record{{"IsEnabled", true}, {"InactivityThresholdDays", 3}};
    WelcomeBackGiftConfig config;
    // The config gets a pointer to record, which must outlive it; this function does not return,
    // so both last until the kill.
    config._documentSource = [&record](const std::string&) { return &record; };
    for (int d = 1; d <= 7; ++d)
        config._rewardTrack._rewards.emplace_back(
            d, std::vector<LiveOpsReward>{RewardTest::Group({RewardTest::Entry(RewardType::Gems, d)})});
    struct Server final : IServerTimeProvider {
        DateTime now;
        CallbackList<bool> changed;
        DateTime UtcNow() const override { return now; }
        bool IsServerTimeValid() const override { return true; }
        CallbackList<bool>& OnServerTimeValidChanged() override { return changed; }
    } server;
    struct LastSession final : ILastSessionDateProvider {
        std::optional<DateTime> previous;
        std::optional<DateTime> PreviousSessionDate() override { return previous; }
    } lastSession;
    // A popup whose animations end at once.
    struct Popup final : IWelcomeBackGiftPopup {
        CallbackList<> claim;
        CallbackList<>& OnClaimPressed() override { return claim; }
        void Setup(IWelcomeBackGiftService&) override {}
        void SetInteractable(bool) override {}
        // Calling done at once lets a claim that waits for the animation go on within the same
        // call, with no frames to step.
        void PlayAfterTapAnimation(int, Done done) override { done(); }
        void PlayAfterRewardScreenAnimation(int, Done done) override { done(); }
        void CloseAfterDelay() override {}
        bool IsShowing() const override { return false; }
        void Show(const std::string&) override {}
    } popup;
    WelcomeBackGiftViews screens{popup};
    RewardTest::Road road;
    OfferTest::RewardScreen rewardScreen;
    OfferTest::NoFlights flights;
    Ready(ackFd);
    for (std::int64_t n = 1;; ++n) {
        WelcomeBackGiftLocalStorage storage;
        const auto stored = storage.Load();
        if (stored && !stored->IsCycleActive && !stored->LastCompletedDate.empty()) {
            // Deleted together, or a kill in between could leave seven queued rewards beside no
            // claimed days.
            LocalStorage::RunInTransaction([] {
                LocalStorage::DeleteKey(WelcomeBackGiftLocalStorage::WbgStateKey);
                LocalStorage::DeleteKey(Rewards::PendingRewardsStorage::STATE_KEY);
            });
            Ack(ackFd, n);
            continue;
        }
        // Each session is the UTC day after the last claim, ten days after the session before the cycle.
        const auto last = stored ? WelcomeBackGiftService::ParseMoment(stored->LastClaimDate) : std::nullopt;
        // With no claim saved the clock stays at Start, so a first day lost to a kill is tried
        // again; a claim on December 1 puts the next session on December 2.
        server.now = last ? *last + TimeSpan::FromDays(1) : Start;
        // Ten days away is over the threshold of three, so a new cycle can begin.
        lastSession.previous = server.now - TimeSpan::FromDays(10);
        // Built anew for each session, so the service has nothing but the storage to go by, as
        // after a restart.
        WelcomeBackGiftService service(config, server, storage);
        Rewards::RewardGranterController granter(road.service, rewardScreen, flights, *road.skins);
        WelcomeBackGiftController controller(config, service, server, lastSession, screens, granter);
        controller.Initialize();
        controller.Start();
        controller.EvaluateCycleAndShowPopup();
        controller.HandleClaimPressed();
        controller.Dispose();
        Ack(ackFd, n);
    }
}

} // namespace

TEST(GiftKillTest, EveryWelcomeBackDayQueuesExactlyOneReward) {
    using namespace Frostmere::Runtime::Features::WelcomeBackGift;
    TestSupport::TempDir dir;
    std::mt19937 random(3302);
    int claimedDays = 0;
    for (int round = 1, rounds = Rounds(); round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 2, 3000, [&](int ackFd) { WelcomeBackPlayer(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "the player ended by itself in round " << round;
        OpenStore(dir.Path());
        {
            RewardTest::Road road;
            const auto state = WelcomeBackGiftLocalStorage().Load();
            const auto queue = road.service.LoadPendingRewards();
            const std::size_t queued = queue ? queue->Rewards.size() : 0;
            std::size_t flags = 0;
            if (state && state->ClaimedDays)
                for (bool f : *state->ClaimedDays) flags += f;
            // Three claimed days must leave three flags and three rewards; a kill that split the
            // saves would show as 3 against 2. No state and no queue give 0 on both sides.
            ASSERT_EQ(queued, flags) << "round " << round;
            claimedDays += static_cast<int>(flags);
        }
        LocalStorage::SetStore(nullptr);
    }
    // A round counts at most seven days, so passing ten takes at least two rounds.
    EXPECT_GT(claimedDays, 10) << "the player hardly ever got anywhere";
}
