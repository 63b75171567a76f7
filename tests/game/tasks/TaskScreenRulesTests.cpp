// The task screens' decisions: countdown texts, the menu badge, where progress toasts may show,
// the toast queue's merges, the round chest's path, the points counted up as icons land, the
// reward icon's scale and the row order.
#include "game/tasks/ui/TaskScreenRules.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Quests;
using namespace Frostmere::Runtime::Features::Quests::UI;

namespace {

// Checks the rules behind the task screens as plain functions and a queue, with no views built.
// The table tests run each case through one function. The queue tests feed tasks in through the
// milestone and completion calls and take toasts out with Next, which is given the game state and
// may hold a toast back. A toast only points at its task, so each test declares its Tasks before
// the queue and they outlive it.
TimeSpan Span(int h, int m, int s) { return TimeSpan::FromSeconds(h * 3600.0 + m * 60.0 + s); }

TEST(TaskCountdowns, DailyAddsItsMinuteAndStopsAtADay) {
    struct Case {
        TimeSpan left;
        const char* daily;
        const char* weekly;
    };
    // The daily text drops the seconds, adds a minute and caps the hours at 24: 150 h 10 m becomes
    // 24h 11m. The weekly text adds nothing and turns to days above 24 hours: 150 hours are 6d 6h.
    // Below zero both stop at 0h 0m, without the added minute.
    const Case cases[] = {
        {Span(30, 0, 0), "24h 1m", "1d 6h"},      // hours held at 24, the minute still added
        {Span(2, 30, 10), "2h 31m", "2h 30m"},   {Span(0, 0, 59), "0h 1m", "0h 0m"}, // the last seconds never read nothing
        {Span(0, 0, 30), "0h 1m", "0h 0m"},      {Span(23, 59, 30), "24h 0m", "23h 59m"}, // the added minute makes a whole day
        {Span(23, 58, 0), "23h 59m", "23h 58m"}, {Span(150, 10, 0), "24h 11m", "6d 6h"},
        {TimeSpan{-5}, "0h 0m", "0h 0m"}, // the end has passed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DailyCountdownText(c.left), c.daily) << c.left.TotalSeconds();
        EXPECT_EQ(WeeklyCountdownText(c.left), c.weekly) << c.left.TotalSeconds();
    }
}

TEST(TasksBadgeDecision, FollowsTheTable) {
    // Base facts that give no badge: daily tasks reviewed and nothing to claim. Each case changes
    // only what it is about; the rest keep these values or their defaults.
    auto daily = [] {
        TasksBadgeFacts f;
        f.weeklyEnabled = true;
        f.dailyHasTasks = true;
        f.dailyAreReviewed = true;
        f.dailyHasRoundReward = true;
        return f;
    };
    struct Case {
        const char* name;
        std::function<void(TasksBadgeFacts&)> set;
        TasksBadge expected;
    };
    const Case cases[] = {
        {"nothing to do", [](TasksBadgeFacts&) {}, TasksBadge::None},
        {"a task to claim", [](TasksBadgeFacts& f) { f.dailyCompleted = 1; }, TasksBadge::Plain},
        {"new round beats claimable",
         [](TasksBadgeFacts& f) {
             f.dailyAreNew = true;
             f.dailyCompleted = 2;
         },
         TasksBadge::New},
        {"round reward waiting", [](TasksBadgeFacts& f) { f.dailyAllCollected = true; }, TasksBadge::Plain},
        {"round reward received",
         [](TasksBadgeFacts& f) {
             // A round reward asks for a badge only while it exists, all tasks are collected and
             // it has not been received. This case breaks the last condition, the next one the
             // first.
             f.dailyAllCollected = true;
             f.dailyRoundRewardCollected = true;
         },
         TasksBadge::None},
        {"no round reward",
         [](TasksBadgeFacts& f) {
             f.dailyAllCollected = true;
             f.dailyHasRoundReward = false;
         },
         TasksBadge::None},
        {"weekly off and not reviewed",
         [](TasksBadgeFacts& f) {
             // Unreviewed daily tasks show a badge only with the weekly ones off; the next case
             // leaves those on and gets none.
             f.weeklyEnabled = false;
             f.dailyAreReviewed = false;
         },
         TasksBadge::Plain},
        {"weekly on and not reviewed", [](TasksBadgeFacts& f) { f.dailyAreReviewed = false; }, TasksBadge::None},
        {"weekly claimable",
         [](TasksBadgeFacts& f) {
             f.weeklyActive = true;
             f.weeklyHasClaimable = true;
         },
         TasksBadge::Plain},
        {"weekly claimable and new",
         [](TasksBadgeFacts& f) {
             f.weeklyActive = true;
             f.weeklyHasClaimable = true;
             f.weeklyIsNew = true;
         },
         TasksBadge::New},
        {"weekly new but locked",
         [](TasksBadgeFacts& f) {
             // weeklyActive stays false, and that alone turns the New of the case before into
             // None.
             f.weeklyIsNew = true;
             f.weeklyHasClaimable = true;
         },
         TasksBadge::None},
        {"no daily tasks, new flag ignored",
         [](TasksBadgeFacts& f) {
             f.dailyHasTasks = false;
             f.dailyAreNew = true;
             f.dailyCompleted = 1;
         },
         TasksBadge::None},
    };
    for (const auto& c : cases) {
        TasksBadgeFacts f = daily();
        c.set(f);
        EXPECT_EQ(DecideTasksBadge(f), c.expected) << c.name;
    }
}

TEST(TaskToastPlacement, StatesAreBitSets) {
    struct Case {
        const char* kind;
        GameState state;
        bool allowed;
    };
    const Case cases[] = {
        {"sled_distance", GameState::Menu, true},
        {"sled_distance", GameState::GameOver, true},
        {"sled_distance", GameState::Play, false},
        {"sled_distance", GameState::Slingshot, false}, // 3 has bit 1
        {"open_chest", GameState::ChestOpening, true},
        {"open_chest", GameState::GameOver, false},
        {"triple_it", GameState::GameOver, true},
        {"triple_it", GameState::ChestOpening, true},
        {"triple_it", GameState::IAPStore, false},
        {"triple_it", GameState::Shop, false},
        {"speed", GameState::Menu, true},
        {"speed", GameState::GameOver, false},
    };
    for (const auto& c : cases) EXPECT_EQ(CanShowProgressToast(c.kind, c.state), c.allowed) << c.kind << " " << int(c.state);
}

// Tasks with their own progress records.
struct Tasks {
    // Declared before tasks, so the records are destroyed after the tasks that refer to them. Both
    // vectors hold pointers, so references from Add survive later additions.
    std::vector<std::unique_ptr<TaskProgress>> records;
    std::vector<std::unique_ptr<Task>> tasks;
    Task& Add(const std::string& type, float value = 0, float target = 10) {
        records.push_back(std::make_unique<TaskProgress>(type + std::to_string(records.size()), target));
        // A value that reaches the target completes the record at once, which the row order test
        // relies on.
        records.back()->SetValue(value);
        TaskDefinition d;
        d.id = records.back()->ID();
        d.type = type;
        d.satisfyValue = static_cast<std::int32_t>(target);
        tasks.push_back(std::make_unique<Task>(d, *records.back()));
        return *tasks.back();
    }
};

TEST(TaskToastQueue, MergesWeeklyCompletionsAndKeepsTheLeadingProgress) {
    Tasks t;
    TaskToastQueue queue;
    // Three weekly completions of one kind in a frame: one toast that counts 3.
    Task& a = t.Add("collect_coins");
    Task& b = t.Add("collect_coins");
    Task& c = t.Add("collect_coins");
    // True means a new toast was queued, false that the task was merged into the waiting one,
    // which keeps the first task and raises its count.
    EXPECT_TRUE(queue.HandleWeeklyCompletion(a));
    EXPECT_FALSE(queue.HandleWeeklyCompletion(b));
    EXPECT_FALSE(queue.HandleWeeklyCompletion(c));
    auto toast = queue.Next(GameState::Play);
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->weekly && toast->completion);
    EXPECT_EQ(toast->task, &a);
    EXPECT_EQ(toast->count, 3);
    // A fourth once that toast is out: a toast of its own.
    Task& d = t.Add("collect_coins");
    EXPECT_TRUE(queue.HandleWeeklyCompletion(d));
    EXPECT_EQ(queue.Next(GameState::Play)->count, 1);

    // Weekly progress: only the one furthest ahead of a kind waits.
    Task& behind = t.Add("ramp_jumps", 3);
    Task& ahead = t.Add("ramp_jumps", 7);
    queue.HandleWeeklyMilestone(ahead);
    // Arrives later but stands at 3 against 7, so it is dropped; the leader at 9 then replaces the
    // 7, and still one toast waits.
    queue.HandleWeeklyMilestone(behind);
    EXPECT_EQ(queue.BufferedProgress(), 1u);
    Task& leader = t.Add("ramp_jumps", 9);
    queue.HandleWeeklyMilestone(leader);
    EXPECT_EQ(queue.BufferedProgress(), 1u);
    EXPECT_EQ(queue.Next(GameState::GameOver)->task, &leader);
}

TEST(TaskToastQueue, ProgressWaitsForItsStateAndCompletionsReplaceIt) {
    Tasks t;
    TaskToastQueue queue;
    int attempts = 2;
    bool early = false;
    // The hooks are asked when something is queued, so flipping attempts or early takes effect on
    // the next call.
    queue.canShow = [&] { return attempts > 1; };
    queue.tooEarlyOnFirstLevel = [&] { return early; };
    Task& distance = t.Add("sled_distance", 5);
    Task& speed = t.Add("speed", 5);
    Task& coins = t.Add("collect_coins", 5);
    queue.HandleMilestone(distance);
    queue.HandleMilestone(distance); // two milestones before it shows: one toast
    queue.HandleMilestone(speed);
    EXPECT_FALSE(queue.Next(GameState::Play)); // distance waits for the run's end
    auto first = queue.Next(GameState::GameOver);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->task, &distance);
    EXPECT_FALSE(queue.Next(GameState::GameOver)); // speed waits for the menu and holds the line
    // The queue takes the caller's word: coins stands at 5 of 10 and is still queued as complete.
    EXPECT_TRUE(queue.EnqueueCompletion(coins)); // but a completion shows
    EXPECT_EQ(queue.Next(GameState::GameOver)->task, &coins);
    EXPECT_EQ(queue.Next(GameState::Menu)->task, &speed);

    // A completion takes the place of the same task's waiting progress toast.
    queue.HandleMilestone(coins);
    EXPECT_TRUE(queue.EnqueueCompletion(coins));
    EXPECT_EQ(queue.BufferedProgress(), 0u);
    EXPECT_TRUE(queue.Next(GameState::Menu)->completion);

    // The first launch queues nothing, nor the first seconds of the first level.
    attempts = 1;
    EXPECT_FALSE(queue.EnqueueCompletion(coins));
    queue.HandleMilestone(speed);
    EXPECT_EQ(queue.BufferedProgress(), 0u);
    attempts = 2;
    early = true;
    EXPECT_FALSE(queue.EnqueueCompletion(coins));
    early = false;
    EXPECT_TRUE(queue.EnqueueCompletion(coins));

    // The board rebuilt: what waits for a freed task is dropped.
    queue.HandleMilestone(distance);
    // The argument lists the tasks that live on. Toasts hold bare Task pointers, so this has to
    // run before a toast for a freed task could be taken out: the coins completion goes, the
    // distance progress stays.
    queue.Retain({&distance});
    EXPECT_EQ(queue.QueuedCompletions(), 0u);
    EXPECT_EQ(queue.BufferedProgress(), 1u);
}

TEST(RoundChestPath, RunsFromTheSecondPointToTheOneBeforeLast) {
    // The outer points only steer the curve. Four points give a single stretch, from the second to
    // the third.
    const std::vector<Engine::Vector3> four{{0, 0, 0}, {1, 2, 0}, {3, 5, 0}, {9, 9, 9}};
    EXPECT_EQ(CatmullRomPoint(four, 0), four[1]);
    EXPECT_EQ(CatmullRomPoint(four, 1), four[2]);
    // Five points give two stretches with an equal share of the parameter, so 0.5 falls on the
    // knot between them.
    const std::vector<Engine::Vector3> five{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}};
    EXPECT_EQ(CatmullRomPoint(five, 0), five[1]);
    EXPECT_EQ(CatmullRomPoint(five, 0.5f), five[2]); // the middle knot at half way
    EXPECT_EQ(CatmullRomPoint(five, 1), five[3]);
}

TEST(MilestonePointFlights, EachIconAddsItsExactShare) {
    std::vector<std::int32_t> shown;
    std::int32_t applied = 0, displayed = 0;
    for (int landed = 1; landed <= 7; ++landed) {
        // The share is a running total rounded to the nearest point: 30 * 1 / 7 is 4.29, so 4, and
        // 30 * 2 / 7 is 8.57, so 9.
        const std::int32_t share = LandedShare(landed, 30, 7);
        // Each icon adds only the difference from the last share: 4, 5, 4, 4, 4, 5, 4, which ends
        // on 30. A rounded 4 for each of the seven would stop at 28.
        displayed += share - applied;
        applied = share;
        shown.push_back(displayed);
    }
    EXPECT_EQ(shown, (std::vector<std::int32_t>{4, 9, 13, 17, 21, 26, 30}));
}

TEST(TaskRowLooks, IconScaleOrderAndUnits) {
    // An empty text gets the largest icon and a single character 0.7. From two characters to four,
    // each further one takes 0.4 / 3 off: about 0.43, 0.3, 0.17.
    EXPECT_FLOAT_EQ(RewardIconScale(""), 0.9f);
    EXPECT_FLOAT_EQ(RewardIconScale("5"), 0.7f);
    EXPECT_FLOAT_EQ(RewardIconScale("50"), 0.3f + 0.4f / 3);
    EXPECT_FLOAT_EQ(RewardIconScale("500"), 0.3f);
    EXPECT_FLOAT_EQ(RewardIconScale("5000"), 0.3f - 0.4f / 3);
    // Only the unit's name is swapped; the 40 is not converted.
    EXPECT_EQ(LocalizeUnits("Reach 40 MPH", false), "Reach 40 km/h");
    EXPECT_EQ(LocalizeUnits("Reach 40 MPH", true), "Reach 40 MPH");

    Tasks t;
    Task& collected = t.Add("a", 10);
    collected.progress.SetState(TaskState::Collected);
    Task& open = t.Add("b", 1);
    Task& done = t.Add("c", 10);
    // Completed rows come first, open ones next and collected ones last, so the collected row
    // given first here has to move to the end.
    std::vector<Task*> rows{&collected, &open, &done};
    TaskRowSortOrder::Sort(rows);
    EXPECT_EQ(rows, (std::vector<Task*>{&done, &open, &collected}));
}

} // namespace
