/*
 * Pins down how animation writes poses onto scene objects, by stepping time by hand and reading
 * local transforms back. The fixture builds a rider with one bone and a small state machine whose
 * clips each hold that bone at a different x, so one number tells which state, or what mix of two,
 * is showing. Order matters inside a test: parameters are set, time is stepped, then the pose is
 * checked, and later checks start from the state the earlier ones left. Two tests without the
 * fixture cover clips played without a state machine and pose snapshots.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/BonePoses.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

// A clip that slides the "Arm" bone along x from `from` to `to` over length seconds.
AnimationClipPtr Slide(const char* name, float from, float to, float length, WrapMode wrap = WrapMode::Loop) {
    auto clip = std::make_shared<AnimationClip>(name, length, wrap);
    auto& track = clip->AddTrack("Arm");
    // With equal ends, as in Slide("Ride", 10, 10, 1), the bone stands still at that x for the
    // whole clip; with 0 and 10 over one second it is at 5 after 0.5 s.
    track.position = {{0, {from, 0, 0}}, {length, {to, 0, 0}}};
    return clip;
}

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        auto& rider = _scene.CreateObject("Rider");
        _arm = &rider.CreateChild("Arm");
        _animator = &rider.AddComponent<Animator>();
        auto c = std::make_shared<AnimatorController>();
        // Grounded starts at 1, so Ride cannot drop into Crash until a test clears it, however
        // high Speed is.
        c->parameters = {{"Ride", AnimatorParameterType::Trigger},
                         {"Reset", AnimatorParameterType::Trigger},
                         {"Speed", AnimatorParameterType::Float},
                         {"Grounded", AnimatorParameterType::Bool, 1}};
        c->states = {{"Idle", Slide("Idle", 0, 0, 1), 1},
                     {"Ride", Slide("Ride", 10, 10, 1), 1},
                     {"Crash", Slide("Crash", -4, -4, 0.5f, WrapMode::Once), 1}};
        using M = AnimatorConditionMode;
        // Ride to Crash needs both of its conditions and has length 0, so it jumps. Crash to Idle
        // has no condition and leaves on exit time 1, the end of the clip.
        c->transitions = {
            {"Idle", "Ride", {{"Ride", M::If, 0}}, false, 1, 0.2f, false},
            {"", "Idle", {{"Reset", M::If, 0}}, false, 1, 0.1f, false},
            {"Ride", "Crash", {{"Grounded", M::IfNot, 0}, {"Speed", M::Greater, 5}}, false, 1, 0, false},
            {"Crash", "Idle", {}, true, 1, 0, false},
        };
        c->defaultState = "Idle";
        _animator->SetController(c);
    }
    float ArmX() const { return _arm->GetTransform().LocalPosition().x; }

    // Members are initialised in this order and before the constructor body: _scene is made from
    // _runtime, so it has to stay below it.
    Runtime _runtime;
    Scene& _scene = _runtime.Scenes().CreateScene("Test");
    GameObject* _arm = nullptr;
    Animator* _animator = nullptr;
};

TEST_F(AnimatorTest, TriggerStartsACrossFadeAndIsConsumed) {
    _animator->ManualUpdate(0.1f);
    EXPECT_TRUE(_animator->GetCurrentStateInfo().IsName("Idle"));
    _animator->SetTrigger("Ride");
    // A zero step lets the transition begin without advancing the fade, so the next 0.1 of its 0.2
    // gives a weight of exactly one half and x = 0.5 * 10 = 5.
    _animator->ManualUpdate(0.0f);
    EXPECT_TRUE(_animator->IsInTransition());
    EXPECT_TRUE(_animator->GetNextStateInfo().IsName("Ride"));
    EXPECT_FALSE(_animator->IsTriggerSet("Ride")) << "the transition spent the trigger";
    _animator->ManualUpdate(0.1f);
    EXPECT_NEAR(_animator->TransitionWeight(), 0.5f, 1e-5f);
    EXPECT_NEAR(ArmX(), 5, 1e-4f) << "half way through the cross-fade";
    _animator->ManualUpdate(0.1f);
    EXPECT_FALSE(_animator->IsInTransition());
    EXPECT_TRUE(_animator->GetCurrentStateInfo().IsName("Ride"));
    EXPECT_NEAR(ArmX(), 10, 1e-4f);

    // Nothing leaves Ride on "Ride": the trigger waits until something uses it.
    _animator->SetTrigger("Ride");
    _animator->ManualUpdate(0.1f);
    EXPECT_TRUE(_animator->IsTriggerSet("Ride"));
    _animator->ResetTrigger("Ride");
    EXPECT_FALSE(_animator->IsTriggerSet("Ride"));
}

TEST_F(AnimatorTest, ConditionsExitTimeAndAnyState) {
    _animator->Play("Ride");
    // Grounded is false below, so one of the two conditions for Crash holds; 3 is not greater than
    // 5, and the other one keeps the rider in Ride.
    _animator->SetFloat("Speed", 3);
    _animator->SetBool("Grounded", false);
    _animator->ManualUpdate(0.1f);
    EXPECT_TRUE(_animator->GetCurrentStateInfo().IsName("Ride")) << "too slow to crash";
    _animator->SetFloat("Speed", 6);
    _animator->ManualUpdate(0.1f);
    EXPECT_TRUE(_animator->GetCurrentStateInfo().IsName("Crash")) << "a zero-length transition is a jump";
    EXPECT_NEAR(ArmX(), -4, 1e-4f);

    // The jump left Crash at its start without using up the rest of that step: 0.3 s of a 0.5 s
    // clip is 0.6.
    _animator->ManualUpdate(0.3f);
    EXPECT_TRUE(_animator->GetCurrentStateInfo().IsName("Crash"));
    EXPECT_NEAR(_animator->GetCurrentStateInfo().normalizedTime, 0.6f, 1e-4f);
    // 0.3 + 0.25 = 0.55 s runs past the 0.5 s clip, so the exit time is reached.
    _animator->ManualUpdate(0.25f);
    EXPECT_TRUE(_animator->GetCurrentStateInfo().IsName("Idle")) << "left at its exit time";

    _animator->Play("Ride");
    // Speed is still 6 and Grounded still false, so Ride's own way to Crash is open too; the test
    // expects Reset to win and lead to Idle. The fade is shorter than the step, hence the check
    // takes Idle as either the current or the next state.
    _animator->SetTrigger("Reset");
    _animator->ManualUpdate(0.2f);
    EXPECT_TRUE(_animator->GetCurrentStateInfo().IsName("Idle") || _animator->GetNextStateInfo().IsName("Idle"));
    EXPECT_FALSE(_animator->IsTriggerSet("Reset"));
}

TEST_F(AnimatorTest, CrossFadeByNameAndUnknownNamesAreHarmless) {
    // The length given here counts, not the 0.2 of the transition in the controller: 0.1 of 0.4 is
    // a quarter, and a quarter of 10 is 2.5.
    _animator->CrossFade("Ride", 0.4f);
    _animator->ManualUpdate(0.1f);
    EXPECT_NEAR(ArmX(), 2.5f, 1e-4f);
    LogCapture log;
    _animator->SetTrigger("Jump");
    _animator->SetTrigger("Jump");
    _animator->Play("Fly");
    // The missing parameter is reported once for two calls, and the failed Play leaves the running
    // fade to Ride in place.
    EXPECT_EQ(log.Count("no parameter \"Jump\""), 1);
    EXPECT_TRUE(log.Contains("no state \"Fly\""));
    EXPECT_TRUE(_animator->GetNextStateInfo().IsName("Ride"));
}

TEST_F(AnimatorTest, RootMotionOffKeepsTheObjectWhereTheGameMovedIt) {
    auto clip = std::make_shared<AnimationClip>("Root", 1);
    clip->AddTrack("").position = {{0, {0, 0, 0}}, {1, {0, 0, 5}}};
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Move", clip, 1}};
    // No default state is named in this controller; the 2.5 reached below shows that its only
    // state plays all the same.
    _animator->SetController(c);
    auto& root = _animator->GetTransform();
    root.SetLocalPosition({1, 2, 3});
    _animator->ManualUpdate(0.5f);
    EXPECT_EQ(root.LocalPosition(), Vector3(1, 2, 3));
    _animator->applyRootMotion = true;
    // Time stays at 0.5 s, so only the flag differs from the step before: half of 5 is now written
    // to the object's z.
    _animator->ManualUpdate(0.0f);
    EXPECT_NEAR(root.LocalPosition().z, 2.5f, 1e-4f);
}

TEST(LegacyAnimation, PlaysForwardsBackwardsAndWraps) {
    Runtime runtime;
    auto& scene = runtime.Scenes().CreateScene("Test");
    auto& rider = scene.CreateObject("Rider");
    auto& arm = rider.CreateChild("Arm").GetTransform();
    auto& anim = rider.AddComponent<LegacyAnimation>();
    anim.AddClip(Slide("Wave", 0, 10, 1, WrapMode::Once));
    anim.AddClip(Slide("Loop", 0, 10, 1, WrapMode::Loop));
    anim.AddClip(Slide("Bounce", 0, 10, 1, WrapMode::PingPong));

    ASSERT_TRUE(anim.Play("Wave"));
    anim.ManualUpdate(0.5f);
    EXPECT_NEAR(arm.LocalPosition().x, 5, 1e-4f);
    // 0.5 + 0.7 passes the end at 1 s; the time is held there instead of wrapping.
    anim.ManualUpdate(0.7f);
    EXPECT_NEAR(arm.LocalPosition().x, 10, 1e-4f);
    EXPECT_FALSE(anim.IsPlaying()) << "a clip played once stops at its end";

    anim.State("Wave")->speed = -2;
    ASSERT_TRUE(anim.Play("Wave"));
    EXPECT_NEAR(arm.LocalPosition().x, 10, 1e-4f) << "backwards starts at the end";
    // 0.125 s at speed -2 goes back 0.25 s, from 1 to 0.75, which is x = 7.5.
    anim.ManualUpdate(0.125f);
    EXPECT_NEAR(arm.LocalPosition().x, 7.5f, 1e-4f);
    anim.ManualUpdate(1);
    EXPECT_NEAR(arm.LocalPosition().x, 0, 1e-4f);
    EXPECT_FALSE(anim.IsPlaying());

    anim.Play("Loop");
    // Looping wraps 1.25 s to 0.25 s and x = 2.5; the ping-pong clip below turns round at 1 s
    // instead and is back at 0.75 s, x = 7.5.
    anim.ManualUpdate(1.25f);
    EXPECT_NEAR(arm.LocalPosition().x, 2.5f, 1e-3f);
    EXPECT_TRUE(anim.IsPlaying("Loop"));
    anim.Play("Bounce");
    anim.ManualUpdate(1.25f);
    EXPECT_NEAR(arm.LocalPosition().x, 7.5f, 1e-3f);
    EXPECT_FALSE(anim.Play("Missing"));
}

TEST(BonePoses, SnapshotsBlendBackAndSkipDestroyedBones) {
    Runtime runtime;
    auto& scene = runtime.Scenes().CreateScene("Test");
    auto& a = scene.CreateObject("A");
    auto& b = scene.CreateObject("B");
    a.GetTransform().SetLocalPosition({0, 0, 0});
    b.GetTransform().SetLocalRotation(Quaternion(1, 0, 0, 0));
    PoseSnapshot idle;
    idle.Capture({&a, &b});
    a.GetTransform().SetLocalPosition({10, 0, 0});
    b.GetTransform().SetLocalRotation(Math::EulerDegrees({0, 90, 0}));
    // Apply blends from the pose the objects have now towards the captured one: 10 goes half way
    // to 0, and 90 degrees half way to none.
    idle.Apply(0.5f);
    EXPECT_NEAR(a.GetTransform().LocalPosition().x, 5, 1e-4f);
    EXPECT_NEAR(Math::ToEulerDegrees(b.GetTransform().LocalRotation()).y, 45, 1e-2f);
    runtime.DestroyImmediate(b);
    // Without a weight the snapshot is applied in full. It still lists b, which is gone by now and
    // has to be passed over.
    idle.Apply();
    EXPECT_NEAR(a.GetTransform().LocalPosition().x, 0, 1e-4f);
}

TEST_F(AnimatorTest, PosesTheBoneThatHoldsTheNameNow) {
    // The animator remembers which bones its clips move; renaming, replacing or reparenting a
    // bone moves the pose along with the name.
    _animator->ManualUpdate(0.01f);
    _arm->SetName("OldArm");
    GameObject& fresh = _animator->GetGameObject().CreateChild("Arm");
    _animator->SetTrigger("Ride");
    _animator->ManualUpdate(0.01f); // the fade to "Ride" starts
    _animator->ManualUpdate(0.5f);
    EXPECT_NEAR(fresh.GetTransform().LocalPosition().x, 10, 1e-3f);
    EXPECT_NEAR(ArmX(), 0, 1e-3f) << "the renamed bone is no longer posed";
    GameObject& holder = _animator->GetGameObject().CreateChild("Holder");
    // Under Holder this bone is no longer a direct child of the root, so a track for "Arm" does
    // not reach it although its name still fits.
    fresh.SetParent(&holder, false);
    _arm->SetName("Arm");
    _animator->ManualUpdate(0.1f);
    EXPECT_NEAR(ArmX(), 10, 1e-3f) << "the bone under the root by that name again";
    // From here on _arm points at a destroyed object, so ArmX() must not be called again in this
    // test.
    _runtime.DestroyImmediate(*_arm);
    _animator->ManualUpdate(0.1f); // nothing left to pose, and nothing dangling
}

} // namespace
} // namespace Engine
