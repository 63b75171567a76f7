// Level content from a content server on 127.0.0.1: sizes, a blocking download with progress,
// a failure the player retries, a prefetch that shares the blocking download, and a transfer cut
// off half way that is never used.
#include "engine/assets/AssetLoader.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/Crc32.h"
#include "engine/core/ApplicationPaths.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSoftwareRasterizer.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTestDriver.h"
#include "game/analytics/IAnalyticsProvider.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelDownloadPopup.h"
#include "game/levels/LevelDownloadService.h"

#include "LevelsTestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <span>
#include <thread>

using namespace LevelsTest;
using namespace Frostmere::Runtime::Features::Levels::Downloading;

namespace {

// Keeps the status of every "asset_catalog_interaction".
struct FakeAnalytics final : Frostmere::Analytics::IAnalyticsProvider {
    // Kept in arrival order, because the tests compare the whole sequence and not only which
    // statuses occurred.
    std::vector<std::string> statuses;
    // Stays empty; it is a member because ActualRunInfo returns a reference and needs something
    // that outlives the call.
    std::optional<Frostmere::RunInfo> run;
    std::string UserId() override { return {}; }
    const std::optional<Frostmere::RunInfo>& ActualRunInfo() const override { return run; }
    Frostmere::Analytics::IAnalyticsProgressionProvider* ProgressionProvider() override { return nullptr; }
    Engine::Connection SubscribeUserIdChanged(std::function<void()>) override { return {}; }
    // Events with another name are dropped before their parameters are read. The ones kept must
    // carry both "interaction" and "status", since the lookups are dereferenced directly.
    void LogEvent(std::string_view name, const Engine::AnalyticsParams& params, bool) override {
        if (name != "asset_catalog_interaction") return;
        EXPECT_EQ(Engine::AnalyticsParams::ToText(*params.Find("interaction")), "remote_level_download");
        statuses.push_back(Engine::AnalyticsParams::ToText(*params.Find("status")));
    }
    void LogDebug(std::string_view, std::optional<Engine::AnalyticsParams>) override {}
    void SetRunInfo(const Frostmere::RunInfo&) override {}
    void SetSoftCurrency(std::string_view) override {}
    void SetHardCurrency(std::string_view) override {}
    void SetCustomSegment(std::string_view) override {}
};

// 3 * 1024 * 1024 bytes. The labels expect "3.0 MB" for this file plus the scene text, so the
// scene has to stay small enough not to move the first decimal.
constexpr std::int64_t BigFile = 3145728; // 3.0 MB

// The catalog's checksums come from the same strings the server sends, so a complete transfer
// matches its entry by construction.
std::uint32_t Crc(const std::string& bytes) {
    return Engine::Crc32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

class DownloadTest : public ::testing::Test {
protected:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards requests: the handlers count on the server's threads while the test reads on its own.
    std::mutex mutex;
    std::map<std::string, int> requests;
    // How many of the next terrain.bin requests are answered with 503. Atomic because the test
    // sets it and a handler counts it down.
    std::atomic<int> failuresLeft{0};
    std::atomic<bool> cutOff{false};
    // Both bodies exist before SetUp runs, which takes their sizes and checksums for the catalog.
    // Changing either one afterwards would make the server disagree with its own catalog.
    std::string sceneText = HandMadeLevel(0, 150).dump();
    std::string bigText = std::string(static_cast<std::size_t>(BigFile), 'x');

    TestSupport::TempDir cacheDir; // outlives each simulated game process
    // Its runtime owns the systems that http and assets point to, so both pointers are renewed
    // with each Start.
    std::unique_ptr<LevelsFixture> fixture;
    Engine::HttpClient* http = nullptr;
    Engine::AssetLoader* assets = nullptr;
    // Belongs to the test and not to the simulated process, so statuses keep adding up across a
    // restart.
    FakeAnalytics analyticsProvider;
    std::vector<std::string>& analytics = analyticsProvider.statuses;
    // Works on the loader, scheduler and popup of the current fixture, and therefore has to go
    // before the fixture does.
    std::unique_ptr<LevelDownloadService> service;
    Engine::LogCapture log;

    void SetUp() override {
        const std::string catalog = nlohmann::json{
            {"version", "1"},
            {"assets",
             {{"remote_level",
               {{"files", nlohmann::json::array(
                              {{{"path", "remote_level/scene.json"}, {"size", sceneText.size()}, {"crc32", Crc(sceneText)}},
                               {{"path", "remote_level/terrain.bin"}, {"size", bigText.size()}, {"crc32", Crc(bigText)}}})},
                {"labels",
                 {"levels"}}}}}}}.dump();
        // The catalog text is captured by value because the handler still runs after SetUp has
        // returned. These requests are not counted.
        server.Get("/Linux/0.1.0/catalog.json",
                   [catalog](const httplib::Request&, httplib::Response& r) { r.set_content(catalog, "application/json"); });
        server.Get("/Linux/0.1.0/remote_level/scene.json", [this](const httplib::Request& q, httplib::Response& r) {
            Count(q.path);
            r.set_content(sceneText, "application/json");
        });
        // The request is counted before its outcome is chosen, so failed attempts show up too: two
        // 503 answers and one success make 3.
        server.Get("/Linux/0.1.0/remote_level/terrain.bin", [this](const httplib::Request& q, httplib::Response& r) {
            Count(q.path);
            // Slow enough that the first file's progress shows before this one arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            if (failuresLeft > 0) {
                --failuresLeft;
                r.status = 503;
                return;
            }
            // The first call has offset 0 and writes 1572864 bytes. The next call starts at that
            // offset, which is half of 3145728, and returning false there ends the transfer with
            // the other half unsent.
            if (cutOff) {
                // Promise the whole file, send half of it, then drop the connection.
                r.set_content_provider(bigText.size(), "application/octet-stream",
                                       [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                           if (offset >= bigText.size() / 2) return false;
                                           sink.write(bigText.data() + offset, bigText.size() / 2);
                                           return true;
                                       });
                return;
            }
            r.set_content(bigText, "application/octet-stream");
        });
        // Binding comes before the listening thread starts, so the free port the system picked is
        // already known when Start builds the server address.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
        Start();
    }
    void TearDown() override {
        // The service goes before the fixture it works on, and the server stops only once no
        // client is left. Stopping it makes listen_after_bind return, without which the join would
        // wait forever.
        service.reset();
        fixture.reset();
        server.stop();
        thread.join();
    }

    // A fresh game process over the same cache folder.
    void Start() {
        // Same order as in TearDown. Only the game side is rebuilt: the server, its request counts
        // and the cache folder carry over, which lets a test tell a cached level from one fetched
        // again.
        service.reset();
        fixture.reset();
        fixture = std::make_unique<LevelsFixture>("0.1.0");
        http = &fixture->runtime.AddSystem<Engine::HttpClient>();
        Engine::AssetLoaderSettings settings;
        settings.contentServer = "http://127.0.0.1:" + std::to_string(port);
        settings.release = "0.1.0";
        settings.cacheFolder = cacheDir.Path();
        settings.allowPlainHttpToLoopback = true;
        // The fixture comes with a loader of its own. It is replaced by one that reads from the
        // local server, and the tests use the assets member from here on.
        fixture->runtime.RemoveSystem(*fixture->assets);
        assets = &fixture->runtime.AddSystem<Engine::AssetLoader>(fixture->runtime, http, settings);
        bool ready = false;
        // A failed initialisation leaves ready false, so the wait below runs out and the assertion
        // reports it. The flag is a local captured by reference, which holds because Start waits
        // here for the answer.
        assets->Initialize([&](bool ok, const std::string&) { ready = ok; });
        ASSERT_TRUE(Frames([&] { return ready; }));
        service = std::make_unique<LevelDownloadService>(LevelDownloadConfig{}, &analyticsProvider, *assets, fixture->scheduler,
                                                         LevelDownloadPopup::EnsureInstance(fixture->runtime, assets));
    }

    void Count(const std::string& path) {
        std::lock_guard lock(mutex);
        ++requests[path];
    }
    // A file that was never requested reads as 0, since the map lookup creates the missing entry.
    int Requests(const std::string& file) {
        std::lock_guard lock(mutex);
        return requests["/Linux/0.1.0/remote_level/" + file];
    }
    // Runs frames until the condition holds. Game time moves by 1/60 s a pass, while the 2 ms
    // sleep gives the server's threads real time to answer; 2000 passes therefore wait at least 4
    // seconds. The condition is checked once more after the last frame, so a result that arrives
    // in it still counts.
    template <typename F>
    bool Frames(F done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            fixture->runtime.Frame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Takes the result without running a frame in between, so it suits only a size query that can
    // finish without the game loop.
    std::int64_t Size() {
        auto task = service->GetDownloadSizeAsync("remote_level");
        return task.GetResult();
    }
};

} // namespace

TEST_F(DownloadTest, ABlockingDownloadShowsItsProgressAndIsUsedOnceWhole) {
    // The download size covers both files, the small scene as well as the big one.
    const auto total = static_cast<std::int64_t>(sceneText.size()) + BigFile;
    EXPECT_EQ(assets->ResourceLocations("remote_level").size(), 2u);
    EXPECT_EQ(Size(), total);
    EXPECT_EQ(fixture->runtime.Scenes().FindSceneFile("remote_level"), std::filesystem::path());
    EXPECT_EQ(assets->LoadScene("remote_level"), nullptr); // not downloaded yet

    auto& popup = LevelDownloadPopup::EnsureInstance(fixture->runtime, assets);
    popup.Show(*service);
    auto download = service->DownloadAsync("remote_level");
    // Each change in the byte count, one entry per new value. The server's 60 ms delay on the big
    // file leaves several frames in which only the scene has arrived, so its exact size should
    // appear here.
    std::vector<std::int64_t> seen;
    ASSERT_TRUE(Frames([&] {
        const auto state = service->State();
        if (seen.empty() || seen.back() != state.DownloadedBytes) seen.push_back(state.DownloadedBytes);
        return download.IsCompleted();
    }));
    download.GetResult();
    EXPECT_EQ(popup.ProgressLabel(), "3.0 MB / 3.0 MB");
    EXPECT_EQ(popup.ProgressFill(), 1.0f);
    popup.Hide();
    // Partial progress was visible between nothing and everything.
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<std::int64_t>(sceneText.size())), seen.end());
    // The last frame observed is the one in which the download completed, so the final entry must
    // be the full total.
    EXPECT_EQ(seen.back(), total);
    EXPECT_EQ(Size(), 0);
    EXPECT_EQ(analytics, (std::vector<std::string>{"initiated", "completed"}));
    EXPECT_FALSE(service->State().IsDownloading);

    // The scene that could not be loaded before the download now loads, and it holds a real level
    // and not just an empty scene.
    auto* scene = assets->LoadScene("remote_level");
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene->FindComponent<LevelController>(), nullptr);

    // The next start finds it in the cache: nothing to download.
    Start();
    EXPECT_EQ(Size(), 0);
    EXPECT_NE(assets->LoadScene("remote_level"), nullptr);
    // Still 1 after two simulated starts: the count survives the restart, so a second fetch would
    // show as 2.
    EXPECT_EQ(Requests("terrain.bin"), 1);
}

TEST_F(DownloadTest, AFailedDownloadWaitsForThePlayersRetry) {
    // The big file answers 503, 503 and then 200, so the player has to press retry twice.
    failuresLeft = 2;
    auto& popup = LevelDownloadPopup::EnsureInstance(fixture->runtime, assets);
    popup.Show(*service);
    service->RequestRetry(); // a retry before the failure does not count
    auto download = service->DownloadAsync("remote_level");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(Frames([&] { return service->State().HasFailed; })) << attempt;
        // Extra frames after the failure show that the download neither completes nor gives up by
        // itself; the task stays pending until the player acts.
        fixture->Frames(10);
        EXPECT_FALSE(download.IsCompleted());
        EXPECT_TRUE(popup._failedState->ActiveSelf());
        EXPECT_FALSE(popup._downloadingState->ActiveSelf());
        // A 503 is a server failure, so the player must not be told that the disk is full.
        EXPECT_FALSE(service->State().IsOutOfSpace);
        popup.OnRetryClicked();
        // Wait for the flag to clear before the next round. Otherwise the next wait for HasFailed
        // would be satisfied by the failure already handled.
        ASSERT_TRUE(Frames([&] { return !service->State().HasFailed; }));
    }
    ASSERT_TRUE(Frames([&] { return download.IsCompleted(); }));
    download.GetResult();
    EXPECT_EQ(Requests("terrain.bin"), 3);
    // Each attempt reports its own "initiated", followed by its outcome, although the caller sees
    // one single download task.
    EXPECT_EQ(analytics, (std::vector<std::string>{"initiated", "failed", "initiated", "failed", "initiated", "completed"}));
    EXPECT_EQ(log.Count("[LevelDownloadService] Download failed for 'remote_level'"), 2);
    EXPECT_NE(assets->LoadScene("remote_level"), nullptr);
}

// With the real view, over a loading screen that covers everything: a failure leaves a retry
// button the player can reach, and pressing it finishes the download.
TEST_F(DownloadTest, AFailedDownloadShowsARetryButtonAboveTheLoadingScreen) {
    // The fixture runs without a UI until here. Screen and resources are set before the builder is
    // made, since it takes the default font and the icons from the system.
    auto& ui = fixture->runtime.AddSystem<Engine::UiSystem>(fixture->runtime);
    ui.SetScreen({540, 960});
    ui.SetResources(Engine::Font::LoadDefault(Engine::ApplicationPaths::Resolve().content), Engine::ProceduralSprites::Build());
    Engine::UiBuilder ub(ui.DefaultFont(), ui.Icons());
    auto& overlay = ub.CreateCanvas(*fixture->runtime.Scenes().GetSceneByName("Game"), "LoadingOverlay", {1080, 1920}, 0.5f,
                                    1000);
    ub.CreateImage(overlay, "Panel", "white", {0.09f, 0.15f, 0.27f, 1})
        .GetGameObject()
        .GetComponent<Engine::RectTransform>()
        ->Stretch();

    failuresLeft = 1;
    // The fixture's popup was made before there was a UI to draw it with.
    fixture->runtime.DestroyImmediate(LevelDownloadPopup::EnsureInstance(fixture->runtime, assets).GetGameObject());
    // A second popup, built now that there is a UI. The service made by Start was given the old
    // one, so a new service is created around this instance below.
    auto& popup = LevelDownloadPopup::EnsureInstance(fixture->runtime, assets);
    // Stops the test here if the popup has no view, because the checks below read its text and its
    // states directly.
    ASSERT_NE(popup._progressText.Get(), nullptr) << "the popup has a view";
    service = std::make_unique<LevelDownloadService>(LevelDownloadConfig{}, &analyticsProvider, *assets, fixture->scheduler,
                                                     popup);
    popup.Show(*service);
    auto download = service->DownloadAsync("remote_level");
    ASSERT_TRUE(Frames([&] { return service->State().DownloadedBytes > 0; }));
    EXPECT_TRUE(popup._downloadingState->ActiveInHierarchy());
    // Only the end of the label is fixed; the amount before it depends on how much had arrived in
    // the frame where the wait stopped.
    EXPECT_NE(popup._progressText->GetText().find(" MB / 3.0 MB"), std::string::npos) << popup._progressText->GetText();

    ASSERT_TRUE(Frames([&] { return service->State().HasFailed; }));
    fixture->Frames(5);
    EXPECT_TRUE(popup._failedState->ActiveInHierarchy());
    EXPECT_FALSE(popup._downloadingState->ActiveInHierarchy());
    {
        // The rasterizer lives only in this block, so the backend is set back to null before it
        // goes out of scope and later frames do not draw through it.
        Engine::UiSoftwareRasterizer raster(Engine::Color(0.55f, 0.78f, 0.96f, 1));
        ui.SetBackend(&raster);
        ui.Refresh();
        ui.Render(0);
        ui.SetBackend(nullptr);
        raster.WritePng(std::filesystem::path(BRINDLE_SCREENSHOT_DIR) / "level-download-failed.png");
    }
    Engine::UiTestDriver driver(ui);
    EXPECT_FALSE(download.IsCompleted());
    // Presses the button through the UI instead of calling OnRetryClicked, so the path to it in
    // the popup's hierarchy is part of what is tested.
    ASSERT_TRUE(driver.Click("LevelDownloadPopupRoot/Content/Card/Failed/RetryButton")) << "nothing to press";
    ASSERT_TRUE(Frames([&] { return download.IsCompleted(); }));
    download.GetResult();
    // One more frame lets the popup write the final amount into its text after the download has
    // completed.
    fixture->Frames(1);
    EXPECT_EQ(popup._progressText->GetText(), "3.0 MB / 3.0 MB");
    // One 503 and one successful transfer.
    EXPECT_EQ(Requests("terrain.bin"), 2);
    // The game scene's end takes the service away: the popup lets go of it.
    service.reset();
    EXPECT_FALSE(popup.IsShown());
    fixture->runtime.DestroyImmediate(popup.GetGameObject());
}

TEST_F(DownloadTest, APrefetchAndABlockingDownloadShareOneTransfer) {
    auto& popup = LevelDownloadPopup::EnsureInstance(fixture->runtime, assets);
    // The same level is asked for three times in all: twice in this list and once by the blocking
    // download below.
    service->RequestPrefetch({"remote_level", "remote_level"});
    // One frame gives the prefetch a chance to begin, so that the blocking download meets it under
    // way.
    fixture->Frames(1);
    popup.Show(*service);
    auto download = service->DownloadAsync("remote_level");
    // Waits for the prefetch pump as well as the download. Stopping at the download alone could
    // miss a second transfer that the pump starts afterwards.
    ASSERT_TRUE(Frames([&] { return download.IsCompleted() && !service->IsPumping(); }));
    download.GetResult();
    EXPECT_EQ(Requests("scene.json"), 1);
    EXPECT_EQ(Requests("terrain.bin"), 1);
    EXPECT_EQ(popup.ProgressLabel(), "3.0 MB / 3.0 MB");
    EXPECT_EQ(Size(), 0);
}

TEST_F(DownloadTest, ATransferCutOffHalfWayIsNeverUsed) {
    cutOff = true;
    // Goes to the loader directly, where a failure ends the operation. Through the service the
    // download would wait for a retry instead.
    auto prefetch = assets->DownloadDependencies("remote_level");
    ASSERT_TRUE(Frames([&] { return prefetch->IsDone(); }));
    EXPECT_FALSE(prefetch->Succeeded());
    const auto cached = assets->CacheRoot() / "remote_level" / "terrain.bin";
    // Neither the final name nor the ".part" name may remain, so nothing on disk can be mistaken
    // for the level.
    EXPECT_FALSE(std::filesystem::exists(cached));
    EXPECT_FALSE(std::filesystem::exists(cached.string() + ".part"));
    EXPECT_EQ(assets->LoadScene("remote_level"), nullptr);
    // The remaining size is the whole 3145728 bytes: the half that did arrive earns no credit,
    // while the finished scene file is no longer counted.
    EXPECT_EQ(assets->GetDownloadSize("remote_level"), BigFile); // the small file arrived whole

    // Half a file left in the cache by a crash is not taken for the whole one either.
    std::ofstream(cached, std::ios::binary) << bigText.substr(0, bigText.size() / 2);
    Start();
    EXPECT_EQ(assets->GetDownloadSize("remote_level"), BigFile);
    EXPECT_EQ(assets->LoadScene("remote_level"), nullptr);

    cutOff = false;
    // The same loader recovers once the server sends whole files, with the truncated file still
    // lying in the cache when it begins.
    auto retry = assets->DownloadDependencies("remote_level");
    ASSERT_TRUE(Frames([&] { return retry->IsDone(); }));
    EXPECT_TRUE(retry->Succeeded());
    EXPECT_NE(assets->LoadScene("remote_level"), nullptr);
}

// The mixed capitals in the first and third cases show that matching ignores case. An ordinary
// HTTP error and an empty text both count as some other failure.
TEST(LevelDownloadServiceTest, OutOfSpaceIsToldByTheErrorText) {
    const struct {
        const char* error;
        bool outOfSpace;
    } cases[] = {{"write failed: NO SPACE LEFT on device", true},
                 {"Not enough space", true},
                 {"Disk Full", true},
                 {"insufficient storage", true},
                 {"HTTP status 503", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(LevelDownloadService::IsOutOfSpace(c.error), c.outOfSpace) << c.error;
}

// Refused are parent steps at the start or in the middle, absolute paths, backslashes, empty
// segments, an empty path, a leading "./" and spaces.
TEST(AssetLoaderTest, CatalogPathsStayInsideTheCache) {
    for (const char* bad : {"../x", "/etc/passwd", "a/../../b", "a\\b", "a//b", "", "./a", "a b"})
        EXPECT_FALSE(Engine::AssetCatalog::IsSafePath(bad)) << bad;
    EXPECT_TRUE(Engine::AssetCatalog::IsSafePath("level_13/scene.json"));
    // An unsafe path costs only the asset that lists it: "ok" is still found while "bad" is
    // missing. Entries without a checksum, labels or a version parse too.
    const auto catalog = Engine::AssetCatalog::Parse(
        R"({"assets": {"ok": {"files": [{"path": "a/b.json", "size": 3}]}, "bad": {"files": [{"path": "../b", "size": 3}]}}})");
    ASSERT_TRUE(catalog);
    EXPECT_NE(catalog->Find("ok"), nullptr);
    EXPECT_EQ(catalog->Find("bad"), nullptr);
    EXPECT_FALSE(Engine::AssetCatalog::Parse("not json"));
    // The test server's routes start with this folder name, so the download tests depend on it as
    // well.
    EXPECT_EQ(Engine::AssetLoader::PlatformFolder(), "Linux");
}
