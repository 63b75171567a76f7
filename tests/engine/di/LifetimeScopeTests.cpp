/*
 * Checks how a LifetimeScope builds its container, injects scene components, runs entry points
 * with the frame loop and disposes them. Activating the scope's object triggers the build, so a
 * test that needs registrations adds TestScope to an inactive object, assigns configure and
 * activates it last. The fakes push their names into the shared g_log, and comparing that vector
 * checks both which calls happened and in what order.
 */
#include "engine/di/LifetimeScope.h"

#include "engine/di/IInjectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Global because the container creates Counter itself, which leaves a test no instance of its own
// to inspect.
std::vector<std::string> g_log;

class Score {
public:
    int value = 0;
};
class Rider {};

// One class implements all the lifecycle interfaces, but it takes part only through those named in
// As<...>() at registration, so a test picks the calls it wants to see.
class Counter : public IInitializable,
                public IStartable,
                public ITickable,
                public IFixedTickable,
                public ILateTickable,
                public IDisposable {
public:
    void Initialize() override { g_log.push_back("Initialize"); }
    void Start() override { g_log.push_back("Start"); }
    void Tick() override { g_log.push_back("Tick"); }
    void FixedTick() override { g_log.push_back("FixedTick"); }
    void LateTick() override { g_log.push_back("LateTick"); }
    void Dispose() override { g_log.push_back("Dispose"); }
};

// A scene component that asks for its services the way game components do.
class ScoreView : public Component, public IInjectable {
public:
    void Inject(Container& container) override { Construct(container.Resolve<Score>()); }
    void Construct(Score& s) {
        g_log.push_back("Construct");
        // Keeps the address so that tests can check they got the container's own instance and not
        // merely an equal one.
        score = &s;
        // Exposes a second injection, which would leave score unchanged and otherwise go
        // unnoticed.
        ++constructs;
    }
    Score* score = nullptr;
    int constructs = 0;
};

// Needs one service from the child scope and one from its parent, so it can only be filled by a
// container that sees both.
class RiderView : public Component, public IInjectable {
public:
    void Inject(Container& container) override {
        rider = &container.Resolve<Rider>();
        score = &container.Resolve<Score>();
    }
    Rider* rider = nullptr;
    Score* score = nullptr;
};

// A scope whose registrations the test decides.
class TestScope : public LifetimeScope {
public:
    // Must be assigned before the scope's object becomes active. The scope is passed in as well,
    // so a lambda can call methods such as AddInjectionTarget during configuration.
    std::function<void(ContainerBuilder&, TestScope&)> configure;

protected:
    void Configure(ContainerBuilder& builder) override {
        // With no function set the scope registers nothing and still builds, which the
        // explicit-parent test uses for its game scope.
        if (configure) configure(builder, *this);
    }
};

class LifetimeScopeTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }

    Runtime runtime;
    // Declared after runtime because its initialiser calls into it.
    Scene& scene = runtime.Scenes().CreateScene("Game");
};

TEST_F(LifetimeScopeTest, BuildInjectsTheSceneThenInitialisesAndTicksWithTheLoop) {
    ScoreView& view = scene.CreateObject("View").AddComponent<ScoreView>();
    GameObject& hidden = scene.CreateObject("Hidden");
    hidden.SetActive(false);
    // Panel is never deactivated itself; it is inactive only through its parent.
    ScoreView& hiddenView = hidden.CreateChild("Panel").AddComponent<ScoreView>();

    GameObject& scopeObject = scene.CreateObject("Scope");
    // On an active object AddComponent would build the scope at once, before configure is
    // assigned.
    scopeObject.SetActive(false);
    auto& scope = scopeObject.AddComponent<TestScope>();
    scope.configure = [&](ContainerBuilder& b, TestScope&) {
        b.Register<Score>(Lifetime::Single);
        b.Register<Counter>(Lifetime::Single)
            .As<IInitializable, IStartable, ITickable, IFixedTickable, ILateTickable, IDisposable>();
        b.RegisterInstance(view); // registered and in the scene: injected once
    };
    scopeObject.SetActive(true);

    ASSERT_TRUE(scope.IsBuilt());
    // One Construct for each of the two views, then Initialize: injection of the whole scene
    // finishes before any entry point runs.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Construct", "Construct", "Initialize"}));
    EXPECT_EQ(view.constructs, 1);
    EXPECT_EQ(view.score, &scope.GetContainer()->Resolve<Score>());
    EXPECT_EQ(hiddenView.score, view.score); // inactive objects are injected too

    g_log.clear();
    runtime.Frame(0.02); // one frame of one physics step
    // Start waits for the first frame after the build and precedes even the physics step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Start", "FixedTick", "Tick", "LateTick"}));

    g_log.clear();
    runtime.DestroyImmediate(scopeObject);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Dispose"}));
}

TEST_F(LifetimeScopeTest, ChildScopeSeesItsParentAndOwnsItsObjects) {
    GameObject& root = scene.CreateObject("Root");
    root.SetActive(false);
    auto& gameScope = root.AddComponent<TestScope>();
    gameScope.configure = [](ContainerBuilder& b, TestScope&) { b.Register<Score>(Lifetime::Single); };

    GameObject& riderObject = root.CreateChild("Rider");
    auto& riderScope = riderObject.AddComponent<TestScope>();
    riderScope.configure = [](ContainerBuilder& b, TestScope& self) {
        b.Register<Rider>(Lifetime::Single);
        // The target is the rider object, yet RiderView sits on its child Body, so injection has
        // to cover the whole subtree.
        self.AddInjectionTarget(self.GetGameObject());
    };
    // Needs the rider's registrations: the game scope must leave it to the rider scope.
    RiderView& riderView = riderObject.CreateChild("Body").AddComponent<RiderView>();
    // Outside the rider's subtree, so the game scope injects this one.
    ScoreView& hud = root.CreateChild("Hud").AddComponent<ScoreView>();

    // Activates both scopes in one call. The game container has to exist before the rider scope
    // can link to it as parent.
    root.SetActive(true);
    ASSERT_TRUE(gameScope.IsBuilt());
    ASSERT_TRUE(riderScope.IsBuilt());
    EXPECT_EQ(riderScope.GetContainer()->Parent(), gameScope.GetContainer());
    EXPECT_NE(riderView.rider, nullptr);
    // The rider scope registers no Score, so its lookup climbs to the parent and returns the same
    // instance.
    EXPECT_EQ(riderView.score, hud.score);
    // Lookup never goes down into a child scope. TryResolve reports the miss as null, where
    // Resolve would throw.
    EXPECT_EQ(gameScope.GetContainer()->TryResolve<Rider>(), nullptr);
}

TEST_F(LifetimeScopeTest, ScopeInAnotherSceneWithAnExplicitParentEndsWithIt) {
    GameObject& gameObject = scene.CreateObject("GameScope");
    auto& gameScope = gameObject.AddComponent<TestScope>();
    ASSERT_TRUE(gameScope.IsBuilt());

    Scene& level = runtime.Scenes().CreateScene("Level");
    GameObject& levelObject = level.CreateObject("LevelScope");
    levelObject.SetActive(false);
    auto& levelScope = levelObject.AddComponent<TestScope>();
    levelScope.configure = [](ContainerBuilder& b, TestScope&) { b.Register<Counter>(Lifetime::Single).As<IDisposable>(); };
    // No object hierarchy connects the two scenes, so the parent is named by hand, and before
    // activation because the build reads it.
    levelScope.SetParent(&gameScope);
    levelObject.SetActive(true);
    ASSERT_EQ(levelScope.GetContainer()->Parent(), gameScope.GetContainer());

    runtime.DestroyImmediate(gameObject);
    // The log was not cleared after the build, so this also shows that Initialize did not run for
    // a Counter registered only as IDisposable.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Dispose"}));
    // Only the parent's object was destroyed; the level object and its scope component still exist
    // and can be queried.
    EXPECT_TRUE(levelScope.GetContainer()->IsDisposed());
    runtime.Frame(0.02); // a disposed scope stays quiet
    EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(LifetimeScopeTest, ObjectsMadeLaterAreInjectedOnRequest) {
    GameObject& scopeObject = scene.CreateObject("Scope");
    scopeObject.SetActive(false);
    auto& scope2 = scopeObject.AddComponent<TestScope>();
    scope2.configure = [](ContainerBuilder& b, TestScope&) { b.Register<Score>(Lifetime::Single); };
    scopeObject.SetActive(true);

    GameObject& prefab = scene.CreateObject("Prefab");
    ScoreView& view = prefab.CreateChild("Label").AddComponent<ScoreView>();
    // The scope was built before this object existed, and creating an object does not inject it.
    EXPECT_EQ(view.score, nullptr);
    // Passing the root is enough: the component is on the child Label.
    scope2.Inject(prefab);
    EXPECT_EQ(view.score, &scope2.GetContainer()->Resolve<Score>());
}

TEST_F(LifetimeScopeTest, FailedBuildIsLoggedAndLeavesTheScopeEmpty) {
    GameObject& object = scene.CreateObject("Scope");
    object.SetActive(false);
    auto& scope = object.AddComponent<TestScope>();
    object.CreateChild("Hud").AddComponent<ScoreView>(); // needs Score, which nobody registers
    // Has to exist before the activation below, which is when the build logs its error.
    LogCapture capture;
    object.SetActive(true);
    EXPECT_FALSE(scope.IsBuilt());
    EXPECT_TRUE(capture.Contains("failed to build"));
    EXPECT_TRUE(capture.Contains("Score"));
    // The loop must still run with a scope that has no container.
    runtime.Frame(0.02);
}

TEST_F(LifetimeScopeTest, DestroyedInstanceIsNotHandedOut) {
    GameObject& viewObject = scene.CreateObject("View");
    ScoreView& view = viewObject.AddComponent<ScoreView>();
    GameObject& object = scene.CreateObject("Scope");
    object.SetActive(false);
    auto& scope = object.AddComponent<TestScope>();
    scope.configure = [&](ContainerBuilder& b, TestScope&) {
        b.Register<Score>(Lifetime::Single);
        b.RegisterInstance(view);
    };
    object.SetActive(true);
    runtime.DestroyImmediate(viewObject);
    // The registration outlives the component, so Resolve has to notice the destruction and throw
    // instead of returning a dangling reference.
    EXPECT_THROW(scope.GetContainer()->Resolve<ScoreView>(), ResolutionException);
}

} // namespace
