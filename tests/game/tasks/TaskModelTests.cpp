// The progress rules every kind goes through, the progress record's bytes and its bounded
// reading, the rewards' texts and the factory.
#include "engine/storage/BinaryReader.h"
#include "engine/storage/BinaryWriter.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

using namespace TasksTest;

namespace {

// Pins down how a TaskProgress reacts to new values, targets and states, the exact bytes it is
// stored as and the broken records its reader refuses, then the reward texts and the factory's
// refusals. Counts subscribes to a record's signals and tallies them; a test builds it after the
// starting value is set, so only the change under test is counted. Its callbacks hold this, so a
// Counts must stay where it was built and not be copied. A fake clock makes the time stamps
// predictable.
struct Counts {
    int updated = 0, completed = 0, collected = 0;
    std::vector<float> milestones;
    std::vector<Engine::Connection> connections;
    explicit Counts(TaskProgress& p) {
        connections.push_back(p.OnUpdated.Add([this] { ++updated; }));
        connections.push_back(p.OnCompleted.Add([this] { ++completed; }));
        connections.push_back(p.OnCollected.Add([this] { ++collected; }));
        connections.push_back(p.OnMilestoneReached.Add([this](float r) { milestones.push_back(r); }));
    }
};

std::vector<std::uint8_t> Bytes(const TaskProgress& p) {
    Engine::BinaryWriter w;
    p.Serialize(w);
    return w.Bytes();
}

} // namespace

TEST(TaskProgressTest, SetValueFollowsTheRules) {
    ShellTest::FakeClock clock(Utc(2026, 3, 10, 9));
    struct Case {
        float target, from, to;
        int updated, completed;
        std::vector<float> milestones;
        bool stamped;
    };
    // 4 to 8 of 10 passes both 0.5 and 0.75, but one milestone is announced. 9 to 12 passes 0.95,
    // yet completion takes its place.
    const Case cases[] = {
        {10, 4, 8, 1, 0, {0.75f}, true},   // 40 % → 80 %: the highest ratio crossed only
        {10, 2, 6, 1, 0, {0.5f}, true},    // 20 % → 60 %
        {10, 9, 12, 1, 1, {}, true},       // completes: no milestone
        {10, 5, 5, 0, 0, {}, false},       // the same value: nothing at all
        {10, 6, 3, 1, 0, {}, false},       // down: stored and announced, no stamp
        {10, 0, 9.6f, 1, 0, {0.95f}, true}, {0, 0, 1, 1, 1, {}, true},         // target 0
    };
    for (const auto& c : cases) {
        TaskProgress p("t", c.target);
        if (c.from != 0) p.SetValue(c.from);
        Counts counts(p);
        const DateTime before = p.LastProgressTime();
        // Moves the time on, so that a new stamp differs from the one the starting value may have
        // left.
        clock.Advance(60);
        p.SetValue(c.to);
        EXPECT_EQ(counts.updated, c.updated) << c.from << "→" << c.to;
        EXPECT_EQ(counts.completed, c.completed) << c.from << "→" << c.to;
        EXPECT_EQ(counts.milestones, c.milestones) << c.from << "→" << c.to;
        EXPECT_EQ(p.LastProgressTime() != before, c.stamped) << c.from << "→" << c.to;
    }
}

TEST(TaskProgressTest, DoneRecordsIgnoreValuesAndTargetsCompleteOnce) {
    TaskProgress p("t", 5);
    p.SetValue(5);
    ASSERT_EQ(p.State(), TaskState::Completed);
    Counts counts(p);
    p.SetValue(7);
    EXPECT_EQ(p.Value(), 5);
    p.MarkCollected();
    p.SetValue(9);
    EXPECT_EQ(counts.updated, 0);
    EXPECT_EQ(counts.collected, 1);

    TaskProgress zero("z", 3);
    Counts z(zero);
    // The target falls from 3 to 0 and the value of 0 now meets it, so the record completes; the
    // value did not change, so no update is announced.
    zero.UpdateSatisfyValue(0);
    EXPECT_EQ(zero.State(), TaskState::Completed);
    EXPECT_EQ(z.completed, 1);
    EXPECT_EQ(z.updated, 0);
}

TEST(TaskProgressTest, RecordBytesAreExact) {
    UseUtcZone();
    TaskProgress fresh("coins", 50);
    // version 2, "coins", 50.0f, 0.0f, Uncompleted, minimum date as 0
    const std::vector<std::uint8_t> freshBytes = {0x02, 0x05, 'c',  'o',  'i', 'n', 's', 0x00, 0x00, 0x48, 0x42, 0x00,
                                                  0x00, 0x00, 0x00, 0x00, 0,   0,   0,   0,    0,    0,    0,    0};
    EXPECT_EQ(Bytes(fresh), freshBytes);

    ShellTest::FakeClock clock(Utc(2024, 3, 10, 8));
    TaskProgress p("d1", 10);
    // Past the target of 10 the value is stored as given, not cut to 10, and the state byte
    // becomes 1.
    p.SetValue(12.5f);
    // 2024-03-10 08:00 UTC is 638456544000000000 ticks; local kind (2) in bits 62-63.
    const std::uint64_t bits = 638456544000000000ull | (2ull << 62);
    std::vector<std::uint8_t> expected = {0x02, 0x02, 'd', '1', 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x48, 0x41, 0x01};
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    EXPECT_EQ(Bytes(p), expected);

    Engine::BinaryReader reader(expected);
    TaskProgress back;
    back.Deserialize(reader);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(back.ID(), "d1");
    EXPECT_EQ(back.Value(), 12.5f);
    EXPECT_EQ(back.State(), TaskState::Completed);
    EXPECT_EQ(back.LastProgressTime().Ticks(), 638456544000000000);
    EXPECT_EQ(back.LastProgressTime().Kind(), DateTimeKind::Local);

    // A version-1 record ends after its state byte and has no time.
    std::vector<std::uint8_t> v1(expected.begin(), expected.begin() + 13);
    v1[0] = 0x01;
    Engine::BinaryReader r1(v1);
    TaskProgress old;
    old.Deserialize(r1);
    EXPECT_TRUE(r1.AtEnd());
    EXPECT_EQ(old.LastProgressTime().Ticks(), 0);
}

TEST(TaskProgressTest, BadRecordsAreRefused) {
    // Offsets for the patches below: version 0, id length 1, id 2, target 3 to 6, value 7 to 10,
    // state 11, date 12 to 19.
    const std::vector<std::uint8_t> good = {0x02, 0x01, 'a', 0, 0, 0x20, 0x41, 0, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
    // Overwrites bytes in a copy of the good record; a patch must end within its 20 bytes.
    auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        auto b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},                                          // empty
        std::vector<std::uint8_t>(good.begin(), good.begin() + 12), // cut short before the time
        with(11, {0x03}),                            // state 3
        with(3, {0x00, 0x00, 0xC0, 0x7F}),           // a NaN target
        with(19, {0xC0}),                            // a date of kind 3
        with(0, {0x00}),                             // version 0
        {0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},        // an id of 4 GB
        {0x02, 0x81, 0x02},                          // an id over the cap (257 bytes)
    };
    for (const auto& bytes : bad) {
        Engine::BinaryReader reader(bytes);
        TaskProgress p;
        // Another exception type, such as a failed allocation for the huge id, would fail the
        // test.
        EXPECT_THROW(p.Deserialize(reader), Engine::BinaryReadError) << bytes.size();
    }
    Engine::BinaryReader reader(good);
    TaskProgress p;
    // The unpatched record reads without an error, so the refusals above come from the patches and
    // not from the base bytes.
    EXPECT_NO_THROW(p.Deserialize(reader));
}

TEST(TaskModelTest, DescriptionsRewardsAndEvents) {
    ShellTest::TempStorage storage;
    Wallet wallet;
    FakeGrant grant;
    TaskDefinition d{"id",
                     "collect_coins",
                     "Collect {0} coins",
                     "collect_coins",
                     50,
                     std::make_shared<TaskRewardDefinitionCurrency>(&wallet.coins, 0, "daily_tasks", &grant),
                     {}};
    EXPECT_EQ(d.DescriptionFormatted(), "Collect 50 coins");
    d.description = "Collect coins";
    EXPECT_EQ(d.DescriptionFormatted(), "Collect coins");
    // An amount of 0 gives no text, and neither does the chest below, whose amount is 1.
    EXPECT_EQ(d.rewardDefinition->GetAmountText(), "");
    EXPECT_EQ(TaskRewardDefinitionCurrency(&wallet.coins, 25, "daily_tasks", &grant).GetAmountText(), "25");
    Chests chests;
    TaskRewardDefinitionChest chest("DailyTaskChest", &chests);
    EXPECT_EQ(chest.GetAmount(), 1);
    EXPECT_EQ(chest.GetAmountText(), "");

    FakeFeeds feeds;
    TaskFactory factory(feeds);
    RegisterTaskKinds(factory);
    TaskProgress progress("id", 50);
    std::unique_ptr<Task> task;
    TaskDefinition unknown = d;
    unknown.type = "no_such_kind";
    // An unknown kind or a missing record makes Create return false and not throw, so callers have
    // to check the result.
    EXPECT_FALSE(factory.Create(unknown, &progress, task));
    EXPECT_FALSE(factory.Create(d, nullptr, task));
    ASSERT_TRUE(factory.Create(d, &progress, task));
    progress.SetValue(2.9f);
    const auto results = MakeTaskResultsEvent(*task, {1, 2, 3, 0, "daily"});
    // The value 2.9 is cut down to a whole 2, not rounded.
    EXPECT_EQ(results.TaskProgressData.CurrentValue, 2);
    // The event carries collect_coins here and not the definition's own id, which is "id".
    EXPECT_EQ(results.TaskDefinitionData.ID, "collect_coins");
    EXPECT_EQ(results.TaskDefinitionData.Description, "Collect coins");
    EXPECT_EQ(results.TaskRewardData.ID, "Coins");

    // RegisterTaskKinds has already taken login, and a second registration under one name throws;
    // so does an empty name.
    EXPECT_THROW(factory.Register("login", [](auto&, auto&, auto&) { return nullptr; }), std::invalid_argument);
    EXPECT_THROW(factory.Register("", [](auto&, auto&, auto&) { return nullptr; }), std::invalid_argument);
    // Pins the number of kinds, so adding or removing one means changing it here.
    EXPECT_EQ(TaskKindIds().size(), 24u);
    PrefsInt::EndAllSessions();
}
