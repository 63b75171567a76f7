// The winter gift calendar: its day arithmetic on a table of dates, the door rules, the reward
// summary, the records it refuses, and the controller's sessions: the daily popup, doors, video
// recovery, buying missed doors, the day-25 gift and the close.
#include "GiftsTestSupport.h"

#include "game/economy/rewards/RewardGranterService.h"

using namespace GiftsTest;
using State = WinterGiftTrailDayState;

namespace {

// `state` is open to the tests, so a record can be planted before a service loads it and looked at
// afterwards.
struct Memory final : IWinterGiftTrailStorage {
    std::optional<WinterGiftTrailState> state;
    int saves = 0;
    std::optional<WinterGiftTrailState> Load() override { return state; }
    void Save(const WinterGiftTrailState& s) override {
        state = s;
        ++saves;
    }
    void Clear() override { state.reset(); }
};

// Without an argument this parses the shared valid record. ASSERT can't be used in a function that
// returns a value, so a failed parse marks the test as failed and goes on with a default record.
WinterGiftTrailRemoteData Record(nlohmann::json json = WinterRecord()) {
    std::string problem;
    auto data = WinterGiftTrailRemoteData::FromJson(json, problem);
    EXPECT_TRUE(data) << problem;
    return data.value_or(WinterGiftTrailRemoteData{});
}

// A service whose days 1..n hold the given states, last advanced to `last`.
WinterGiftTrailService With(Memory& memory, std::vector<State> first, int last) {
    // Days beyond `first` keep the state Fresh gave them. `first` must not be longer than the day
    // list, since std::copy checks no bounds.
    auto state = WinterGiftTrailState::Fresh("2026-12-01");
    std::copy(first.begin(), first.end(), state.Days.begin());
    state.LastDayIndex = last;
    memory.state = state;
    WinterGiftTrailService service(memory);
    // The record is planted before this call, which loads it. The date must match the one given to
    // Fresh, or the planted state would be thrown away as another season's.
    service.Initialize("2026-12-01");
    return service;
}

// Both ends are included, so Days(s, 3, 8) gives six states.
std::vector<State> Days(const WinterGiftTrailService& s, int from, int to) {
    std::vector<State> out;
    for (int d = from; d <= to; ++d) out.push_back(s.GetDayState(d));
    return out;
}

} // namespace

TEST(WinterGiftTrailCalendarTest, DayNumbersCloseAndCountdownOnATableOfLocalTimes) {
    const DateTime start = At("2026-12-01T00:00:00Z");
    const auto data = Record();
    // `day` is 1 on the start date and 0 on the date before it, and it runs on past the last door:
    // 1 January is 32.
    struct Case {
        const char* utc;
        int offsetHours;
        int day;
    } cases[] = {
        {"2026-12-01T00:00:00Z", 0, 1},  {"2026-11-30T23:59:59Z", 0, 0},  {"2026-12-25T12:00:00Z", 0, 25},
        {"2027-01-01T00:00:00Z", 0, 32}, {"2026-11-30T14:00:00Z", 10, 1}, {"2026-11-30T13:59:59Z", 10, 0},
        {"2026-12-01T03:00:00Z", -5, 0}, {"2026-12-24T23:30:00Z", 1, 25},
    };
    for (const auto& c : cases) {
        // The offset is added first, so the count follows the local calendar. 30 November 14:00
        // UTC is midnight of 1 December at UTC+10, hence day 1, and a second earlier is day 0. 1
        // December 03:00 UTC is still 22:00 of the evening before at UTC-5.
        const DateTime local = At(c.utc) + TimeSpan::FromSeconds(c.offsetHours * 3600.0);
        EXPECT_EQ(WinterGiftTrailCalendar::DayIndexAt(start, local), c.day) << c.utc << " at UTC" << c.offsetHours;
    }
    EXPECT_EQ(WinterGiftTrailCalendar::CloseDay(data), 32);
    // The season closes as day 32 begins, so one hour is left at 23:00 on 31 December. After the
    // close the result goes below zero and is not cut off there, which lets a caller tell "over"
    // from "just now".
    EXPECT_EQ(WinterGiftTrailCalendar::TimeUntilClose(start, data, At("2026-12-31T23:00:00Z")), TimeSpan::FromSeconds(3600));
    EXPECT_LT(WinterGiftTrailCalendar::TimeUntilClose(start, data, At("2027-01-01T00:00:01Z")).ticks, 0);
    EXPECT_EQ(WinterGiftTrailCalendar::TimeUntilNextDay(At("2026-12-03T18:00:00Z")), TimeSpan::FromSeconds(6 * 3600));
    // Three doors for 3 means one diamond a door with this record.
    EXPECT_EQ(WinterGiftTrailCalendar::GetMissedDaysPrice(3, data), 3);
}

// AdvanceTo returns true only when the day has moved on. It touches the doors from the last known
// day up to the new one and leaves those before it as they are.
TEST(WinterGiftTrailServiceTest, AdvancingMissesSkippedDoorsAndNeverGoesBack) {
    Memory memory;
    auto s = With(memory, {State::Claimed, State::Claimed, State::Ready}, 3);
    EXPECT_TRUE(s.AdvanceTo(7));
    // Day 3 was ready but not opened, so it is missed like the skipped days 4 to 6. Day 7 becomes
    // ready and day 8 stays in the future.
    EXPECT_EQ(Days(s, 3, 8),
              (std::vector<State>{State::Missed, State::Missed, State::Missed, State::Missed, State::Ready, State::Future}));
    EXPECT_FALSE(s.AdvanceTo(7));
    EXPECT_FALSE(s.AdvanceTo(2)) << "a clock that went back moves no door";
    EXPECT_EQ(s.GetDayState(7), State::Ready);

    // Day 2 is ready although the last known day is 3. Advancing to 5 leaves it ready, keeps the
    // claimed day 3, and marks only day 4 as missed.
    Memory reopened;
    auto r = With(reopened, {State::Claimed, State::Ready, State::Claimed}, 3);
    EXPECT_TRUE(r.AdvanceTo(5));
    EXPECT_EQ(Days(r, 2, 5), (std::vector<State>{State::Ready, State::Claimed, State::Missed, State::Ready}));

    // Day 25 is not a door. Advancing to it misses door 24 and makes no new door ready.
    Memory last;
    std::vector<State> all(23, State::Claimed);
    all.push_back(State::Ready);
    auto l = With(last, all, 24);
    EXPECT_TRUE(l.AdvanceTo(25));
    EXPECT_EQ(l.GetDayState(24), State::Missed);
    EXPECT_FALSE(l.HasReadyDoor());
}

TEST(WinterGiftTrailServiceTest, AStateOfAnotherSeasonOrDamagedIsReplacedAndTheCloseIsFinal) {
    Memory memory;
    // Same layout but another start date. The claimed first day must not carry over into the new
    // season, where it would cost the player a door.
    memory.state = WinterGiftTrailState::Fresh("2025-12-01");
    memory.state->Days[0] = State::Claimed;
    WinterGiftTrailService service(memory);
    service.Initialize("2026-12-01");
    EXPECT_EQ(service.State()->StartDate, "2026-12-01");
    EXPECT_EQ(service.GetDayState(1), State::Future);

    // The JSON itself is well formed, only its values are out of range. Door states 9 and -1 read
    // as missed, and the zone offset is cut to 14 hours, the furthest east a zone goes.
    auto damaged = WinterGiftTrailLocalStorage::Parse(R"({"StartDate":"2026-12-01","Days":[3,3,9,-1],"CloseReason":7,
        "LastDayIndex":1e12,"ZoneOffsetMinutes":99999})");
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->Days, (std::vector<State>{State::Claimed, State::Claimed, State::Missed, State::Missed}));
    EXPECT_EQ(damaged->CloseReason, WinterGiftTrailCloseReason::Expired) << "an unknown reason still closes";
    EXPECT_EQ(damaged->ZoneOffsetMinutes, 14 * 60);
    EXPECT_FALSE(WinterGiftTrailLocalStorage::Parse("not json"));

    // The result is empty here, yet the claim is recorded and closes the season as completed.
    EXPECT_TRUE(service.ClaimDay25().empty());
    EXPECT_EQ(service.CloseReason(), WinterGiftTrailCloseReason::Completed);
    EXPECT_TRUE(service.Day25Claimed());
}

TEST(WinterGiftTrailSummaryTest, MergesByKindCountsChestsAndPutsAutoTripleLast) {
    ShellTest::TempStorage store;
    RewardTest::Road road;
    const auto chest = [](ChestType type) {
        return LiveOpsReward{Rewards::RewardPresentation::Chest, type, {RewardTest::Entry(RewardType::Gems, 10)}};
    };
    const std::vector<LiveOpsReward> groups{
        RewardTest::Group({RewardTest::Entry(RewardType::Coins, 100), RewardTest::Entry(RewardType::Gems, 5)}),
        chest(ChestType::Chest2),
        RewardTest::Group({RewardTest::Entry(RewardType::AutoTripleRewards, 2), RewardTest::Entry(RewardType::Coins, 50)}),
        chest(ChestType::Chest2),
        RewardTest::Group({RewardTest::Entry(RewardType::Skin, RewardTest::PricedSkin),
                           RewardTest::Entry(RewardType::Skin, RewardTest::PricedSkin)}),
    };
    const auto summary = WinterGiftTrailRewardSummary::Build(groups, road.service);
    // Five groups give six entries: coins, loose gems, two skins, the chests and the auto triples.
    // The two coin entries share one line although other groups lie between them.
    ASSERT_EQ(summary.size(), 6u);
    EXPECT_EQ(summary[0].Type, RewardType::Coins);
    EXPECT_EQ(summary[1], RewardTest::Entry(RewardType::Gems, 5));
    EXPECT_EQ(summary[2].Type, RewardType::Skin);
    EXPECT_EQ(summary[3].Type, RewardType::Skin) << "skins never merge";
    // For a chest the amount counts chests, not what is in them: two chests of 10 gems show as 2,
    // and they stay apart from the 5 loose gems.
    EXPECT_EQ(summary[4], (Rewards::RewardEntry{RewardType::Gems, 2, 0, ChestType::Chest2}));
    EXPECT_EQ(summary[5].Type, RewardType::AutoTripleRewards);
    EXPECT_FLOAT_EQ(summary[5].Percentage, 2);
}

TEST(WinterGiftTrailRemoteDataTest, RecordsThatWouldBreakTheCalendarAreRefused) {
    // Each function spoils one thing in a valid record: a door or reward too few, a type out of
    // range, a price of 0, negative extra days, or a document that is no object at all.
    const std::vector<std::function<void(nlohmann::json&)>> breakers{
        [](nlohmann::json& j) { j["DayRewards"].erase(0); },
        [](nlohmann::json& j) { j["DayRewards"][5]["Rewards"] = nlohmann::json::array(); },
        [](nlohmann::json& j) { j["DayRewards"][5]["Rewards"][0]["Type"] = 99; },
        [](nlohmann::json& j) { j["MissedDayPrice"] = 0; },
        [](nlohmann::json& j) { j["ExtraDays"] = -1; },
        [](nlohmann::json& j) { j.erase("Day25Reward"); },
        [](nlohmann::json& j) { j = nlohmann::json::array(); },
    };
    for (std::size_t i = 0; i < breakers.size(); ++i) {
        // A fresh record for every case, so a refusal can only come from that case's own damage.
        auto json = WinterRecord();
        breakers[i](json);
        std::string problem;
        EXPECT_FALSE(WinterGiftTrailRemoteData::FromJson(json, problem)) << "case " << i;
        EXPECT_FALSE(problem.empty()) << "case " << i;
    }
    // The same kind of damage seen from the controller: a refused record leaves the service
    // without a state and opens no popup.
    WinterSessions sessions;
    sessions.document["DayRewards"].erase(3);
    sessions.SessionAt("2026-12-05T10:00:00Z");
    EXPECT_FALSE(sessions.service->IsInitialized()) << "the feature stays off";
    EXPECT_TRUE(sessions.screens->calendar.shown.empty());
}

// --- controller ------------------------------------------------------------------------------

TEST(WinterGiftTrailControllerTest, IntroFirstThenTheCalendarOncePerDay) {
    // The controller opens at most one thing by itself a day, the intro on the first visit and the
    // calendar after that. The day it last did so is stored, so it holds across sessions.
    WinterSessions s;
    s.SessionAt("2026-12-05T10:00:00Z");
    EXPECT_EQ(s.screens->intro.shown, (std::vector<std::string>{"auto"}));
    EXPECT_TRUE(s.screens->calendar.shown.empty());
    s.screens->intro.letsGo();
    EXPECT_EQ(s.screens->calendar.shown, (std::vector<std::string>{"auto"}));
    EXPECT_TRUE(s.service->IntroSeen());
    EXPECT_EQ(s.screens->button.day, 5);
    EXPECT_TRUE(s.screens->button.dot) << "today's door is ready";
    EXPECT_EQ(s.screens->button.showRequests, 1);
    s.screens->calendar.Close();
    // The clock stands still, so these are sixty updates within the same 5 December, and none of
    // them may open the calendar again.
    for (int i = 0; i < 60; ++i) s.controller->Advance(1);
    EXPECT_EQ(s.screens->calendar.shown.size(), 1u) << "closed once, not reopened the same day";

    s.SessionAt("2026-12-05T20:00:00Z");
    EXPECT_TRUE(s.screens->calendar.shown.empty()) << "a second session the same day";
    s.clock.now = At("2026-12-06T00:00:01Z");
    // The session is still the same one: an update that sees a new local date is enough to open
    // the calendar.
    s.controller->Advance(1);
    EXPECT_EQ(s.screens->calendar.shown, (std::vector<std::string>{"auto"})) << "the next local midnight";

    WinterSessions closedIntro;
    closedIntro.SessionAt("2026-12-05T10:00:00Z");
    // Closed without the button, the intro still uses up the day, so day 5 is stored as opened.
    closedIntro.screens->intro.Close();
    EXPECT_TRUE(closedIntro.screens->calendar.shown.empty()) << "closing the intro counts as today's opening";
    EXPECT_EQ(closedIntro.service->LastAutoOpenedDay(), 5);
}

// Two gates have to be passed, the level and the start date. Both are looked at again on each
// update, so the season begins within a running session once they hold.
TEST(WinterGiftTrailControllerTest, BelowTheLevelGateOrBeforeTheStartNothingHappens) {
    WinterSessions s;
    s.road.levels.index = 0;
    s.SessionAt("2026-12-05T10:00:00Z");
    EXPECT_FALSE(s.service->IsInitialized());
    EXPECT_EQ(s.screens->button.showRequests, 0);
    // Level index 1 is enough, which leaves the date as the one gate still shut.
    s.road.levels.index = 1;
    s.clock.now = At("2026-11-30T10:00:00Z");
    s.controller->Advance(1);
    EXPECT_FALSE(s.service->IsInitialized()) << "not started yet";
    s.clock.now = At("2026-12-01T10:00:00Z");
    s.controller->Advance(1);
    EXPECT_EQ(s.controller->Today(), 1);
}

// The season keeps the zone it was played in. A device further east can't run ahead of it, and one
// further west goes by its own later midnight.
TEST(WinterGiftTrailControllerTest, MovingTheDeviceEastNeverOpensADoorEarly) {
    WinterSessions s;
    s.SessionAt("2026-12-05T10:00:00Z");
    s.screens->intro.Close();
    s.clock.offset = TimeSpan::FromSeconds(14 * 3600.0);
    s.controller->Advance(1);
    EXPECT_EQ(s.controller->Today(), 5) << "local 00:00 of day 6 at UTC+14, still day 5 where the season was played";
    EXPECT_EQ(s.service->GetDayState(6), State::Future);
    s.clock.offset = TimeSpan::FromSeconds(-5 * 3600.0);
    // 04:00 UTC is 23:00 of 5 December at UTC-5, so the day has not changed there. An hour later
    // it is local midnight and door 6 is due.
    s.clock.now = At("2026-12-06T04:00:00Z");
    s.controller->Advance(1);
    EXPECT_EQ(s.controller->Today(), 5) << "moving west delays the day";
    s.clock.now = At("2026-12-06T05:00:00Z");
    s.controller->Advance(1);
    EXPECT_EQ(s.controller->Today(), 6);
}

TEST(WinterGiftTrailControllerTest, ADoorIsClaimedOnceWithItsRewardQueuedInTheSameStep) {
    WinterSessions s;
    s.SessionAt("2026-12-05T10:00:00Z");
    s.screens->intro.letsGo();
    // The state and the queue change within this call, before any animation ends. If the game
    // stopped during the animation, the reward would still be waiting in the queue.
    s.screens->calendar.dayPressed(5);
    EXPECT_EQ(s.service->GetDayState(5), State::Claimed);
    EXPECT_EQ(s.Queued(), 1u) << "queued before the animation";
    EXPECT_FALSE(s.screens->calendar.interactable);
    s.screens->calendar.dayPressed(5);
    // Door 4 is a missed one, so a press on it would normally lead to a video. While door 5 is
    // being claimed it does nothing.
    s.screens->calendar.dayPressed(4);
    EXPECT_EQ(s.Queued(), 1u) << "busy: other presses wait";
    s.screens->animations.FinishAnimations();
    ASSERT_TRUE(s.rewardScreen.open);
    // Read after the animation but before the reward screen closes, because that closing is what
    // pays. Door 5 is worth 5 gems.
    const auto before = s.road.gems.Value();
    s.CloseRewardScreens();
    EXPECT_EQ(s.road.gems.Value(), before + 5);
    EXPECT_TRUE(s.screens->calendar.interactable);
    s.screens->calendar.dayPressed(5);
    EXPECT_EQ(s.Queued(), 0u) << "a claimed door pays once";
}

// Goes through the two ways to fail before the one that works, on the same door, so each failure
// must leave the door as it was and ready for another press.
TEST(WinterGiftTrailControllerTest, AMissedDoorOpensOnlyForAWatchedVideo) {
    WinterSessions s;
    s.SessionAt("2026-12-05T10:00:00Z");
    s.screens->intro.letsGo();
    ASSERT_EQ(s.service->GetDayState(3), State::Missed);
    s.videos.ready = false;
    s.screens->calendar.dayPressed(3);
    EXPECT_EQ(s.service->GetDayState(3), State::Missed) << "no video: nothing changes";
    // A controller that stayed busy here would ignore the next press, and the door could not be
    // opened again in this session.
    EXPECT_FALSE(s.controller->IsBusy());
    s.videos.ready = true;
    s.screens->calendar.dayPressed(3);
    s.videos.Finish(false);
    EXPECT_EQ(s.service->GetDayState(3), State::Missed) << "not watched to the end";
    s.screens->calendar.dayPressed(3);
    EXPECT_EQ(s.videos.shown.back(), "RV_WinterGiftTrail");
    s.videos.Finish(true);
    EXPECT_EQ(s.service->GetDayState(3), State::Claimed);
    EXPECT_EQ(s.Queued(), 1u);
    // The transaction names the door, which tells the rewards of different days apart.
    EXPECT_EQ(s.road.service.LoadPendingRewards()->Transactions[0].ButtonId, "day_3");
}

TEST(WinterGiftTrailControllerTest, Day25WithMissedDoorsSendsToTheStoreOrBuysThemAndTheGift) {
    WinterSessions s;
    // Days 1-24 claimed on their days except 3, 9 and 20.
    s.SessionAt("2026-12-01T10:00:00Z");
    s.screens->intro.Close();
    for (int day = 1; day <= 24; ++day) {
        s.clock.now = At("2026-12-01T10:00:00Z") + TimeSpan::FromDays(day - 1);
        // The update has to come before the press: it makes today's door ready and turns
        // yesterday's unopened one into a missed one. Door 20, for example, is left ready on its
        // day and becomes missed on day 21.
        s.controller->Advance(1);
        if (day == 3 || day == 9 || day == 20) continue;
        s.screens->calendar.dayPressed(day);
        s.screens->animations.FinishAnimations();
        s.CloseRewardScreens();
    }
    s.clock.now = At("2026-12-25T10:00:00Z");
    s.controller->Advance(1);
    EXPECT_TRUE(s.screens->button.dot) << "missed doors on day 25";
    // Marked open by hand, so that the check after the trip to the store can show that the
    // controller closed it.
    s.screens->calendar.open = true;
    s.screens->calendar.day25Pressed();
    ASSERT_TRUE(s.screens->missed.open);
    EXPECT_EQ(s.screens->missed.refreshed.back().Price, 3);
    EXPECT_EQ(s.screens->missed.refreshed.back().MissedCount, 3);
    // Door d pays d gems, so the three missed doors add up to 3 + 9 + 20 = 32, shown as one entry.
    EXPECT_EQ(s.screens->missed.refreshed.back().MissedRewards,
              (std::vector<Rewards::RewardEntry>{RewardTest::Entry(RewardType::Gems, 32)}));

    // One diamond short of the price of 3, so the button leads to the store.
    s.road.diamonds.SetValue(2, true, true);
    s.screens->missed.openPressed();
    EXPECT_EQ(s.screens->storeOpened, (std::vector<std::string>{"winter_gift_trail"}));
    EXPECT_FALSE(s.screens->missed.open);
    EXPECT_FALSE(s.screens->calendar.open);
    EXPECT_EQ(s.road.diamonds.Value(), 2) << "nothing spent";

    // The store left the menu; back in it, both popups come back.
    s.screens->calendar.open = true;
    // Both popups are marked open again, so that the check after IAPStore shows the missed-doors
    // popup being closed and the one after Menu shows it being brought back.
    s.screens->missed.open = true;
    EnterState(GameState::IAPStore);
    EXPECT_FALSE(s.screens->missed.open);
    EnterState(GameState::Menu);
    EXPECT_TRUE(s.screens->missed.open);
    EXPECT_TRUE(s.screens->calendar.open);

    // Exactly the price, which must be enough and leaves 0.
    s.road.diamonds.SetValue(3, true, true);
    s.screens->missed.openPressed();
    EXPECT_EQ(s.road.diamonds.Value(), 0);
    // Checked before the animations are finished: the doors are already claimed when the diamonds
    // are gone, so a stop in between can't take the payment without giving the doors.
    EXPECT_EQ(s.service->MissedCount(), 0) << "the diamonds and the doors are one step";
    s.screens->animations.FinishAnimations();
    EXPECT_EQ(s.screens->calendar.opened, (std::vector<int>{3, 9, 20}));
    EXPECT_TRUE(s.screens->calendar.punched);
    EXPECT_TRUE(s.service->Day25Claimed());
    const auto queue = s.road.service.LoadPendingRewards();
    ASSERT_EQ(queue->Rewards.size(), 2u);
    // 132 is the 32 gems of doors 3, 9 and 20 plus 100 from day 25. The skin follows in a group of
    // its own.
    EXPECT_EQ(queue->Rewards[0].Rewards, (std::vector<Rewards::RewardEntry>{RewardTest::Entry(RewardType::Gems, 132)}))
        << "the three doors merged with day 25's own reward";
    EXPECT_EQ(queue->Rewards[1].Rewards[0].Type, RewardType::Skin);
    EXPECT_EQ(queue->Transactions[0].ButtonId, "day_25");
    s.CloseRewardScreens();
    EXPECT_FALSE(s.screens->calendar.open);
    EXPECT_EQ(s.screens->button.hideRequests, 1);
    // The season is completed by now, so a further press must not queue the gift again.
    s.screens->calendar.day25Pressed();
    EXPECT_EQ(s.Queued(), 0u) << "the gift is taken once";
}

TEST(WinterGiftTrailControllerTest, TheCloseGrantsReadyDoorsWithoutAScreenAndNothingElse) {
    WinterSessions s;
    s.SessionAt("2026-12-20T10:00:00Z");
    // The intro is closed and door 20 left alone, so it is still ready when the season ends. The
    // doors before it were missed and stay unpaid.
    s.screens->intro.Close();
    ASSERT_EQ(s.service->GetDayState(20), State::Ready);
    const auto before = s.road.gems.Value();
    // 9 January is day 40, past the close on day 32. The ready door has to be paid as the season
    // closes; moving the days on first would turn it into a missed one and lose its 20 gems.
    s.SessionAt("2027-01-09T10:00:00Z");
    EXPECT_EQ(s.service->CloseReason(), WinterGiftTrailCloseReason::Expired);
    EXPECT_EQ(s.road.gems.Value(), before + 20) << "door 20 only; the day-25 gift is gone";
    // The gems are already in the wallet, so nothing may be left in the queue to be paid a second
    // time later.
    EXPECT_EQ(s.Queued(), 0u);
    EXPECT_FALSE(s.rewardScreen.open);
    EXPECT_TRUE(s.screens->calendar.shown.empty());
    s.controller->OnMenuButtonClick();
    EXPECT_TRUE(s.screens->calendar.shown.empty()) << "a closed season opens nothing";
}
