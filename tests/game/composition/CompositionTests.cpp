/*
 * Tests the scene's lifetime scope without launching the game: the order in which its installers
 * run, and which objects the time interfaces resolve to. Both tests make an inactive object with a
 * scope, fill its installer slots and then activate it, which is when the installers run. The
 * recording installers write to one global list, so SetUp clears it before each test.
 */
#include "game/shell/composition/CoreServicesInstaller.h"
#include "game/shell/composition/SceneLifetimeScope.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "game/shell/clocks/ServerTimeProvider.h"
#include "game/shell/clocks/SystemTimeProvider.h"
#include "game/shell/storage/LocalStorage.h"
#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>

using namespace Frostmere;

namespace {

// Records the order in which the installers ran.
std::vector<std::string> g_installed;

// Registers nothing in the container; it just leaves its name in the list, so the list shows the
// order of the Install calls.
struct NamedInstaller final : Engine::IInstaller {
    explicit NamedInstaller(std::string n) : name(std::move(n)) {}
    std::string name;
    void Install(Engine::ContainerBuilder&) override { g_installed.push_back(name); }
};

struct CompositionTest : ::testing::Test {
    Engine::Runtime runtime;
    Engine::HttpClient http;
    // A reference into the runtime, so it must stay declared after the runtime member that it is
    // initialised from.
    Engine::Scene& scene = runtime.Scenes().CreateScene("Game");

    void SetUp() override {
        g_installed.clear();
        // A new store replaces the shared one before each test, so values saved by one test do not
        // reach the next.
        LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(":memory:"));
    }

    SceneLifetimeScope& MakeScope(std::unique_ptr<CoreServicesInstaller> core) {
        auto& object = scene.CreateObject("SceneLifetimeScope");
        // Switched off before the scope is added, so the scope does not build until the caller has
        // filled its slots and activates the object.
        object.SetActive(false);
        auto& scope = object.AddComponent<SceneLifetimeScope>();
        scope.AddSharedInstance([this](Engine::ContainerBuilder& b) { b.RegisterInstance(runtime.GetTime()).AsSelf(); });
        if (core) scope.SetInstaller(FeatureInstaller::CoreServices, std::move(core));
        return scope;
    }
    static std::unique_ptr<CoreServicesInstaller> CoreWithoutLevels(Engine::HttpClient& http) {
        auto core = std::make_unique<CoreServicesInstaller>(http, ServerTimeSettings{});
        // These rows stand on the levels feature, which this test leaves out.
        core->SetRow(CoreServiceRow::LevelSessionTracker, {});
        core->SetRow(CoreServiceRow::DailyCoreRunsService, {});
        core->SetRow(CoreServiceRow::LevelsManager, {});
        return core;
    }
};

TEST_F(CompositionTest, InstallersRunInTheFixedFeatureOrder) {
    auto& scope = MakeScope(nullptr);
    // Filled out of order on purpose: the slot decides, not the call order.
    scope.SetInstaller(FeatureInstaller::WinterGiftTrail, std::make_unique<NamedInstaller>("WinterGiftTrail"));
    scope.SetInstaller(FeatureInstaller::Analytics, std::make_unique<NamedInstaller>("Analytics"));
    scope.SetInstaller(FeatureInstaller::Levels, std::make_unique<NamedInstaller>("Levels"));
    scope.GetGameObject().SetActive(true);
    // The calls above came as WinterGiftTrail, Analytics, Levels, so this list can match only if
    // the slots set the order.
    EXPECT_EQ(g_installed, (std::vector<std::string>{"Analytics", "Levels", "WinterGiftTrail"}));
}

TEST_F(CompositionTest, TimeProvidersResolveAsTheGameExpects) {
    auto& scope = MakeScope(CoreWithoutLevels(http));
    scope.GetGameObject().SetActive(true);
    ASSERT_TRUE(scope.IsBuilt());
    Engine::Container& c = *scope.GetContainer();
    // The device clock, not the server-corrected one.
    EXPECT_NE(dynamic_cast<SystemTimeProvider*>(&c.Resolve<ITimeProvider>()), nullptr);
    EXPECT_NE(dynamic_cast<ServerTimeProvider*>(&c.Resolve<IServerTimeProvider>()), nullptr);
    // The interface and the concrete type must lead to one object; with two, a server time given
    // to one would be unknown to the other.
    EXPECT_EQ(&c.Resolve<IServerTimeProvider>(), &c.Resolve<ServerTimeProvider>());
    // Every consumer gets its own fetcher.
    EXPECT_NE(&c.Resolve<IServerTimeFetcher>(), &c.Resolve<IServerTimeFetcher>());
}

} // namespace
