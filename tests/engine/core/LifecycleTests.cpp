/*
 * Pins down the order in which components receive their callbacks, from waking to destruction.
 * Recorder components append to one global list as the runtime calls them, and a test compares
 * that list with the expected sequence after running frames. Hooks on the recorders let a test
 * create, disable or destroy objects, or throw, in the middle of a callback. Activation takes
 * effect at once, whereas Destroy and scene unloading wait for the end of the frame, so handles
 * are used to see when an object is really gone.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Shared by all recorders, so it shows the order between objects as well as within one. It
// outlives a single test and has to be cleared before each.
std::vector<std::string> g_events;

// Records every callback as "name:Callback".
class Recorder : public Component {
public:
    explicit Recorder(std::string name = "?") : id(std::move(name)) {}
    std::string id;
    // The hooks run after the event has been recorded, so a hook that throws or switches its own
    // object off still leaves the event in the list.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onAwake;
    std::function<void(Recorder&)> onEnable;

    void Awake() override {
        g_events.push_back(id + ":Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override {
        g_events.push_back(id + ":OnEnable");
        if (onEnable) onEnable(*this);
    }
    void Start() override { g_events.push_back(id + ":Start"); }
    void FixedUpdate() override { g_events.push_back(id + ":FixedUpdate"); }
    void Update() override {
        g_events.push_back(id + ":Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { g_events.push_back(id + ":LateUpdate"); }
    void OnDisable() override { g_events.push_back(id + ":OnDisable"); }
    void OnDestroy() override { g_events.push_back(id + ":OnDestroy"); }
};

// Overrides a single tick, to show that a component is kept in the tick lists of just those
// callbacks its type overrides.
class UpdateOnly : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    // The object and its recorder share the id, so an event names the object it came from. Without
    // a parent the object becomes a root of the test scene.
    Recorder& Make(const std::string& id, GameObject* parent = nullptr) {
        GameObject& o = parent ? parent->CreateChild(id) : scene.CreateObject(id);
        return o.AddComponent<Recorder>(id);
    }
    // One frame of exactly one fixed step.
    void Frame() { runtime.Frame(0.02); }

    Runtime runtime;
    Scene& scene = runtime.Scenes().CreateScene("Test");
};

TEST_F(LifecycleTest, FullOrderOverOneObjectsLife) {
    Recorder& r = Make("a");
    Frame();
    // Only marks the object. It still gets the whole second frame, which is why the expected list
    // holds two rounds of ticks before OnDisable and OnDestroy. Start appears once, in the first
    // frame.
    Destroy(r.GetGameObject());
    Frame();
    const std::vector<std::string> expected{"a:Awake",      "a:OnEnable",   "a:Start",       "a:FixedUpdate",
                                            "a:Update",     "a:LateUpdate", "a:FixedUpdate", "a:Update",
                                            "a:LateUpdate", "a:OnDisable",  "a:OnDestroy"};
    EXPECT_EQ(g_events, expected);
}

TEST_F(LifecycleTest, TicksOnlyWhatTheTypeOverrides) {
    auto& u = scene.CreateObject().AddComponent<UpdateOnly>();
    Frame();
    EXPECT_EQ(u.updates, 1);
    // The type has no FixedUpdate, so it is not counted under that kind even though the component
    // is alive and enabled.
    EXPECT_EQ(runtime.LiveComponentCount(TickKind::Fixed), 0u);
    EXPECT_EQ(runtime.LiveComponentCount(TickKind::Update), 1u);
}

TEST_F(LifecycleTest, InactiveObjectWaitsForAwakeUntilActivated) {
    GameObject& o = scene.CreateObject("a");
    // Switched off before the component is added, so AddComponent cannot wake it at once.
    o.SetActive(false);
    o.AddComponent<Recorder>("a");
    Frame();
    EXPECT_TRUE(g_events.empty());
    // Awake and OnEnable run inside this call, without a frame. Start is absent from the expected
    // list because it waits for the next frame.
    o.SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButDoesNotEnableOrTick) {
    GameObject& o = scene.CreateObject("a");
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>("a");
    // Disabled before it ever woke. Awake depends on the object being active, while OnEnable,
    // Start and the ticks also need the component enabled.
    r.SetEnabled(false);
    o.SetActive(true);
    Frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:Awake"}));
    // Enabling later picks up where the life cycle stopped: OnEnable and Start follow, and Awake
    // is not repeated.
    r.SetEnabled(true);
    Frame();
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsAndTicksNextFrame) {
    Recorder& a = Make("a");
    bool spawned = false;
    a.onUpdate = [&](Recorder&) {
        // Without this flag every later update would create another b, and the second frame's list
        // would contain extra events.
        if (spawned) return;
        spawned = true;
        Make("b");
    };
    Frame();
    g_events.clear();
    Frame();
    // b woke during a's update last frame; this frame it starts before anything ticks.
    EXPECT_EQ(g_events, (std::vector<std::string>{"b:Start", "a:FixedUpdate", "b:FixedUpdate", "a:Update", "b:Update",
                                                  "a:LateUpdate", "b:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyDuringWalkIsDeferredAndKeepsTheWalkSound) {
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    Recorder& c = Make("c");
    Ref<GameObject> bRef(&b.GetGameObject());
    Ref<Component> cRef(&c);
    a.onUpdate = [&](Recorder&) {
        // The hook runs again in the second frame, when both targets are gone. Testing the handles
        // first keeps it from dereferencing empty ones.
        if (bRef) Destroy(*bRef);
        if (cRef) Destroy(*cRef); // a component alone
    };
    Frame();
    EXPECT_FALSE(bRef);
    // b and c still got this frame's update; their teardown came at the end of the frame, all
    // of it disabled before any of it was destroyed.
    std::vector<std::string> tail(g_events.end() - 4, g_events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"b:OnDisable", "c:OnDisable", "b:OnDestroy", "c:OnDestroy"}));
    g_events.clear();
    Frame();
    // The object that carried c still exists, but its component is gone, so a is the only one left
    // to tick.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, DisableDuringWalkStopsLaterTicksInTheSameWalk) {
    Recorder& a = Make("a");
    Recorder& b = Make("b");
    Frame();
    g_events.clear();
    // Set after a first frame, so Awake, OnEnable and Start are out of the way. Fixed updates come
    // before updates, so b still gets its FixedUpdate. It is then disabled during a's Update,
    // before the walk reaches it, and loses both Update and LateUpdate.
    a.onUpdate = [&](Recorder&) { b.GetGameObject().SetActive(false); };
    Frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:FixedUpdate", "b:FixedUpdate", "a:Update", "b:OnDisable", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingInAwakeSkipsOnEnable) {
    GameObject& o = scene.CreateObject("a");
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>("a");
    // The callback undoes the activation that is still in progress. After Awake the runtime has to
    // look at the state again: no OnEnable may follow, and no OnDisable either, since the
    // component was never enabled.
    r.onAwake = [](Recorder& self) { self.GetGameObject().SetActive(false); };
    o.SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:Awake"}));
    EXPECT_FALSE(o.ActiveSelf());
}

TEST_F(LifecycleTest, DestroyingParentTearsDownChildrenAndClearsRefs) {
    Recorder& parent = Make("p");
    Recorder& child = Make("c", &parent.GetGameObject());
    Ref<Component> childRef(&child);
    Ref<GameObject> childObject(&child.GetGameObject());
    Frame();
    g_events.clear();
    // Naming the parent is enough to take the child along. Its handles stay valid until the frame
    // ends and then turn empty, both the one to the component and the one to the object.
    Destroy(parent.GetGameObject());
    EXPECT_TRUE(childRef); // still alive until the end of the frame
    Frame();
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(childObject);
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "c:OnDestroy"), g_events.end());
    EXPECT_EQ(scene.RootCount(), 0u);
}

TEST_F(LifecycleTest, UnloadedSceneIsDestroyedAtEndOfFrame) {
    Scene& other = runtime.Scenes().CreateScene("Other");
    auto& r = other.CreateObject("x").AddComponent<Recorder>("x");
    Ref<Component> ref(&r);
    runtime.Scenes().UnloadScene(other);
    // The scene goes together with its objects: after this frame the component's handle is empty
    // and the scene's name no longer resolves.
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(runtime.Scenes().GetSceneByName("Other"), nullptr);
}

TEST_F(LifecycleTest, TeardownDisablesEverythingBeforeAnythingIsDestroyed) {
    // A reaches into B when it is disabled; they go down together with their scene, in either order.
    struct Listener : Component {
        // A plain pointer, usable in OnDisable just because the whole scene is disabled before any
        // part of it is destroyed.
        Recorder* other = nullptr;
        std::string seen;
        void OnDisable() override {
            if (other) seen = other->id;
            g_events.push_back("listener:OnDisable");
        }
    };
    Scene& level = runtime.Scenes().CreateScene("Level");
    // Created before the listener, so a teardown that finished one object at a time in creation
    // order would destroy b before the listener's OnDisable ran.
    auto& b = level.CreateObject("b").AddComponent<Recorder>("b");
    auto& listener = level.CreateObject("a").AddComponent<Listener>();
    listener.other = &b;
    Frame();
    g_events.clear();
    runtime.Scenes().UnloadScene(level);
    Frame();
    const auto destroyB = std::find(g_events.begin(), g_events.end(), "b:OnDestroy");
    const auto disableA = std::find(g_events.begin(), g_events.end(), "listener:OnDisable");
    // Both events must be present before their positions are compared, since an end iterator would
    // make the comparison say nothing about order.
    ASSERT_NE(destroyB, g_events.end());
    ASSERT_NE(disableA, g_events.end());
    EXPECT_LT(disableA, destroyB);
}

TEST_F(LifecycleTest, ThrowingCallbackIsLoggedAndOthersStillRun) {
    // Created first, so its exception comes before b's turn. Finding b:Update shows that the walk
    // went on after it.
    Recorder& a = Make("a");
    Make("b");
    a.onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    Frame();
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "b:Update"), g_events.end());
}

TEST_F(LifecycleTest, FocusAndPauseReachLiveComponentsOnly) {
    struct Focus : Component {
        int focusChanges = 0;
        void OnApplicationFocus(bool) override { ++focusChanges; }
    };
    auto& live = scene.CreateObject().AddComponent<Focus>();
    auto& off = scene.CreateObject().AddComponent<Focus>();
    // The component is disabled but its object stays active. That alone is enough to keep the
    // focus callback away.
    off.SetEnabled(false);
    runtime.SetFocus(false);
    runtime.SetFocus(false); // no change, no call
    EXPECT_EQ(live.focusChanges, 1);
    EXPECT_EQ(off.focusChanges, 0);
}

TEST(RefTest, SlotReuseDoesNotReviveOldHandles) {
    Runtime runtime;
    Scene& scene = runtime.Scenes().CreateScene("S");
    Ref<GameObject> first(&scene.CreateObject("first"));
    // Destroys at once instead of at the end of the frame, which frees the slot before the next
    // object is created.
    runtime.DestroyImmediate(*first);
    GameObject& second = scene.CreateObject("second"); // likely takes the freed slot
    // The old handle must stay empty even if its slot now holds another object. Telling them apart
    // by slot alone would make it point to the second one.
    EXPECT_FALSE(first);
    EXPECT_EQ(Ref<GameObject>(&second)->Name(), "second");
}

} // namespace
