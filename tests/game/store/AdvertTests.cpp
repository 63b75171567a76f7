// Rewarded videos and interstitials over an instant fake of the platform's adverts.
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/store/Adverts.h"
#include "game/config/DataSetConfigCSV.h"
#include "game/config/DatabaseController.h"
#include "tests/game/config/FakeRemoteConfig.h"

#include "../shell/ShellTestSupport.h"
#include "AdvertFakes.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Store;

namespace {

// Keeps the first value of each volume call in order. The function it hands out points back to
// this object, so the object must stay in place and outlive whatever holds the function.
struct Volume {
    std::vector<float> set;
    SetMasterVolume Fn() {
        return [this](float v, float, float) { set.push_back(v); };
    }
};

} // namespace

TEST(RewardedVideos, WatchedSkippedAndUnavailable) {
    ShellTest::TempStorage storage;
    struct Case {
        bool on, watched;
        bool started;
        std::vector<float> volumes;
    };
    // Instant adverts end inside the call: the sound comes back and is never muted after.
    const Case cases[] = {{true, true, true, {1}}, {true, false, true, {1}}, {false, true, false, {}}};
    // The storage is shared by all the cases, so the saved count adds up: 1, 2 and still 2. A
    // skipped video counts like a watched one; a refused one does not.
    int count = 0;
    for (const auto& c : cases) {
        // Declared before the manager so that they outlive it, since it works with both.
        InstantAdverts adverts;
        adverts.on = c.on;
        adverts.watched = c.watched;
        Volume volume;
        RewardedVideosManager videos(adverts, volume.Fn());
        std::vector<std::string> order;
        auto a = videos.OnRVStart.Add([&] { order.push_back("start"); });
        auto b = videos.OnRVComplete.Add([&](bool ok) { order.push_back(ok ? "complete:1" : "complete:0"); });
        // The result arrives inside this call, so the order is already filled in when the return
        // value is stored.
        const bool started = videos.Show("RV_TEST", [&](bool ok) {
            // The sound is back before the caller hears.
            EXPECT_EQ(volume.set.back(), 1.0f);
            order.push_back(ok ? "result:1" : "result:0");
        });
        EXPECT_EQ(started, c.started);
        if (c.started) {
            ++count;
            const std::string w = c.watched ? "1" : "0";
            // The caller hears its own result before the general completion event goes out.
            EXPECT_EQ(order, (std::vector<std::string>{"start", "result:" + w, "complete:" + w}));
        } else {
            // The start is announced before the advert is asked for, so a refusal leaves a start
            // with no result and no completion after it.
            EXPECT_EQ(order, std::vector<std::string>{"start"});
        }
        EXPECT_EQ(volume.set, c.volumes);
        EXPECT_EQ(LocalStorage::GetInt(RewardedVideosManager::WATCHED_KEY, 0), count);
    }
}

namespace {

// The service comes last because it is built from the members above it. Its callbacks read those
// fields whenever they are asked, so a test can change them later and the next request sees the
// change. They hold this object's address, so it must not be copied or moved.
struct Inters {
    InstantAdverts adverts;
    Volume volume;
    InterstitialAdsConfig config;
    int sled = 1;
    bool perk = false, noAds = false;
    bool menuTurnFree = true; // the menu's visit has not had its popup
    InterstitialAdsService service{adverts,
                                   volume.Fn(),
                                   {[this] { return config; }, [this] { return sled; }, [this] { return perk; },
                                    [this] { return noAds; }, [this] { return menuTurnFree; }}};
    Inters() { service.Initialize(); }
    // The event bus is reached through static calls, so a service has to let go of it before the
    // next case raises its events.
    ~Inters() { service.Dispose(); }
    // A retry as the game manager runs it: the show before the restart is counted.
    bool Retry() {
        // Whether an advert came is read from the fake's counter. The request goes to Show even
        // when the conditions made it an empty one.
        const int before = adverts.interstitials;
        service.Show(service.CreateShowRequest("run_finished"));
        EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Retry));
        return adverts.interstitials > before;
    }
};

} // namespace

TEST(Interstitials, RunCountLevelPerkAndNoAds) {
    ShellTest::TempStorage storage;
    struct Case {
        const char* name;
        int level;
        bool perk, noAds, noConditions;
        std::vector<bool> shows; // per retry after a level load
        int menuBusyAt;          // the retry whose visit of the menu had its popup; -1 for none
    };
    // The new start makes run 1, so the first three retries see counts of 1, 2 and 3. The third
    // reaches the period and shows. The count then starts over, and the restart that follows makes
    // it 1 again, which puts the next advert at the sixth retry.
    const Case cases[] = {
        {"every third retry", 2, false, false, false, {false, false, true, false, false, true}, -1},
        // Left out, the advert keeps its count and comes at the next retry.
        {"the menu's visit had its popup", 2, false, false, false, {false, false, false, true, false, false}, 2},
        {"below the level", 1, false, false, false, {false, false, false, false}, -1},
        {"below the level without conditions", 1, false, false, true, {true, true, true}, -1},
        {"perk running", 5, true, false, true, {false, false, false, false}, -1},
        {"no ads owned", 5, false, true, true, {false, false, false, false}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Inters i;
        i.config.RunsPeriod = 3;
        i.config.LevelThreshold = 2;
        // Lifts both the level and the run count, as the fourth case shows. A running perk or
        // owned no-ads still stops the advert.
        i.config.NoConditions = c.noConditions;
        i.perk = c.perk;
        i.noAds = c.noAds;
        // The service learns the level from this event, so it has to come before the first retry.
        EventBus<LevelLoadingEndEvent>::Raise(LevelLoadingEndEvent(c.level, {}));
        EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::New));
        std::vector<bool> shows;
        for (std::size_t n = 0; n < c.shows.size(); ++n) {
            // With the third retry held back the count goes on to 4, and the fourth retry shows.
            // The count therefore has to be at least the period, not equal to it.
            i.menuTurnFree = static_cast<int>(n) != c.menuBusyAt;
            shows.push_back(i.Retry());
        }
        EXPECT_EQ(shows, c.shows);
    }
}

TEST(Interstitials, ChestRestartsRefusalsAndWipes) {
    ShellTest::TempStorage storage;
    Inters i;
    EventBus<LevelLoadingEndEvent>::Raise(LevelLoadingEndEvent(4, {}));
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::New));
    // A restart from inside a run neither counts nor shows.
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Restart));
    EXPECT_EQ(i.service.RunIndex(), 1);
    // The chest never reads or resets the count.
    EXPECT_TRUE(i.service.CreateShowRequest("chest_claimed"));
    i.service.Show(i.service.CreateShowRequest("chest_claimed"));
    EXPECT_EQ(i.adverts.interstitials, 1);
    EXPECT_EQ(i.service.RunIndex(), 1);
    // The advert closes inside the call, so the one volume set is the return to full, with no
    // muting after it.
    EXPECT_EQ(i.volume.set, (std::vector<float>{1}));
    // The switch is read when a request is made, so the running service follows the change at
    // once.
    i.config.ShowChestInters = false;
    EXPECT_FALSE(i.service.CreateShowRequest("chest_claimed"));
    EXPECT_FALSE(i.service.CreateShowRequest("elsewhere"));
    // A refused show keeps the count and the sound.
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Retry));
    // Two retries take the count from 1 to 3, which is what the refused show must leave as it is.
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Retry));
    i.adverts.on = false;
    i.volume.set.clear();
    i.service.Show(i.service.CreateShowRequest("run_finished"));
    EXPECT_EQ(i.service.RunIndex(), 3);
    EXPECT_TRUE(i.volume.set.empty());
    // The count is also held in memory, so the service has to drop it when told that the storage
    // was cleared.
    LocalStorage::RaiseCleared();
    EXPECT_EQ(i.service.RunIndex(), 0);
}

// The switches and thresholds come from the "Economy" rows as they ship, and remote data moves them;
// a broken threshold keeps the designer's value, a switch without its row is off.
TEST(Interstitials, SwitchesAndThresholdsReadFromTheEconomyData) {
    using namespace Frostmere::Runtime::Database;
    struct Case {
        const char* what;
        // Keys are the table's name, the row's id and the column, joined by underscores.
        std::map<std::string, std::string, std::less<>> remote;
        std::string rows;
        InterstitialAdsConfig expected;
    };
    const std::string shipped =
        "inters_runs_period,3\ninters_level_threshold,2\ninters_sled_level_threshold,2\ninters_show_chest,true\ninters_no_conditions,false\n";
    // The last four numbers and switches of each expected set include one, the fourth, that is not
    // compared below. A negative number and a word both count as broken, so the period stays 3 and
    // the level threshold 2.
    const Case cases[] = {
        {"as shipped", {}, shipped, {3, 2, 2, 0, true, false}},
        {"remote overrides",
         {{"Economy_inters_runs_period_value", "5"},
          {"Economy_inters_show_chest_value", "false"},
          {"Economy_inters_no_conditions_value", "true"}},
         shipped,
         {5, 2, 2, 0, false, true}},
        {"broken thresholds keep the designer's",
         {{"Economy_inters_runs_period_value", "-4"}, {"Economy_inters_level_threshold_value", "lots"}},
         shipped,
         {3, 2, 2, 0, true, false}},
        {"rows missing", {}, "", {3, 2, 2, 0, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigTests::FakeRemoteConfig remote;
        remote.values = c.remote;
        DatabaseDataSets sets;
        // With no rows the table still has its header line, so the last case tests missing rows
        // and not a missing table.
        sets.Add(std::make_shared<DataSetConfigCSV>("Economy", "", "", "id,value\n" + c.rows, EDataSetSeparatorType::Csv,
                                                    std::vector<std::string>{"value"}));
        DatabaseController registry(std::move(sets), remote);
        // The remote values are set before this call, and a tick follows it before the data is
        // checked for being ready.
        remote.BecomeReady();
        registry.Tick(0.0);
        ASSERT_TRUE(DatabaseController::IsInitialized());
        // The conversion is given no registry and relies on the one that is live, which is why the
        // assertion above comes first.
        const auto config = InterstitialAdsConfigSO{}.ToRuntimeConfig();
        EXPECT_EQ(config.RunsPeriod, c.expected.RunsPeriod);
        EXPECT_EQ(config.LevelThreshold, c.expected.LevelThreshold);
        EXPECT_EQ(config.SledLevelThreshold, c.expected.SledLevelThreshold);
        EXPECT_EQ(config.ShowChestInters, c.expected.ShowChestInters);
        EXPECT_EQ(config.NoConditions, c.expected.NoConditions);
    }
    // With no conditions from the data, the very first retry below the level threshold shows one.
    ShellTest::TempStorage storage;
    ConfigTests::FakeRemoteConfig remote;
    remote.values = {{"Economy_inters_no_conditions_value", "true"}};
    DatabaseDataSets sets;
    sets.Add(std::make_shared<DataSetConfigCSV>("Economy", "", "", "id,value\n" + shipped, EDataSetSeparatorType::Csv,
                                                std::vector<std::string>{"value"}));
    DatabaseController registry(std::move(sets), remote);
    remote.BecomeReady();
    registry.Tick(0.0);
    InstantAdverts adverts;
    Volume volume;
    // The sled level is 0 and the last three callbacks are left empty. An empty one must count as
    // no obstacle, or the advert below would not come.
    InterstitialAdsService service{
        adverts, volume.Fn(), {[so = InterstitialAdsConfigSO{}] { return so.ToRuntimeConfig(); }, [] { return 0; }, {}, {}, {}}};
    service.Initialize();
    // This makes run 1, short of the period of 3, and no level has been loaded. Only the remote
    // switch can let the advert through.
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::New));
    service.Show(service.CreateShowRequest("run_finished"));
    EXPECT_EQ(adverts.interstitials, 1);
    // Called by hand because no wrapper does it here, and before the adverts and the volume go out
    // of scope.
    service.Dispose();
}
