/*
 * Provides the fixture for the analytics tests. Game wires a real provider and facade to fake
 * sources and to a sink that keeps the records in memory. A test changes the public fields of the
 * fakes or the currencies, calls the facade or raises bus events, and then reads the sink. The
 * sources are passed by pointer, so a change made in mid-test is seen the next time the facade
 * asks.
 */
#pragma once
// A scripted game around the analytics facade: the run, the level score, the economy and four
// currencies, all set by the test; the SDK is an in-memory sink.
#include "engine/services/AnalyticsSink.h"
#include "game/analytics/GameAnalyticsService.h"
#include "game/analytics/SdkAnalyticsProvider.h"

#include "game/shell/ShellTestSupport.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace AnalyticsTest {

using namespace Frostmere;
using namespace Frostmere::Analytics;

class FakeRun final : public IRunAnalyticsSource {
public:
    RunInfo current;
    bool eventRun = false;
    std::vector<std::int32_t> savedMiniLevels;

    RunInfo GetRunInfo(float) override { return current; }
    bool IsEventRun(const RunInfo&) const override { return eventRun; }
    // Mission ids are one above the level index: index 0 reports as 1. An event run reports 9
    // whatever its index.
    std::int32_t MissionID(const RunInfo& info) const override { return eventRun ? 9 : info.OverallLevelIndex + 1; }
    std::string MissionType(const RunInfo&) const override { return eventRun ? "bonus_farmfest" : "regular"; }
    std::string MissionName(const RunInfo& info) const override {
        return eventRun ? "farm_9" : fmt::format("{}", info.LevelInfo.ID);
    }
    std::string CurrentRunId() const override { return "5f0c1d2e-0000-4000-8000-000000000001"; }
    std::int32_t CurrentRunNumber() const override { return 7; }
    void SaveMiniLevel(std::int32_t id) override { savedMiniLevels.push_back(id); }
};

class FakeScore final : public ILevelScoreSource {
public:
    std::int32_t progress = 0;
    std::int32_t best = 0;
    std::int32_t ProgressPercentage() const override { return progress; }
    std::int32_t BestPercentage() const override { return best; }
};

class FakeEconomy final : public IEconomyAnalyticsSource {
public:
    // Four different numbers, so two levels swapped in an event's parameters would show up in the
    // expected text.
    UpgradeLevels levels{2, 3, 1, 4};
    std::int32_t skin = 5;
    bool multiplierActive = true;
    std::int32_t multiplier = 2;
    UpgradeLevels CurrentUpgradeLevels() const override { return levels; }
    std::int32_t SelectedSkin() const override { return skin; }
    bool IsTicketMultiplierActiveForRun() const override { return multiplierActive; }
    std::int32_t RunTicketMultiplier() const override { return multiplier; }
};

// The game scene's analytics, built the way the container builds it.
struct Game {
    // Declared first, so it is constructed before the members below and destroyed after them;
    // currencies and facade can use the storage for their whole life.
    ShellTest::TempStorage storage;
    Engine::AnalyticsSink sink;
    FakeRun run;
    FakeScore score;
    FakeEconomy economy;
    // The starting balances 120, 7, 3 and 4 are all different and appear in many expected records;
    // changing one breaks those tests.
    Currency coins{"_coins", "Coins", 120};
    Currency gems{"_diamonds", "gems", 7};
    Currency diamonds{"_hard", "Diamonds", 3};
    Currency tickets{"_sledpass", "Tickets", 4};
    // Holds pointers to the four members above, which therefore have to be declared before it.
    Currencies currencies{{&coins, &gems, &diamonds, &tickets}};
    std::unique_ptr<SdkAnalyticsProvider> provider;
    std::unique_ptr<GameAnalyticsService> facade;

    // The facade sits in `live`, when given, as the analytics feature's does.
    explicit Game(LiveAnalytics* live = nullptr) {
        run.current.OverallLevelIndex = 0;
        run.current.LevelInfo = LevelInfo(0, 101, "Level_01", "1.0");
        run.current.MiniLevelID = 1;
        provider = std::make_unique<SdkAnalyticsProvider>(sink);
        facade = std::make_unique<GameAnalyticsService>(
            AnalyticsContext{*provider, &sink, &run, &score, &currencies, &economy, nullptr}, live);
        facade->Initialize();
        // Drops what Initialize itself recorded, so a test counts from an empty sink.
        sink.ClearRecords();
    }
    // Uses the facade without a null check: a test that resets it must put a new one in place
    // before the Game ends. Dispose comes first, while provider and sink still exist.
    ~Game() {
        facade->Dispose();
        facade.reset();
    }

    // Gives each record as its JSON line, in the order the sink received them.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& r : sink.Records()) out.push_back(Engine::AnalyticsSink::ToLine(r));
        return out;
    }
};

} // namespace AnalyticsTest
