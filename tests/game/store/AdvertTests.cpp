// Rewarded videos and interstitials over an instant fake of the platform's adverts.
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/store/Adverts.h"

#include "../shell/ShellTestSupport.h"
#include "AdvertFakes.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Store;

namespace {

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
    int count = 0;
    for (const auto& c : cases) {
        InstantAdverts adverts;
        adverts.on = c.on;
        adverts.watched = c.watched;
        Volume volume;
        RewardedVideosManager videos(adverts, volume.Fn());
        std::vector<std::string> order;
        auto a = videos.OnRVStart.Add([&] { order.push_back("start"); });
        auto b = videos.OnRVComplete.Add([&](bool ok) { order.push_back(ok ? "complete:1" : "complete:0"); });
        const bool started = videos.Show("RV_TEST", [&](bool ok) {
            // The sound is back before the caller hears.
            EXPECT_EQ(volume.set.back(), 1.0f);
            order.push_back(ok ? "result:1" : "result:0");
        });
        EXPECT_EQ(started, c.started);
        if (c.started) {
            ++count;
            const std::string w = c.watched ? "1" : "0";
            EXPECT_EQ(order, (std::vector<std::string>{"start", "result:" + w, "complete:" + w}));
        } else {
            EXPECT_EQ(order, std::vector<std::string>{"start"});
        }
        EXPECT_EQ(volume.set, c.volumes);
        EXPECT_EQ(LocalStorage::GetInt(RewardedVideosManager::WATCHED_KEY, 0), count);
    }
}

namespace {

struct Inters {
    InstantAdverts adverts;
    Volume volume;
    InterstitialAdsConfig config;
    int sled = 1;
    bool perk = false, noAds = false;
    InterstitialAdsService service{adverts, volume.Fn(),
                                   {[this] { return config; }, [this] { return sled; }, [this] { return perk; },
                                    [this] { return noAds; }}};
    Inters() { service.Initialize(); }
    ~Inters() { service.Dispose(); }
    // A retry as the game manager runs it: the show before the restart is counted.
    bool Retry() {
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
    };
    const Case cases[] = {
        {"every third retry", 2, false, false, false, {false, false, true, false, false, true}},
        {"below the level", 1, false, false, false, {false, false, false, false}},
        {"below the level without conditions", 1, false, false, true, {true, true, true}},
        {"perk running", 5, true, false, true, {false, false, false, false}},
        {"no ads owned", 5, false, true, true, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Inters i;
        i.config.RunsPeriod = 3;
        i.config.LevelThreshold = 2;
        i.config.NoConditions = c.noConditions;
        i.perk = c.perk;
        i.noAds = c.noAds;
        EventBus<LevelLoadingEndEvent>::Raise(LevelLoadingEndEvent(c.level, {}));
        EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::New));
        std::vector<bool> shows;
        for (std::size_t n = 0; n < c.shows.size(); ++n) shows.push_back(i.Retry());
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
    EXPECT_EQ(i.volume.set, (std::vector<float>{1}));
    i.config.ShowChestInters = false;
    EXPECT_FALSE(i.service.CreateShowRequest("chest_claimed"));
    EXPECT_FALSE(i.service.CreateShowRequest("elsewhere"));
    // A refused show keeps the count and the sound.
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Retry));
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Retry));
    i.adverts.on = false;
    i.volume.set.clear();
    i.service.Show(i.service.CreateShowRequest("run_finished"));
    EXPECT_EQ(i.service.RunIndex(), 3);
    EXPECT_TRUE(i.volume.set.empty());
    LocalStorage::RaiseCleared();
    EXPECT_EQ(i.service.RunIndex(), 0);
}
