// The desktop remote configuration: its sources, its document and its ready signal.
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/remoteconfig/RemoteConfigService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "TestSupport.h"

using Engine::RemoteConfigService;
using Engine::RemoteConfigSettings;

namespace {

// Answers when the test says so, as a slow network would.
class GatedFetcher final : public Engine::IRemoteConfigFetcher {
public:
    // Keeping the callback lets a test choose the moment of the answer, and also give it twice.
    Done done;
    void Fetch(Done callback) override { done = std::move(callback); }
};

} // namespace

TEST(RemoteConfigService, WithoutASourceIsReadyAtOnceWithNoValues) {
    RemoteConfigService service(RemoteConfigSettings{});
    int ready = 0;
    // The listener is added before Start() because without a source the signal is raised during
    // that call.
    Engine::Connection subscribed = service.SubscribeReady([&](const std::string&) { ++ready; });
    service.Start();
    EXPECT_TRUE(service.IsReady());
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(service.GetValue("anything"), "");
}

TEST(RemoteConfigService, ReadsValuesFromTheFileInSettings) {
    TestSupport::TempDir dir;
    RemoteConfigSettings settings;
    settings.filePath = dir.Path() / "remote.json";
    // The members cover each way a value becomes text: a string loses its quotes, an object turns
    // into compact JSON, true becomes "true", and null reads as empty, just like a missing key.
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
    // A null text stands for the deeply nested document generated below, and an empty text means
    // that no file is written at all.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {{"broken.json", "{\"a\": "}, {"array.json", "[1, 2]"}, {"deep.json", nullptr}, {"missing.json", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case starts the count at zero, so exactly one warning is required from
        // each source.
        Engine::LogCapture log;
        RemoteConfigSettings settings;
        settings.filePath = dir.Path() / c.name;
        // Five thousand nested arrays are valid JSON, yet they have to be turned down like a
        // broken document and leave no value behind.
        if (!c.text) std::ofstream(settings.filePath) << "{\"a\":" << std::string(5000, '[') << std::string(5000, ']') << "}";
        else if (*c.text) std::ofstream(settings.filePath) << c.text;
        RemoteConfigService service(settings);
        service.Start();
        EXPECT_TRUE(service.IsReady());
        EXPECT_EQ(service.GetValue("a"), "");
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    }
}

TEST(RemoteConfigService, BecomesReadyOnceWhenTheFetchAnswers) {
    auto fetcher = std::make_unique<GatedFetcher>();
    // The reference is taken before ownership moves to the service. It stays valid because the
    // move passes on the pointer and leaves the object where it is.
    GatedFetcher& gate = *fetcher;
    RemoteConfigService service(RemoteConfigSettings{}, std::move(fetcher));
    int ready = 0;
    Engine::Connection subscribed = service.SubscribeReady([&](const std::string&) { ++ready; });
    service.Start();
    EXPECT_FALSE(service.IsReady());
    EXPECT_EQ(service.GetValue("a"), "");
    gate.done({true, R"({"a": "1"})", {}});
    // The repeated answer must change nothing: the ready count stays 1 and the value stays "1"
    // instead of becoming "2".
    gate.done({true, R"({"a": "2"})", {}});
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(service.GetValue("a"), "1");
}

// With no client passed there is nothing to fetch with. The service must still become ready, or
// whatever waits for it would wait in vain.
TEST(RemoteConfigService, UrlWithoutAnHttpClientIsReadyWithoutValues) {
    RemoteConfigSettings settings;
    settings.url = "https://config.invalid/remote.json";
    RemoteConfigService service(settings);
    service.Start();
    EXPECT_TRUE(service.IsReady());
}

class RemoteConfigOverHttp : public ::testing::Test {
protected:
    httplib::Server server;
    std::thread thread;
    int port = 0;

    void SetUp() override {
        server.Get("/config.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"Levels_level_1_id": "3"})", "application/json");
        });
        // Binding happens before the thread starts, so the port is known here and the tests can
        // build their addresses from it.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    void TearDown() override {
        // Stopping makes the listening call return, which lets the join finish. Destroying a
        // thread that is still joinable would end the process.
        server.stop();
        thread.join();
    }

    std::string Fetch(const std::string& path, const std::string& name) {
        // The client is declared before the service that uses it, so it is destroyed after it.
        Engine::HttpClient http;
        RemoteConfigSettings settings;
        settings.url = "http://127.0.0.1:" + std::to_string(port) + path;
        // The test server speaks plain HTTP, which has to be allowed explicitly in the settings.
        settings.allowPlainHttpToLoopback = true;
        RemoteConfigService service(settings, &http);
        service.Start();
        // The fetch has its own time-out, so this loop ends.
        while (!service.IsReady()) {
            // The test has no engine loop, so it drives the client by hand.
            http.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return service.GetValue(name);
    }
};

TEST_F(RemoteConfigOverHttp, FetchesTheDocumentFromTheUrlInSettings) {
    EXPECT_EQ(Fetch("/config.json", "Levels_level_1_id"), "3");
}

TEST_F(RemoteConfigOverHttp, GoesAwayCleanlyWhileAFetchIsRunning) {
    Engine::HttpClient http;
    {
        RemoteConfigSettings settings;
        settings.url = "http://127.0.0.1:" + std::to_string(port) + "/config.json";
        settings.allowPlainHttpToLoopback = true;
        RemoteConfigService service(settings, &http);
        // The block ends straight after the start, which destroys the service while its request
        // may still be in flight. The client lives on outside.
        service.Start();
    }
    // The pause gives the server time to answer; the poll must then find nothing to deliver to the
    // destroyed service.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(http.Poll(), 0);
}

TEST_F(RemoteConfigOverHttp, MissingDocumentIsReadyWithoutValues) {
    Engine::LogCapture log;
    EXPECT_EQ(Fetch("/missing.json", "Levels_level_1_id"), "");
    // The status in the log tells a missing document apart from one that holds no values.
    EXPECT_TRUE(log.Contains("HTTP status 404"));
}
