// The props and triggers that level scenes place: pads and ramps, flags, relays, surfaces.
#include "WorldTestSupport.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/world/Boosters.h"
#include "game/world/SurfaceModifiers.h"
#include "game/world/WorldProps.h"
#include "game/world/WorldTriggers.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Frostmere {
namespace {

using Engine::Vector3;

// Records clip names in call order instead of playing them. Both calls write to one list, so a
// test sees what was played but not whether it had a position.
struct Sounds final : IWorldSoundPlayer {
    std::vector<std::string> played;
    void Play(AudioClipAsset& s) override { played.push_back(s.Name()); }
    void PlayAt(AudioClipAsset& s, const Vector3&, float) override { played.push_back(s.Name()); }
};

SoundAsset Named(const char* name) {
    AudioClipAsset::Definition d;
    d.name = name;
    return std::make_shared<AudioClipAsset>(d);
}

struct PropsTest : ::testing::Test {
    Testing::WorldRuntime world;
    // Needs world, so it must stay declared after it. Physics is then in place before a test adds
    // a collider or body.
    Engine::PhysicsWorld& physics = Engine::InstallPhysics(world.runtime);
    std::shared_ptr<Sounds> sounds = std::make_shared<Sounds>();

    // Without gravity a ball's velocity changes through the pads alone, and the tests can compare
    // it with plain arithmetic.
    PropsTest() { physics.SetGravity({0, 0, 0}); }

    // A 10 kg ball moving at the given velocity.
    Engine::Rigidbody& Ball(const Vector3& at, const Vector3& velocity, const char* tag = "") {
        auto& o = world.scene.CreateObject("Ball");
        o.SetTag(tag);
        o.GetTransform().SetPosition(at);
        o.AddComponent<Engine::SphereCollider>().SetRadius(0.5f);
        auto& body = o.AddComponent<Engine::Rigidbody>();
        body.SetMass(10);
        // A ball may stand still for many frames before a test moves it, and it must not fall
        // asleep meanwhile.
        body.SetSleepingAllowed(false);
        // One frame at rest lets the body enter the simulation at its start position before it
        // gets its velocity.
        world.Frames(1);
        body.SetVelocity(velocity);
        return body;
    }
    template <typename T>
    T& Pad(const Vector3& at, const Vector3& size = {4, 2, 4}) {
        auto& o = world.scene.CreateObject("Pad");
        o.GetTransform().SetPosition(at);
        auto& box = o.AddComponent<Engine::BoxCollider>();
        box.SetSize(size);
        // The collider is already a trigger of the right size when the component is added after
        // it.
        box.SetTrigger(true);
        return o.AddComponent<T>();
    }
};

} // namespace

TEST_F(PropsTest, APadPushesOncePerPassWithLessAtSpeed) {
    auto& pad = Pad<Booster>({0, 0, 50});
    pad.soundPlayer = sounds;
    pad._sound = Named("pad");
    pad._soundFast = Named("pad_fast");
    // Up to 32 m/s the impulse is 100; above that it is 3200 / speed, so 64 gives 50 and 80 gives
    // 40. The two rules meet at 32, where 3200 / 32 = 100.
    struct Case {
        float speed, impulse;
    } cases[] = {{10, 100}, {32, 100}, {64, 50}, {80, 40}};
    for (const Case& c : cases) EXPECT_NEAR(pad.ImpulseAt(c.speed), c.impulse, 1e-3f) << c.speed;

    // A 10 kg ball at 10 m/s along the push: +10 m/s, the normal sound, once within the wait.
    auto& ball = Ball({0, 0, 44}, {0, 0, 10});
    // The pad spans z 48 to 52, so the ball touches it after about 0.35 s. An impulse of 100 on 10
    // kg adds 10 m/s.
    world.Frames(60);
    EXPECT_NEAR(ball.Velocity().z, 20, 0.2f);
    EXPECT_EQ(sounds->played, (std::vector<std::string>{"pad"}));
    ball.GetTransform().SetPosition({0, 0, 44});
    ball.SetVelocity({0, 0, 10});
    world.Frames(30); // back through the pad within its 2 s
    EXPECT_NEAR(ball.Velocity().z, 10, 0.2f) << "ignored for the wait";
    // Brings the time since the first push to well over 2 s, so the pad is ready again for the
    // next pass.
    world.Frames(90);
    ball.GetTransform().SetPosition({0, 0, 44});
    ball.SetVelocity({0, 0, 50});
    world.Frames(20);
    // 3200 / 50 is an impulse of 64, and on 10 kg that adds 6.4 m/s.
    EXPECT_NEAR(ball.Velocity().z, 50 + 3200.0f / 50 / 10, 0.2f) << "pushed again, less at speed";
    EXPECT_EQ(sounds->played.back(), "pad_fast");
}

TEST_F(PropsTest, AgainstThePushTheSoundIsNormalAndAZeroDirectionStillRaisesTheJump) {
    int jumps = 0;
    const auto jumped = EventBus<RampJumpedEvent>::Register(this, [&jumps] { ++jumps; });
    auto& pad = Pad<Booster>({0, 0, 0});
    pad.soundPlayer = sounds;
    pad._sound = Named("pad");
    pad._soundFast = Named("pad_fast");
    // The ball runs at 60 m/s against the pad's +z push. The impulse goes by speed alone, 3200 /
    // 60 = 53.3, and slows the ball to about -54.7 m/s, while the choice of sound looks at the
    // speed along the push.
    auto& ball = Ball({0, 0, 6}, {0, 0, -60});
    world.Frames(20);
    EXPECT_EQ(sounds->played, (std::vector<std::string>{"pad"})) << "the dot product is negative";

    auto& ramp = Pad<RampBooster>({30, 0, 0});
    ramp._forceDirection = {0, 0, 0};
    ramp.soundPlayer = sounds;
    ramp._sound = Named("ramp");
    auto& other = Ball({30, 0, -6}, {0, 0, 20});
    world.Frames(30);
    EXPECT_NEAR(other.Velocity().z, 20, 0.1f) << "no push without a direction";
    EXPECT_EQ(sounds->played.back(), "ramp");
    // The plain pad was crossed as well, so a count of one shows that the ramp raises the event
    // and the pad does not.
    EXPECT_EQ(jumps, 1);
    EXPECT_NEAR(ball.Velocity().z, -60 + 3200.0f / 60 / 10, 0.1f) << "pushed along the pad all the same";
}

TEST_F(PropsTest, AFlagSwingsUpToItsClampAndIgnoresAGraze) {
    auto& o = world.scene.CreateObject("Flag");
    auto& flag = o.AddComponent<FlagAnimation>();
    EXPECT_TRUE(flag.IsAnimating()) << "popping up";
    world.Frames(40);
    EXPECT_FALSE(flag.IsAnimating());
    EXPECT_NEAR(Engine::Math::ToEulerDegrees(o.GetTransform().Rotation()).z, 0.0f, 0.5f) << "stands upright";
    flag.Swing({0, 0, 0.05f});
    EXPECT_FALSE(flag.IsAnimating());
    // The speed is limited to 40 before the punch strength scales it. Without the limit the swing
    // would be two and a half times as wide.
    flag.Swing({0, 0, 100});
    EXPECT_TRUE(flag.IsAnimating());
    float widest = 0;
    for (int i = 0; i < 100; ++i) {
        world.Frames(1);
        widest = std::max(widest, std::abs(Engine::Math::ToEulerDegrees(o.GetTransform().LocalRotation()).x));
    }
    EXPECT_NEAR(widest, 40 * flag._punchStrength, 8.0f) << "as if hit at 40 m/s";
    EXPECT_FALSE(flag.IsAnimating());
}

TEST_F(PropsTest, TheHighscoreFlagIsTouchedOnceARun) {
    int touches = 0;
    const auto touched = EventBus<TouchTheFlagEvent>::Register(this, [&touches] { ++touches; });
    Pad<HighscoreFlagTrigger>({0, 0, 0});
    auto& ball = Ball({0, 0, -4}, {0, 0, 10});
    for (int pass = 0; pass < 3; ++pass) {
        ball.GetTransform().SetPosition({0, 0, -4});
        ball.SetVelocity({0, 0, 10});
        world.Frames(60);
    }
    EXPECT_EQ(touches, 1);
    EventBus<RestartEvent>::Raise();
    // The velocity is not set again: nothing has slowed the ball since the last pass.
    ball.GetTransform().SetPosition({0, 0, -4});
    world.Frames(60);
    EXPECT_EQ(touches, 2);
}

TEST_F(PropsTest, TriggerRelaysCountTagsAndLatchPerRun) {
    auto& every3 = Pad<TriggerEvents>({0, 0, 0});
    every3._oncePerRun = false;
    every3._timesToProc = 3;
    every3.SetTag("Player");
    auto& latched = Pad<TriggerEvents>({0, 0, 0}, {4, 2, 4});
    latched._timesToProc = 2; // once per run and every second contact: see below
    // The relays hear RestartEvent from their enabling on.
    latched.SetEnabled(false);
    latched.SetEnabled(true);
    std::vector<int> fired3, firedLatched;
    int entries = 0;
    const auto every3Listener = every3.AddOnEnterListener([&](Engine::Collider&) { fired3.push_back(entries); });
    auto latchedListener = latched.AddOnEnterListener([&](Engine::Collider&) { firedLatched.push_back(entries); });
    auto& ball = Ball({0, 0, -4}, {0, 0, 10}, "Player");
    auto& stranger = Ball({20, 0, -4}, {0, 0, 0});
    // Sends a ball through both relays once and then parks it off the pads for two frames, so that
    // the next pass counts as a new entry.
    auto pass = [&](Engine::Rigidbody& b) {
        b.GetTransform().SetPosition({0, 0, -4});
        b.SetVelocity({0, 0, 10});
        world.Frames(60);
        b.GetTransform().SetPosition({20, 0, -4});
        b.SetVelocity({0, 0, 0});
        world.Frames(2);
    };
    for (entries = 1; entries <= 6; ++entries) {
        pass(ball);
        // If this contact counted, it would be the third, and the tagged relay would fire at entry
        // 2 instead of 3.
        if (entries == 2) pass(stranger); // untagged: not counted by the tagged relay
    }
    EXPECT_EQ(fired3, (std::vector<int>{3, 6}));
    // The latch is set at the first contact of a run, before the count: nothing this run...
    EXPECT_TRUE(firedLatched.empty());
    EventBus<RestartEvent>::Raise();
    pass(ball);
    // ...and the carried-over count fires at the first contact of the next one.
    EXPECT_EQ(firedLatched.size(), 1u);
    TriggerEvents::RemoveOnEnterListener(latchedListener);
    EventBus<RestartEvent>::Raise();
    pass(ball);
    pass(ball);
    EXPECT_EQ(firedLatched.size(), 1u) << "the listener is gone";
}

TEST_F(PropsTest, IceModifiersSetAddOrMultiplyWithinZeroToOne) {
    auto& o = world.scene.CreateObject("Ice");
    auto& ice = o.AddComponent<IceFactorModifier>();
    // Results outside the range are clamped: 0.5 + 0.8 = 1.3 becomes 1, and -2 + 0.8 = -1.2
    // becomes 0.
    struct Case {
        IceFactorModifier::ModifierMode mode;
        float value, ice, expected;
    } cases[] = {{IceFactorModifier::ModifierMode::Add, 0.5f, 0.8f, 1.0f},
                 {IceFactorModifier::ModifierMode::Multiply, 0.5f, 0.8f, 0.4f},
                 {IceFactorModifier::ModifierMode::Set, 0.3f, 0.8f, 0.3f},
                 {IceFactorModifier::ModifierMode::Add, -2.0f, 0.8f, 0.0f}};
    for (const Case& c : cases) {
        ice._mode = c.mode;
        ice._value = c.value;
        EXPECT_FLOAT_EQ(ice.Apply(c.ice), c.expected) << static_cast<int>(c.mode) << " " << c.value;
    }
}

TEST_F(PropsTest, SpinningAndPulsingPropsFollowGameTime) {
    auto& spinner = world.scene.CreateObject("Spinner");
    spinner.GetTransform().SetPosition({0, 0, 10});
    auto& spin = spinner.AddComponent<ConstantRotation>();
    spin._speed = {0, 90, 0};
    spin._offsetBasedOnZ = 3; // 30 degrees of phase at z = 10
    world.Frames(1);
    EXPECT_NEAR(spin._euler.y, 30 + 90.0f / 60, 0.5f);
    world.Frames(60);
    // One frame adds 90 / 60 = 1.5 degrees, so after 61 frames the angle is 30 + 91.5 = 121.5.
    EXPECT_NEAR(spin._euler.y, 30 + 90 * 61.0f / 60, 0.5f);
    // Replaces the whole angle including the phase from z, which must not be added again in the
    // frames that follow.
    spin.SetRotation({0, 0, 0});
    spin.SetSpeed({0, 0, 0});
    world.Frames(10);
    EXPECT_NEAR(spin._euler.y, 0, 1e-4f);

    auto& pulser = world.scene.CreateObject("Pulser");
    auto& wave = pulser.AddComponent<ConstantWaving>();
    wave._scale = 1;
    wave._amplitude = 0.5f;
    wave._frequency = 2;
    world.Frames(30);
    // The wave runs on the runtime's game time, not on the pulser's age: 101 frames have passed,
    // about 1.68 s, of which the pulser saw 30.
    const float t = static_cast<float>(world.runtime.GetTime().GameSeconds());
    EXPECT_NEAR(pulser.GetTransform().LocalScale().x, 1 + 0.5f * std::sin(t * 2), 0.05f);
}

TEST_F(PropsTest, AGhostCatcherDropsContactsThatAreStillApartOnItsColliders) {
    // The shared handler: only points still apart, and only on pairs that asked for it.
    struct Case {
        bool modifiable;
        float separation;
        bool dropped;
    } cases[] = {{true, 0.01f, true}, {true, 0.0f, false}, {true, -0.02f, false}, {false, 0.01f, false}};
    for (const Case& c : cases) {
        Engine::ContactModification contact;
        contact.modifiable = c.modifiable;
        contact.separation = c.separation;
        GhostCollisionCatcher::DropGhostContacts(contact);
        EXPECT_EQ(contact.ignore, c.dropped) << c.modifiable << " " << c.separation;
    }

    // In the world: the catcher's colliders and those below it, inactive ones too, go through
    // the hook marked modifiable; a resting contact is kept.
    auto& ground = world.scene.CreateObject("Ground");
    ground.AddComponent<Engine::BoxCollider>().SetSize({20, 1, 20});
    // The child has to exist before the catcher is added, because its box is checked right
    // afterwards with no frame in between.
    auto& hidden = ground.CreateChild("Hidden");
    hidden.SetActive(false);
    auto& hiddenBox = hidden.AddComponent<Engine::BoxCollider>();
    ground.AddComponent<GhostCollisionCatcher>();
    world.scene.CreateObject("Another").AddComponent<GhostCollisionCatcher>();
    EXPECT_TRUE(ground.GetComponent<Engine::BoxCollider>()->ModifiableContacts());
    EXPECT_TRUE(hiddenBox.ModifiableContacts());
    int modifiable = 0, dropped = 0;
    // Counts points on marked pairs and, separately, those ignored although they touch or overlap.
    // The second count has to stay zero, or the ball could sink into the ground.
    const auto watching = physics.AddContactModifier([&](Engine::ContactModification& c) {
        modifiable += c.modifiable;
        dropped += c.ignore && c.separation <= 0;
    });
    physics.SetGravity({0, -9.81f, 0});
    // The ground's top is at y = 0.5 and the ball's radius is 0.5, so from 1.2 it falls 0.2 m and
    // rests at 1.0.
    auto& crate = Ball({0, 1.2f, 0}, {0, 0, 0});
    world.Frames(60);
    EXPECT_GT(modifiable, 0);
    EXPECT_EQ(dropped, 0);
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.0f, 0.05f) << "resting on the ground";
}

} // namespace Frostmere
