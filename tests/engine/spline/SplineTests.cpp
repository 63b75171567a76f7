/*
 * Builds splines on objects in a live runtime and checks their geometry, then lets followers move
 * along them frame by frame. Positions along a spline are given as a fraction of its length from 0
 * to 1, which evaluating, travelling, projecting and following all share, so a fraction from one
 * call can be handed to another. The last test builds the same components from a scene document
 * instead of by code.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineRegistration.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

// Each test gets its own runtime and scene. The runtime is declared first because the scene is
// created from it, and members are initialised in order of declaration.
class SplineTests : public ::testing::Test {
protected:
    Runtime runtime;
    Scene& scene = runtime.Scenes().CreateScene("splines");

    // The points are relative to the object, so the offset passed here shifts the whole path:
    // points from x 0 to 10 on an object at y 2 give a midpoint of (5, 2, 0).
    Spline& Make(std::vector<Vector3> positions, bool closed, Vector3 at = {0, 0, 0}) {
        GameObject& o = scene.CreateObject("path");
        o.GetTransform().SetPosition(at);
        auto& spline = o.AddComponent<Spline>();
        std::vector<SplinePoint> points;
        for (const auto& p : positions) points.push_back({p});
        spline.SetClosed(closed);
        spline.SetPoints(points);
        return spline;
    }
    // Twelve points 30 degrees apart, starting on +X and turning towards +Z. Fraction 0 is
    // therefore at +X and 0.25 at +Z, which the projection test relies on. The ring is closed by
    // the flag, not by repeating the first point.
    Spline& Circle(float radius, Vector3 at = {0, 0, 0}) {
        std::vector<Vector3> ring;
        for (int i = 0; i < 12; ++i) {
            const float a = 2 * Math::Pi * i / 12;
            ring.push_back({radius * std::cos(a), 0, radius * std::sin(a)});
        }
        return Make(ring, true, at);
    }
};

TEST_F(SplineTests, EvaluatesByFractionOfLength) {
    Spline& line = Make({{0, 0, 0}, {10, 0, 0}}, false, {0, 2, 0});
    EXPECT_NEAR(line.CalculateLength(), 10.0f, 1e-3f);
    const SplineSample mid = line.Evaluate(0.5);
    EXPECT_NEAR(glm::length(mid.position - Vector3(5, 2, 0)), 0, 1e-3f);
    EXPECT_NEAR(mid.forward.x, 1, 1e-4f);

    // Equal steps of percent are equal distances along a curve, not equal curve parameters.
    Spline& bent = Make({{0, 0, 0}, {5, 0, 0}, {10, 0, 5}, {20, 0, 10}}, false);
    // The expected step is one fortieth of the length. The measured step is a straight chord,
    // slightly shorter than the arc where the path bends, hence the 3% tolerance.
    const float step = bent.CalculateLength() / 40;
    for (int i = 0; i < 40; ++i) {
        const float d = glm::length(bent.EvaluatePosition((i + 1) / 40.0) - bent.EvaluatePosition(i / 40.0));
        EXPECT_NEAR(d, step, 0.03f * step) << i;
    }
    Spline& ring = Circle(10);
    // The curve through twelve points is only close to a true circle, so its length may differ
    // from 62.83 by 1%.
    EXPECT_NEAR(ring.CalculateLength(), 2 * Math::Pi * 10, 0.01f * 2 * Math::Pi * 10);
    EXPECT_NEAR(glm::length(ring.EvaluatePosition(0.0) - ring.EvaluatePosition(1.0)), 0, 1e-3f);
}

TEST_F(SplineTests, TravelWrapsOnClosedAndStopsOnOpenSplines) {
    Spline& ring = Circle(10);
    const float length = ring.CalculateLength();
    struct Case {
        Spline* spline;
        double from;
        float distance;
        SplineDirection direction;
        double expected;
    } cases[] = {
        {&ring, 0.9, 0.2f * length, SplineDirection::Forward, 0.1},
        {&ring, 0.1, 0.2f * length, SplineDirection::Backward, 0.9},
        {&ring, 0.25, 0.5f * length, SplineDirection::Forward, 0.75},
    };
    // A closed spline wraps at both ends: 0.9 plus 0.2 of the length is 1.1, which becomes 0.1,
    // and 0.1 minus 0.2 becomes 0.9.
    for (const Case& c : cases) EXPECT_NEAR(c.spline->Travel(c.from, c.distance, c.direction), c.expected, 1e-5);
    Spline& line = Make({{0, 0, 0}, {10, 0, 0}}, false);
    // On the open line of length 10, starting at 0.9 and going 5 units would reach 1.4, so it
    // stops at exactly 1.0.
    EXPECT_DOUBLE_EQ(line.Travel(0.9, 5), 1.0);
    EXPECT_DOUBLE_EQ(line.Travel(0.1, 5, SplineDirection::Backward), 0.0);
    EXPECT_NEAR(line.Travel(0.2, 3), 0.5, 1e-5);
    // Wrapping goes upwards for negatives: -0.25 becomes 0.75, not 0.25 or -0.25.
    EXPECT_DOUBLE_EQ(Spline::Repeat01(-0.25), 0.75);
    EXPECT_DOUBLE_EQ(Spline::Repeat01(2.5), 0.5);
}

TEST_F(SplineTests, ProjectFindsTheNearestSample) {
    Spline& ring = Circle(10, {5, 0, 5});
    // The query lies outside the ring and 3 above it; the nearest point is straight back towards
    // the centre, at (15, 0, 5).
    const SplineSample s = ring.Project({5 + 20, 3, 5});
    EXPECT_NEAR(glm::length(s.position - Vector3(15, 0, 5)), 0, 0.02f);
    EXPECT_NEAR(glm::length(ring.EvaluatePosition(s.percent) - s.position), 0, 1e-4f);
    const SplineSample q = ring.Project({5, 0, 5 + 9});
    EXPECT_NEAR(q.percent, 0.25, 0.005);
}

TEST_F(SplineTests, PointsInWorldSpaceAndBadInput) {
    Spline& s = Make({}, false, {10, 0, 0});
    // A quarter turn besides the offset means that world points come back right only if both
    // rotation and position are undone when they are stored.
    s.GetGameObject().GetTransform().SetRotation(glm::angleAxis(Math::Pi / 2, Vector3(0, 1, 0)));
    EXPECT_EQ(s.Evaluate(0.5).position, Vector3(10, 0, 0)); // no points: the object's position
    s.SetPoints({{{20, 0, 0}}, {{20, 0, 10}}}, SplineSpace::World);
    EXPECT_NEAR(glm::length(s.GetPoint(1).position - Vector3(20, 0, 10)), 0, 1e-4f);
    EXPECT_NEAR(glm::length(s.EvaluatePosition(1.0) - Vector3(20, 0, 10)), 0, 1e-4f);
    // One NaN coordinate makes the whole set refused, not just that point: the two earlier points
    // stay, as the count and the x of 20 show.
    s.SetPoints({{{NAN, 0, 0}}, {{0, 0, 0}}});
    EXPECT_EQ(s.PointCount(), 2);
    EXPECT_NEAR(s.GetPoint(0).position.x, 20, 1e-4f);
    // A single point has no direction, so forward is the zero vector; code that normalises it or
    // builds a rotation from it must allow for that.
    s.SetPoints({{{1, 2, 3}}});
    EXPECT_EQ(s.Evaluate(0.7).forward, Vector3(0, 0, 0));
}

TEST_F(SplineTests, FollowerMovesAtItsSpeedAndFacesAlong) {
    Spline& ring = Circle(10);
    GameObject& cart = scene.CreateObject("cart");
    auto& follower = cart.AddComponent<SplineFollower>();
    follower.SetSpline(&ring);
    follower.SetFollowSpeed(5);
    // Fifty frames of 0.02 s are one second, so at speed 5 the cart has gone 5 units.
    for (int i = 0; i < 50; ++i) runtime.Frame(0.02);
    EXPECT_NEAR(follower.Percent() * ring.CalculateLength(), 5.0, 0.01);
    EXPECT_NEAR(glm::length(cart.GetTransform().Position() - ring.EvaluatePosition(follower.Percent())), 0, 1e-4f);
    EXPECT_GT(glm::dot(cart.GetTransform().Forward(), follower.Result().forward), 0.999f);

    // Past the end of a closed spline it comes round; on an open one it stops.
    follower.SetPercent(0.99);
    // In 0.2 s it goes 1 unit of about 62.8, roughly 0.016, so 0.99 wraps to about 0.006.
    runtime.Frame(0.02 * 10);
    EXPECT_LT(follower.Percent(), 0.1);
    Spline& line = Make({{0, 0, 0}, {4, 0, 0}}, false);
    follower.SetSpline(&line);
    follower.SetPercent(0.9);
    follower.SetUpdateMethod(SplineUpdateMethod::FixedUpdate);
    // Twenty frames are 0.4 s, enough for 2 units, while only 0.4 remain from 0.9 of a length of
    // 4. The follower must rest exactly on the end.
    for (int i = 0; i < 20; ++i) runtime.Frame(0.02);
    EXPECT_DOUBLE_EQ(follower.Percent(), 1.0);
    EXPECT_NEAR(cart.GetTransform().Position().x, 4, 1e-4f);
}

TEST_F(SplineTests, SceneFilesCarrySplinesAndFollowers) {
    // The component types have to be registered before the load, since the document refers to them
    // by name.
    RegisterSplineComponents(runtime.Components());
    const nlohmann::json doc = {
        {"objects",
         {{{"name", "track"},
           {"components",
            {{{"type", "Spline"}, {"closed", false}, {"points", {{{"position", {0, 0, 0}}}, {{"position", {0, 0, 8}}}}}}}}},
          {{"name", "gondola"},
           {"components", {{{"type", "SplineFollower"}, {"spline", "track"}, {"followSpeed", 2}, {"percent", 0.5}}}}}}}};
    Scene* loaded = runtime.Scenes().LoadSceneFromJson("level", doc);
    ASSERT_NE(loaded, nullptr);
    auto* follower = loaded->RootObjects()[1]->GetComponent<SplineFollower>();
    ASSERT_NE(follower, nullptr);
    ASSERT_NE(follower->GetSpline(), nullptr);
    EXPECT_FLOAT_EQ(follower->FollowSpeed(), 2);
    // No frame has run yet: the load alone puts the follower at half of the 8 units.
    EXPECT_NEAR(follower->GetTransform().Position().z, 4, 1e-4f);
}

} // namespace
