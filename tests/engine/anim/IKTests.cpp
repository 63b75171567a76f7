/*
 * Bends a two-bone arm towards a point and checks where the hand and elbow end up in world space.
 * The fixture owns a shoulder, elbow and hand chain, and a solve changes it in place, so the pose
 * is put back before each independent case. The tests cover targets within and beyond reach, a
 * hint that picks the elbow's side, blending by weight, and the component that wraps the same
 * solve.
 */
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Engine {
namespace {

class TwoBoneIKTest : public ::testing::Test {
protected:
    TwoBoneIKTest() {
        _shoulder = &_scene.CreateObject("Shoulder");
        _elbow = &_shoulder->CreateChild("Elbow");
        _hand = &_elbow->CreateChild("Hand");
        Reset();
    }
    // A solve starts from the pose it finds, so without this call the result of one case would
    // leak into the next.
    void Reset() {
        // Arm hanging down with a slight forward bend: 1 m upper, 0.8 m lower.
        _shoulder->GetTransform().SetLocalPosition({0, 2, 0});
        _shoulder->GetTransform().SetLocalRotation(Quaternion(1, 0, 0, 0));
        // The small z offset keeps the three joints off one straight line. It also makes the upper
        // bone slightly longer than 1, the square root of 1.0025, which is why the test measures
        // it instead of using 1.
        _elbow->GetTransform().SetLocalPosition({0, -1, 0.05f});
        _elbow->GetTransform().SetLocalRotation(Quaternion(1, 0, 0, 0));
        _hand->GetTransform().SetLocalPosition({0, -0.8f, 0});
    }
    Vector3 Hand() const { return _hand->GetTransform().Position(); }
    float UpperLength() const { return glm::length(_elbow->GetTransform().Position() - _shoulder->GetTransform().Position()); }
    float LowerLength() const { return glm::length(Hand() - _elbow->GetTransform().Position()); }

    Runtime _runtime;
    Scene& _scene = _runtime.Scenes().CreateScene("Test");
    GameObject* _shoulder = nullptr;
    GameObject* _elbow = nullptr;
    GameObject* _hand = nullptr;
};

TEST_F(TwoBoneIKTest, ReachesTargetsInReachAndStretchesTowardsOthers) {
    const Vector3 shoulder(0, 2, 0);
    // Full reach is about 1.801 from the shoulder. The first target is about 1.118 away and can be
    // touched; (0, -3, 0) is 5 away and cannot.
    const float upper = glm::length(Vector3(0, -1, 0.05f));
    const struct {
        Vector3 target;
        bool reachable;
    } cases[] = {
        {{0.5f, 1.2f, 0.6f}, true}, {{0, 0.8f, 0.5f}, true}, {{-1, 2, 0.5f}, true},
        {{0.3f, 2.5f, 0.3f}, true}, {{0, -3, 0}, false},     {{4, 2, 1}, false},
    };
    for (const auto& c : cases) {
        Reset();
        SolveTwoBoneIK(_shoulder->GetTransform(), _elbow->GetTransform(), _hand->GetTransform(), c.target, std::nullopt);
        SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.y << "," << c.target.z);
        // The solve may only turn the joints; a change in either length would mean that a bone was
        // stretched or moved.
        EXPECT_NEAR(UpperLength(), upper, 1e-4f);
        EXPECT_NEAR(LowerLength(), 0.8f, 1e-4f);
        if (c.reachable) {
            EXPECT_LT(glm::length(Hand() - c.target), 2e-3f);
        } else {
            const Vector3 towards = glm::normalize(c.target - shoulder);
            EXPECT_GT(glm::dot(glm::normalize(Hand() - shoulder), towards), 0.9999f);
            // Out of reach, the arm lies straight along the line to the target, so the hand ends
            // at the sum of both lengths.
            EXPECT_NEAR(glm::length(Hand() - shoulder), upper + 0.8f, 2e-3f);
        }
    }
}

TEST_F(TwoBoneIKTest, HintPicksTheBendSideAndWeightBlends) {
    const Vector3 target(0, 0.9f, 0.6f);
    for (const float side : {-1.0f, 1.0f}) {
        Reset();
        SolveTwoBoneIK(_shoulder->GetTransform(), _elbow->GetTransform(), _hand->GetTransform(), target,
                       Vector3(side * 2, 1.5f, 0));
        EXPECT_LT(glm::length(Hand() - target), 2e-3f);
        // Multiplying by side turns the left case into the right one, so one check serves both.
        EXPECT_GT(_elbow->GetTransform().Position().x * side, 0.1f) << "elbow towards the hint";
    }

    Reset();
    const Vector3 start = Hand();
    // Weight 0 has to leave the hand bit for bit where it was, hence the exact comparison.
    SolveTwoBoneIK(_shoulder->GetTransform(), _elbow->GetTransform(), _hand->GetTransform(), target, std::nullopt, 0);
    EXPECT_EQ(Hand(), start);
    SolveTwoBoneIK(_shoulder->GetTransform(), _elbow->GetTransform(), _hand->GetTransform(), Vector3(std::nanf(""), 0, 0),
                   std::nullopt);
    EXPECT_EQ(Hand(), start) << "a NaN target leaves the limb alone";

    auto& ik = _shoulder->AddComponent<TwoBoneIKConstraint>();
    auto& goal = _scene.CreateObject("Goal");
    goal.GetTransform().SetPosition(target);
    ik.upper = _shoulder;
    ik.lower = _elbow;
    ik.end = _hand;
    ik.target = &goal;
    ik.weight = 0.5f;
    ik.Solve();
    // The limb is still in its starting pose here, so half weight must bring the hand closer than
    // it was without letting it arrive.
    const float half = glm::length(Hand() - target);
    EXPECT_GT(half, 1e-2f);
    EXPECT_LT(half, glm::length(start - target));
}

} // namespace
} // namespace Engine
