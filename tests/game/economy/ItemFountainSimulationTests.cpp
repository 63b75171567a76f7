// The fountain's simulation against real ground: sub-steps, bounces, landing flat on a slope,
// stacking in counted cells and handing a count to the lowest neighbour.
#include "game/economy/fountain/ItemFountainSimulation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

using namespace Frostmere::Runtime::Features::ItemFountain;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

constexpr int GroundLayer = 8;

// Runs the simulation without the fountain component: tests write pieces straight into the memory,
// step the physics with Frame and read the results back through T and S.
class FountainSimulation : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::PhysicsWorld& world = Engine::InstallPhysics(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("fountain");
    Engine::JobSystem jobs{4};
    // Room for 64 pieces. Add does not check this, so a test has to stay within it.
    ItemFountainMemoryContext memory{64};
    // Takes the memory, jobs and world declared above, so it must come after them; it is also
    // destroyed before them.
    ItemFountainPhysicsController physics{memory, jobs, world};
    ItemFountainConfig config;

    FountainSimulation() {
        config.ItemDiameter = 0.5f;
        config.ItemThickness = 0.1f;
        config.Gravity = -20;
        config.Bounce = 0.3f;
        config.SettleSpeed = 30;
        config.GroundLayerMask = Engine::Layers::Mask(GroundLayer);
    }
    // A 40 m slab whose top is at height 0 through the origin, tilted about x by degrees.
    void Ground(float degrees = 0) {
        Engine::GameObject& o = scene.CreateObject("ground");
        o.SetLayer(GroundLayer);
        const Quaternion tilt = glm::angleAxis(glm::radians(degrees), Vector3(1, 0, 0));
        // The slab is 1 m thick. Its centre is moved half of that down along the tilted normal,
        // not straight down, so the top passes through the origin at any angle.
        o.GetTransform().SetPositionAndRotation(tilt * Vector3(0, -0.5f, 0), tilt);
        o.AddComponent<Engine::BoxCollider>().SetSize({40, 1, 40});
    }
    int Add(Vector3 position, Vector3 velocity = {0, 0, 0}, Quaternion rotation = {1, 0, 0, 0}) {
        const int i = memory.ActiveItemCount++;
        memory.Transforms[static_cast<std::size_t>(i)] = {position, velocity, rotation, {0, 1, 0}, 0};
        // Clears the settle state, so a slot used before starts as a freshly falling piece.
        memory.Settles[static_cast<std::size_t>(i)] = {};
        return i;
    }
    const FountainTransformData& T(int i) const { return memory.Transforms[static_cast<std::size_t>(i)]; }
    const FountainSettleData& S(int i) const { return memory.Settles[static_cast<std::size_t>(i)]; }
    // Complete waits for the scheduled work, so the memory can be read as soon as Frame returns.
    void Frame(float dt = 1.0f / 60) { physics.SchedulePhysics(dt, config).Complete(); }
    // Gives up after the given number of frames, by default ten seconds, so a piece that never
    // settles fails the test and does not hang it.
    bool RunUntilResting(int frames = 600) {
        for (int f = 0; f < frames; ++f) {
            Frame();
            if (physics.AreAllItemsResting()) return true;
        }
        return false;
    }
};

TEST(FountainSubSteps, FrameTimesSplitIntoSteps) {
    // A step is at most 0.02 s: 1/30 s needs two, 0.1 s needs five. Ten seconds are held at ten
    // steps, and tiny, zero or negative times give none.
    const std::pair<float, int> cases[] = {{1.0f / 60, 1}, {1.0f / 30, 2}, {0.1f, 5}, {0.0001f, 0},
                                           {0.0f, 0},      {10.0f, 10},    {-1.0f, 0}};
    for (auto [dt, steps] : cases) EXPECT_EQ(SimulatorJob::SubSteps(dt), steps) << dt;
}

TEST_F(FountainSimulation, OneFrameIsTheSubStepsOfGravity) {
    const int i = Add({0, 50, 0});
    Frame(0.1f); // five steps of 0.02 s, each taking the new speed
    float v = 0, y = 50;
    for (int s = 0; s < 5; ++s) {
        // The speed changes before the position, as in the simulation. It ends at -2, and the fall
        // is 0.02 * (0.4 + 0.8 + 1.2 + 1.6 + 2.0) = 0.12, so y is 49.88.
        v += -20 * 0.02f;
        y += v * 0.02f;
    }
    EXPECT_NEAR(T(i).Velocity.y, v, 1e-4f);
    EXPECT_NEAR(T(i).Position.y, y, 1e-4f);
    Frame(0.0001f); // too short to simulate
    EXPECT_NEAR(T(i).Position.y, y, 1e-4f);
}

TEST_F(FountainSimulation, AFastLandingBouncesWithFriction) {
    Ground();
    const int i = Add({0, 0.05f, 0}, {2, -10, 1});
    memory.Transforms[0].SpinSpeed = 100;
    // One step: the speed becomes -10.4 and the piece would drop 0.208 from a height of 0.05, so
    // it hits the ground within this step.
    Frame(0.02f);
    EXPECT_FALSE(S(i).IsSettling);
    EXPECT_NEAR(T(i).Position.y, 0, 1e-3f);
    // 10.4 * 0.3 = 3.12 upwards. Sideways speed and spin keep 0.8 of their value: 2 becomes 1.6, 1
    // becomes 0.8 and 100 becomes 80.
    EXPECT_NEAR(T(i).Velocity.y, (10 + 20 * 0.02f) * 0.3f, 1e-3f);
    EXPECT_NEAR(T(i).Velocity.x, 1.6f, 1e-4f);
    EXPECT_NEAR(T(i).Velocity.z, 0.8f, 1e-4f);
    EXPECT_NEAR(T(i).SpinSpeed, 80, 1e-3f);
}

TEST_F(FountainSimulation, NothingBelowMeansFallingForEver) {
    // The slab reaches only 20 m from the origin along x and z, so this piece has no ground under
    // it.
    Add({100, 5, 100}); // off the slab
    Ground();
    for (int f = 0; f < 120; ++f) Frame();
    // Two seconds of fall at 20 m/s² are about 40 m, from 5 down to about -35.
    EXPECT_LT(T(0).Position.y, -30);
    EXPECT_FALSE(physics.AreAllItemsResting());
}

TEST_F(FountainSimulation, ARisingPieceCannotLandInTheSameFrame) {
    Ground();
    // Rising at the frame's start: the empty probe leaves it without ground for this frame.
    const int i = Add({0, 0.01f, 0}, {0, 0.1f, 0});
    // Five steps take the speed from 0.1 to -1.9, so the piece ends near -0.1, below the slab's
    // top, and still must not settle.
    Frame(0.1f);
    EXPECT_LT(T(i).Position.y, 0);
    EXPECT_FALSE(S(i).IsSettling);
}

TEST_F(FountainSimulation, PiecesPileUpAndHandTheirCountToTheLowestNeighbour) {
    Ground();
    // Three pieces dropped one after another into the empty cell (0, 0).
    GridStacks& grid = memory.GridStacks;
    // Each piece rests one thickness, 0.1, above the one before it.
    float expectedRest[] = {0.0f, 0.1f, 0.2f};
    for (int n = 0; n < 3; ++n) {
        const int i = Add({0, 0.3f, 0});
        ASSERT_TRUE(RunUntilResting()) << "piece " << n;
        EXPECT_NEAR(T(i).Position.y, expectedRest[n], 1e-4f) << "piece " << n;
    }
    // The second piece stays counted here, as the empty neighbours are only one lower. The third
    // finds them two lower, so its count goes to (0, 1) although it rests at 0.2.
    EXPECT_EQ(grid.Count({0, 0}), 2);
    EXPECT_EQ(grid.Count({0, 1}), 1);
}

TEST_F(FountainSimulation, LowestNeighbourWalksDownhill) {
    GridStacks& grid = memory.GridStacks;
    // Only the fields that the cell functions need are set; no pieces are simulated here.
    SimulatorJob job;
    job.GridStacks = &grid;
    job.CellSize = 1;
    job.StepHeight = 0.1f;
    for (int n = 0; n < 4; ++n) grid.Increment({0, 0});
    for (int n = 0; n < 2; ++n) grid.Increment({0, 1});
    for (int n = 0; n < 2; ++n) grid.Increment({0, -1});
    // Counts are now 4 in the middle, 2 up, 2 down and 3 left; the right cell is empty.
    for (int n = 0; n < 3; ++n) grid.Increment({-1, 0});
    // (0,0)=4: up (0,1)=2 is lower by 2 and taken first, then right (1,0)=0 is lower than that.
    EXPECT_EQ(job.FindLowestNeighbor({0, 0}), (GridCell{1, 0}));
    // From (0,1)=2 the walk goes on for rounds: (0,2) is empty.
    EXPECT_EQ(job.FindLowestNeighbor({0, 1}), (GridCell{0, 2}));
    // The cells above, below and to the left are equally empty. A tie does not replace the cell
    // found first, so the upper one is expected.
    EXPECT_EQ(job.FindLowestNeighbor({-1, 0}), (GridCell{-1, 1}));
    // With (-1,1) at 2 it is only one lower than (-1,0): not taken, the next one down is.
    grid.Increment({-1, 1});
    grid.Increment({-1, 1});
    EXPECT_EQ(job.FindLowestNeighbor({-1, 0}), (GridCell{-1, -1}));
    // Ties to even when a piece sits on a cell border.
    EXPECT_EQ(job.CellOf({0.5f, 0, 1.5f}), (GridCell{0, 2}));
    // Rounding halves away from zero would give -3 and 3 here.
    EXPECT_EQ(job.CellOf({-2.5f, 0, 2.5f}), (GridCell{-2, 2}));
    // The slope is taken across two cells, hence the 2 in the expected vector: 0.3 - 0 along x,
    // and 0.2 - 0.2 = 0 along z.
    const Vector3 n = job.CalculateGridNormal({0, 0}, 0); // left 0.3 high, right 0, down 0.2, up 0.2
    EXPECT_NEAR(n.x, 0.3f / glm::length(Vector3(0.3f, 2, 0)), 1e-4f);
    EXPECT_NEAR(n.z, 0, 1e-5f);
}

TEST_F(FountainSimulation, ASlopedGroundLaysThePieceAlongItsNormal) {
    Ground(20);
    const int i = Add({0, 0.4f, 0});
    ASSERT_TRUE(RunUntilResting());
    const Vector3 up = T(i).Rotation * Vector3(0, 1, 0);
    const Vector3 normal = glm::angleAxis(glm::radians(20.0f), Vector3(1, 0, 0)) * Vector3(0, 1, 0);
    // A dot product above 0.999 allows about 2.6 degrees between the two directions.
    EXPECT_GT(glm::dot(up, normal), 0.999f);
    EXPECT_NEAR(T(i).Position.y, 0, 0.02f); // the slope's height straight under the origin
}

TEST_F(FountainSimulation, AFaceDownPieceStaysFaceDown) {
    Ground();
    // At 170 degrees the piece's up axis already points down, at cos 170° = -0.985. Settling has
    // to flatten it the short way, to beyond -0.999, without turning it over.
    const Quaternion flipped = glm::angleAxis(glm::radians(170.0f), Vector3(1, 0, 0));
    const int i = Add({2, 0.3f, 2}, {0, 0, 0}, flipped);
    ASSERT_TRUE(RunUntilResting());
    EXPECT_LT((T(i).Rotation * Vector3(0, 1, 0)).y, -0.999f);
}

TEST_F(FountainSimulation, MatricesFollowThePiecesAndTheRestResultHoldsWithoutPieces) {
    Ground();
    config.ItemScale = 2;
    config.MeshRotationOffset = {90, 0, 0};
    const int i = Add({1, 3, -2});
    Frame();
    const Engine::Matrix4& m = memory.Matrices[static_cast<std::size_t>(i)];
    EXPECT_NEAR(m[3].x, T(i).Position.x, 1e-5f);
    EXPECT_NEAR(m[3].y, T(i).Position.y, 1e-5f);
    // The mesh offset only rotates, so the column's length is the item scale alone.
    EXPECT_NEAR(glm::length(Vector3(m[0])), 2, 1e-4f);
    ASSERT_TRUE(RunUntilResting());
    // Clearing takes the stack counts along with the pieces; otherwise new pieces would land on
    // piles that are gone.
    memory.Clear();
    EXPECT_EQ(memory.GridStacks.CellCount(), 0);
    Frame(); // nothing scheduled: the last result stays
    EXPECT_TRUE(physics.AreAllItemsResting());
}

TEST_F(FountainSimulation, TheWorkerChainMatchesTheInlineRun) {
    Ground(10);
    // A second memory with the same 64 slots: one copy runs through the worker threads, the other
    // inline on the calling thread.
    ItemFountainMemoryContext other(64);
    ItemFountainPhysicsController inlinePhysics(other, jobs, world);
    for (int n = 0; n < 40; ++n) {
        // Positions and speeds come from remainders of n, so each run starts from the same spread:
        // x from -1 to 0.8, z from 0 to 1.6, heights from 2 to 5.9.
        const Vector3 p(static_cast<float>(n % 7) * 0.3f - 1, 2 + static_cast<float>(n) * 0.1f, static_cast<float>(n % 5) * 0.4f);
        const Vector3 v(static_cast<float>(n % 3) - 1, 4, static_cast<float>(n % 4) - 1.5f);
        Add(p, v);
        // Copies the piece that Add has just written, so both runs start from identical values.
        other.Transforms[static_cast<std::size_t>(n)] = memory.Transforms[static_cast<std::size_t>(n)];
        other.Settles[static_cast<std::size_t>(n)] = {};
        ++other.ActiveItemCount;
    }
    // 200 frames of 1/30 s are about 6.7 s, with two sub-steps in each frame.
    for (int f = 0; f < 200; ++f) {
        Frame(1.0f / 30);
        inlinePhysics.RunPhysicsInline(1.0f / 30, config);
    }
    for (int n = 0; n < 40; ++n) {
        EXPECT_NEAR(glm::distance(memory.Transforms[static_cast<std::size_t>(n)].Position,
                                  other.Transforms[static_cast<std::size_t>(n)].Position),
                    0, 1e-4f)
            << n;
        // The rest flags have to match exactly; only the positions get a tolerance.
        EXPECT_EQ(memory.Settles[static_cast<std::size_t>(n)].IsResting, other.Settles[static_cast<std::size_t>(n)].IsResting);
    }
    EXPECT_EQ(physics.AreAllItemsResting(), inlinePhysics.AreAllItemsResting());
}

} // namespace
