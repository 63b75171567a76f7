/*
 * Drives the festival's gate service and its stored record through a calendar week with no game
 * around them. The fixture keeps settings, record and clock outside the service, so a test can
 * drop the service and build another that knows just what was saved. Evaluate takes the moment,
 * the level and both run counts and answers with a phase; progress and target are read after it,
 * so the order of calls matters. The last two tests leave the service out and check the readers:
 * first the stored record, then the shipped JSON and a damaged copy of it.
 */
#include "FestivalTestSupport.h"

#include <nlohmann/json.hpp>

namespace {

using namespace FestivalTest;
using namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2;
using namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2::Core;

// Stands in for the stored record. It outlives each service a test builds, so a later service
// loads what an earlier one saved.
struct MemoryGate final : IFarmFestV2Storage {
    std::optional<FarmFestV2State> state;
    int saves = 0;
    std::optional<FarmFestV2State> Load() override { return state; }
    void Save(const FarmFestV2State& s) override {
        state = s;
        ++saves;
    }
    void Clear() override { state.reset(); }
};

DateTime Local(const char* text) { return At(text).WithKind(DateTimeKind::Local); }

struct Gate : ::testing::Test {
    FarmFestV2Settings settings; // the shipped defaults: icon 1/2, trigger level 2, 30 runs, reopen 30
    MemoryGate memory;
    DailyResetClock clock;
    // Declared after settings, memory and clock because Make hands all three to the service. Tests
    // change settings afterwards and expect this same service to follow.
    std::unique_ptr<FarmFestV2Service> service = Make();
    std::unique_ptr<FarmFestV2Service> Make() { return std::make_unique<FarmFestV2Service>(settings, memory, clock); }
};

// The phase machine on (level, core runs, total runs, moment), played in order on one record.
TEST_F(Gate, PhasesFollowLevelRunsAndTheWeek) {
    struct Step {
        const char* at; // local time; 2026-03-04 is a Wednesday
        int level, coreRuns, totalRuns;
        FarmFestV2Phase phase;
        int progress, target;
    };
    // Progress is core runs minus a baseline. The gate starts at 5 core runs, so 34 gives 29 and
    // 35 opens it at 30; the total runs of 40 and 41 play no part in that. At 08:00 the next day
    // the baseline moves to 50, so 80 gives 30 and opens it again.
    const Step steps[] = {
        {"2026-03-04T10:00:00", 1, 0, 1, FarmFestV2Phase::Hidden, 0, 30},
        {"2026-03-04T10:00:00", 1, 2, 2, FarmFestV2Phase::LockedPreview, 2, 30},
        {"2026-03-04T10:05:00", 2, 5, 5, FarmFestV2Phase::Counting, 0, 30}, // the gate starts: runs before it never count
        {"2026-03-04T14:00:00", 2, 34, 40, FarmFestV2Phase::Counting, 29, 30},
        {"2026-03-04T15:00:00", 2, 35, 41, FarmFestV2Phase::Open, 30, 30},
        {"2026-03-05T07:59:59", 2, 50, 60, FarmFestV2Phase::Open, 45, 30},
        {"2026-03-05T08:00:00", 2, 50, 60, FarmFestV2Phase::Counting, 0, 30}, // next day: counting toward ReopenRuns
        {"2026-03-08T09:00:00", 2, 50, 60, FarmFestV2Phase::Counting, 0, 30},
        {"2026-03-08T20:00:00", 2, 80, 90, FarmFestV2Phase::Open, 30, 30}, // Sunday's opening
        {"2026-03-08T23:59:59", 2, 80, 90, FarmFestV2Phase::Open, 30, 30},
        {"2026-03-09T00:00:00", 2, 80, 90, FarmFestV2Phase::WeekOver, 30, 30}, // Monday, pass not closed
        {"2026-03-09T09:00:00", 2, 200, 200, FarmFestV2Phase::WeekOver, 150, 30},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(service->Evaluate(Local(s.at), s.level, s.coreRuns, s.totalRuns), s.phase) << s.at << " runs " << s.coreRuns;
        // Relies on the order of the enum: progress and target are compared just for phases from
        // Counting on.
        if (s.phase >= FarmFestV2Phase::Counting) {
            EXPECT_EQ(service->GateProgress(), s.progress) << s.at;
            EXPECT_EQ(service->GateTarget(), s.target) << s.at;
        }
        // Wednesday 15:00 opens the pass until the next 08:00, inside a week that runs from Monday
        // to Monday.
        if (std::string(s.at) == "2026-03-04T15:00:00") {
            EXPECT_EQ(memory.state->OpenUntilTicks, Local("2026-03-05T08:00:00").Ticks());
            EXPECT_EQ(memory.state->WeekStartTicks, Local("2026-03-02T00:00:00").Ticks());
            EXPECT_EQ(memory.state->WeekEndTicks, Local("2026-03-09T00:00:00").Ticks());
        }
        // The next 08:00 would be Monday morning, after the week has ended, so the opening is cut
        // short at the week's end.
        if (std::string(s.at) == "2026-03-08T20:00:00") {
            EXPECT_EQ(memory.state->OpenUntilTicks, Local("2026-03-09T00:00:00").Ticks()) << "never past Monday 00:00";
        }
        service = Make(); // every step is also a restart: the record carries it
    }
    // The loop ended on a newly made service, so it is evaluated once before the acknowledgement.
    // That call takes 200 as the new baseline, which makes 210 runs a progress of 10.
    service->Evaluate(Local("2026-03-09T09:00:00"), 2, 200, 200);
    service->AcknowledgeWeekOver(200);
    EXPECT_EQ(service->Evaluate(Local("2026-03-09T09:00:00"), 2, 210, 210), FarmFestV2Phase::Counting);
    EXPECT_EQ(service->GateProgress(), 10);
    EXPECT_EQ(service->GateTarget(), 30) << "a new week needs the trigger runs";
}

TEST_F(Gate, ACompletedWeekRestsUntilMonday) {
    service->Evaluate(Local("2026-03-04T10:00:00"), 2, 0, 10);
    EXPECT_EQ(service->Evaluate(Local("2026-03-04T11:00:00"), 2, 30, 40), FarmFestV2Phase::Open);
    service->CompleteWeek();
    // Ninety core runs would be enough to open again, yet a completed week stays closed. At Monday
    // 00:00 counting resumes from a baseline of 90, with no acknowledgement in between.
    EXPECT_EQ(service->Evaluate(Local("2026-03-06T11:00:00"), 2, 90, 99), FarmFestV2Phase::Completed);
    EXPECT_EQ(service->Evaluate(Local("2026-03-09T00:00:00"), 2, 90, 99), FarmFestV2Phase::Counting);
    EXPECT_EQ(service->GateProgress(), 0);
    // Same moment and same counts as the call before, so the switch alone decides the phase.
    settings.Enabled = false;
    EXPECT_EQ(service->Evaluate(Local("2026-03-09T00:00:00"), 2, 90, 99), FarmFestV2Phase::Disabled);
}

TEST_F(Gate, SkipsCreditAChunkUpToTheDailyCap) {
    struct Case {
        int skipRuns, percent, chunk;
    };
    // A fixed SkipRuns wins over the percentage. At 0 the chunk is a share of the 30 trigger runs:
    // 25 percent is 7.5 and becomes 8, 10 percent is exactly 3.
    for (const Case& c : {Case{0, 25, 8}, Case{5, 25, 5}, Case{0, 10, 3}}) {
        settings.SkipRuns = c.skipRuns;
        settings.SkipChunkPercent = c.percent;
        EXPECT_EQ(service->SkipChunk(), c.chunk);
    }
    settings.SkipRuns = 0;
    settings.SkipChunkPercent = 25;
    const DateTime morning = Local("2026-03-04T10:00:00");
    service->Evaluate(morning, 2, 0, 10);
    EXPECT_TRUE(service->TryApplySkip(morning, 2, 0, 10));
    EXPECT_TRUE(service->TryApplySkip(morning, 2, 0, 10));
    EXPECT_FALSE(service->TryApplySkip(morning, 2, 0, 10)) << "two a day";
    // Two chunks of 8; the refused third adds nothing.
    EXPECT_EQ(service->GateProgress(), 16);
    EXPECT_TRUE(service->TryApplySkip(Local("2026-03-05T08:00:00"), 2, 0, 10)) << "a new day, new skips";
    EXPECT_EQ(service->GateProgress(), 24) << "no week yet: the count carries over the day";
}

TEST(FarmFestRecord, BadStoredStateIsMadeSafe) {
    // Text that is not JSON gives no record, while readable JSON with bad values still gives one,
    // with those values replaced.
    EXPECT_FALSE(FarmFestV2LocalStorage::Parse("{"));
    const auto s = FarmFestV2LocalStorage::Parse(
        R"({"GateStarted":true,"RunBaseline":-9,"WeekStartTicks":500,"WeekEndTicks":100,"OpenUntilTicks":-1,"WeekOverPending":true,"SkipsUsedToday":"2"})");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->GateStarted);
    EXPECT_EQ(s->RunBaseline, 0);
    EXPECT_EQ(s->WeekStartTicks, 0) << "a week that ends before it starts is no week";
    EXPECT_FALSE(s->WeekOverPending);
    // A number stored as text is not converted: it reads as 0, not 2.
    EXPECT_EQ(s->SkipsUsedToday, 0);
    // Positional values in the same order as the JSON below. The opening's end, 300, lies inside
    // the week from 100 to 400.
    FarmFestV2State full{true, 5, 6, 7, 1, 300, 100, 400, 2, false, true};
    EXPECT_EQ(FarmFestV2LocalStorage::Parse(FarmFestV2LocalStorage::ToJson(full)), full);
    // A record as earlier builds stored it reads in full and is written back byte for byte.
    const std::string stored =
        R"({"GateStarted":true,"CycleStartTicks":5,"RunBaseline":6,"SkipCredit":7,"SkipsUsedToday":1,"OpenUntilTicks":300,)"
        R"("WeekStartTicks":100,"WeekEndTicks":400,"WeekIndex":2,"WeekOverPending":false,"WeekCompleted":true})";
    const auto old = FarmFestV2LocalStorage::Parse(stored);
    ASSERT_TRUE(old);
    EXPECT_EQ(*old, full);
    // Compares text, so field order and spacing count as well as the values.
    EXPECT_EQ(FarmFestV2LocalStorage::ToJson(*old), stored);
}

TEST(FarmFestData, TheShippedRecordReadsWithATrackForAWeek) {
    std::ifstream file(std::filesystem::path(BRINDLE_TEST_CONTENT_DIR) / "data" / "FarmFestV2.json");
    ASSERT_TRUE(file);
    const auto json = nlohmann::json::parse(file);
    std::string problem;
    const auto data = FarmFestV2RemoteData::FromJson(json, problem);
    ASSERT_TRUE(data);
    EXPECT_TRUE(problem.empty()) << problem;
    EXPECT_TRUE(data->Enabled);
    EXPECT_EQ(data->EventPass.PopupId, "FarmFest");
    EXPECT_GE(data->EventPass.Milestones.size(), 20u);
    const auto settings = FarmFestV2Settings::FromRemote(&*data);
    EXPECT_EQ(settings.TriggerRuns, 30);
    EXPECT_FALSE(FarmFestV2Settings::FromRemote(nullptr).Enabled);

    nlohmann::json bad = json;
    bad["TriggerRuns"] = -4;
    // The second milestone is the first with one before it to fall below. Just this one is
    // dropped; those after it stay.
    bad["EventPass"]["Milestones"][1]["Threshold"] = 1;
    const auto read = FarmFestV2RemoteData::FromJson(bad, problem);
    EXPECT_EQ(read->TriggerRuns, 30) << "out of range keeps the default";
    EXPECT_EQ(read->EventPass.Milestones.size(), data->EventPass.Milestones.size() - 1) << "a falling threshold is left out";
    EXPECT_FALSE(problem.empty());
}

} // namespace
