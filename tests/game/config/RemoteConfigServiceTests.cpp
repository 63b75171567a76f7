// The desktop remote configuration: its sources, its document and its ready signal.
#include "engine/core/Log.h"
#include "engine/remoteconfig/RemoteConfigService.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"

using Engine::RemoteConfigService;
using Engine::RemoteConfigSettings;

namespace {

// Answers from a worker thread once the test lets it.
class GatedFetcher final : public Engine::IRemoteConfigFetcher {
public:
    std::atomic<bool> release{false};
    Engine::RemoteConfigFetchResult Fetch(const std::atomic<bool>& cancel) override {
        while (!release && !cancel) std::this_thread::yield();
        return {true, R"({"a": "1"})", {}};
    }
    bool IsSlow() const override { return true; }
};

} // namespace

TEST(RemoteConfigService, WithoutASourceIsReadyAtOnceWithNoValues) {
    RemoteConfigService service(RemoteConfigSettings{});
    int ready = 0;
    service.SubscribeReady([&](const std::string&) { ++ready; });
    service.Start();
    EXPECT_TRUE(service.IsReady());
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(service.GetValue("anything"), "");
}

TEST(RemoteConfigService, ReadsValuesFromTheFileInSettings) {
    TestSupport::TempDir dir;
    RemoteConfigSettings settings;
    settings.filePath = dir.Path() / "remote.json";
    std::ofstream(settings.filePath) << R"({"Economy_coins_value": "7", "fileConfig_levels": {"Levels": "l.csv"},
                                           "flag": true, "gone": null})";
    RemoteConfigService service(settings);
    service.Start();
    ASSERT_TRUE(service.IsReady());
    EXPECT_EQ(service.GetValue("Economy_coins_value"), "7");
    EXPECT_EQ(service.GetValue("fileConfig_levels"), R"({"Levels":"l.csv"})");
    EXPECT_EQ(service.GetValue("flag"), "true");
    EXPECT_EQ(service.GetValue("gone"), "");
}

TEST(RemoteConfigService, BadSourcesStillBecomeReadyWithoutValues) {
    TestSupport::TempDir dir;
    const struct {
        const char* name;
        const char* text;
    } cases[] = {{"broken.json", "{\"a\": "}, {"array.json", "[1, 2]"}, {"deep.json", nullptr}, {"missing.json", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::LogCapture log;
        RemoteConfigSettings settings;
        settings.filePath = dir.Path() / c.name;
        if (!c.text) std::ofstream(settings.filePath) << "{\"a\":" << std::string(5000, '[') << std::string(5000, ']') << "}";
        else if (*c.text) std::ofstream(settings.filePath) << c.text;
        RemoteConfigService service(settings);
        service.Start();
        EXPECT_TRUE(service.IsReady());
        EXPECT_EQ(service.GetValue("a"), "");
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    }
}

TEST(RemoteConfigService, SlowFetchIsPublishedOnTheMainThreadByPoll) {
    auto fetcher = std::make_unique<GatedFetcher>();
    GatedFetcher& gate = *fetcher;
    RemoteConfigService service(RemoteConfigSettings{}, std::move(fetcher));
    int ready = 0;
    service.SubscribeReady([&](const std::string&) { ++ready; });
    service.Start();
    service.Poll();
    EXPECT_FALSE(service.IsReady());
    gate.release = true;
    while (!service.IsReady()) service.Poll();
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(service.GetValue("a"), "1");
}

TEST(RemoteConfigService, GoesAwayCleanlyWhileAFetchIsRunning) {
    RemoteConfigService service(RemoteConfigSettings{}, std::make_unique<GatedFetcher>());
    service.Start();
    EXPECT_FALSE(service.IsReady());
}
