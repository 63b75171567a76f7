// The fountain on its object: stream timing, the per-frame cap, rest, the flight to the icon
// and its end on real time (a paused game still clears its pieces), and the collection draws.
#include "game/economy/fountain/ItemFountainController.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

using namespace Frostmere::Runtime::Features::ItemFountain;
using Engine::Vector3;

namespace {

// Builds a small scene with ground, a camera and one fountain, and counts what the fountain
// reports through its two events. The tests advance it only through Frames, so timings follow from
// frame counts.
class Fountain : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::PhysicsWorld& world = Engine::InstallPhysics(runtime);
    Engine::JobSystem& jobs = runtime.AddSystem<Engine::JobSystem>(2);
    Engine::TaskScheduler& tasks = runtime.AddSystem<Engine::TaskScheduler>(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("fountain");
    ItemFountainController* fountain = nullptr;
    int emitted = 0, collected = 0;
    std::vector<Engine::Connection> connections;

    Fountain() {
        Engine::GameObject& ground = scene.CreateObject("ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<Engine::BoxCollider>().SetSize({40, 1, 40});
        Engine::GameObject& eye = scene.CreateObject("MainCamera");
        eye.GetTransform().SetPosition({0, 5, -15});
        Engine::GameObject& o = scene.CreateObject("Fountain");
        // The object is inactive while its fields are set, so the fountain first becomes active
        // with its capacity, camera and callbacks in place.
        o.SetActive(false);
        fountain = &o.AddComponent<ItemFountainController>();
        fountain->_maxItems = 200;
        fountain->_mainCamera = &eye.AddComponent<Engine::Camera>();
        fountain->_maxStreamDuration = [] { return 3.0f; };
        fountain->_iconPoint = [] { return std::optional<Engine::Vector2>(Engine::Vector2(0.1f, 0.9f)); };
        o.SetActive(true);
        connections.push_back(fountain->OnItemEmited.Add([this] { ++emitted; }));
        connections.push_back(fountain->OnItemsCollected.Add([this](int n) { collected += n; }));
    }
    // With the default step, 60 frames are one second.
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) runtime.Frame(dt);
    }
};

TEST_F(Fountain, LongStreamsSpeedUpToFitTheirLongestDuration) {
    // 100 pieces at 0.05 s would take 5 s: squeezed into 3 s, about 33 a second.
    fountain->EmitStreamAsync(100, {0, 1, 0}, {0, 1, 0}, {}).Forget();
    Frames(60);
    EXPECT_NEAR(emitted, 33, 2);
    // Together with the first 60 frames this is 260 / 60, about 4.3 s, well past the 3 s limit.
    Frames(200);
    EXPECT_EQ(emitted, 100);
    EXPECT_FALSE(fountain->IsStreaming());
    // Removes the first stream's pieces, and the counter goes back to zero, so the second stream
    // is measured alone.
    fountain->Clear();
    emitted = 0;
    // 10 pieces keep the 0.05 s interval: 20 a second.
    fountain->EmitStreamAsync(10, {0, 1, 0}, {0, 1, 0}, {}).Forget();
    // 15 frames are 0.25 s, and 0.25 * 20 = 5 pieces.
    Frames(15);
    EXPECT_NEAR(emitted, 5, 1);
}

TEST_F(Fountain, SlowFramesAreCappedInTimeAndInPieces) {
    fountain->_maxItems = 5000;
    fountain->_delayBetweenItems = 0.0001f;
    // 5000 pieces at 0.0001 s would take 0.5 s, so the stream is squeezed into 0.1 s. The single
    // 0.5 s frame below is longer than that, and without a cap it would owe the whole stream.
    fountain->_maxStreamDuration = [] { return 0.1f; };
    fountain->EmitStreamAsync(5000, {0, 1, 0}, {0, 1, 0}, {}).Forget();
    Frames(1, 0.5);
    EXPECT_LE(emitted, 100); // 50 in the call's own round and at most 50 a frame after it
    EXPECT_GT(emitted, 0);
}

TEST_F(Fountain, ACancelledStreamStopsButItsPiecesSettle) {
    Engine::CancellationSource source;
    fountain->EmitStreamAsync(100, {0, 1, 0}, {0, 1, 0}, source.Token()).Forget();
    Frames(20);
    source.Cancel();
    // Leaves the stream two frames to notice the cancellation before the count is taken as final.
    Frames(2);
    const int out = emitted;
    // Ten seconds, enough for the pieces already out to come to rest.
    Frames(600);
    EXPECT_EQ(emitted, out);
    EXPECT_EQ(fountain->CurrentState(), FountainState::Resting);
}

TEST_F(Fountain, AFullFountainDropsFurtherPieces) {
    fountain->_maxItems = 20;
    // Five more than fit. The emitted event must not fire for a dropped piece, so both counts
    // below stop at 20.
    for (int i = 0; i < 25; ++i) fountain->EmitItem({0, 1, 0}, {0, 1, 0}, 5, 1);
    EXPECT_EQ(fountain->ActiveItemCount(), 20);
    EXPECT_EQ(emitted, 20);
}

TEST_F(Fountain, CollectionEndsOnRealTimeEvenWhenTheGameIsPaused) {
    EXPECT_EQ(fountain->Collect(), 0); // nothing to collect
    for (int i = 0; i < 30; ++i) fountain->EmitItem({0, 1, 0}, {0, 1, 0}, 5, 2);
    Frames(5);
    // Stops scaled time only; Frames still hands real time to the runtime, and the collection has
    // to end on that.
    runtime.GetTime().SetTimeScale(0);
    // A collection that starts returns 0.7, while one that is refused returns 0. The 60 frames
    // below pass those 0.7 s.
    EXPECT_FLOAT_EQ(fountain->Collect(), 0.7f);
    EXPECT_EQ(fountain->CurrentState(), FountainState::CollectingToUI);
    EXPECT_EQ(fountain->Collect(), 0); // already collecting
    Frames(60); // one real second
    EXPECT_EQ(collected, 30);
    EXPECT_EQ(fountain->CurrentState(), FountainState::Idle);
    EXPECT_EQ(fountain->ActiveItemCount(), 0);
    runtime.GetTime().SetTimeScale(1);
}

TEST_F(Fountain, PiecesWaitTheirDelayAndShrinkToNothingOnArrival) {
    for (int i = 0; i < 50; ++i) fountain->EmitItem({0, 1, 0}, {0, 1, 0}, 5, 2);
    Frames(3);
    fountain->Collect();
    const ItemFountainMemoryContext& memory = *fountain->Memory();
    float maxDelay = 0;
    for (int i = 0; i < 50; ++i) {
        const float delay = memory.Collections[static_cast<std::size_t>(i)].Delay;
        EXPECT_GE(delay, 0);
        EXPECT_LT(delay, 0.2f);
        maxDelay = std::max(maxDelay, delay);
    }
    // At least one delay is above zero, so the range checks cannot pass on delays that were never
    // drawn.
    EXPECT_GT(maxDelay, 0.0f);
    Frames(1);
    Frames(44); // 0.75 s: every piece has arrived, none dropped yet
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(memory.Collections[static_cast<std::size_t>(i)].IsCollected);
        // The length of the matrix's first column is the piece's scale along x, so zero means it
        // has shrunk away.
        EXPECT_NEAR(glm::length(Vector3(memory.Matrices[static_cast<std::size_t>(i)][0])), 0, 1e-5f);
    }
}

TEST_F(Fountain, EmittingDuringTheFlightStillEndsWithEveryPieceDropped) {
    for (int i = 0; i < 10; ++i) fountain->EmitItem({0, 1, 0}, {0, 1, 0}, 5, 2);
    Frames(2);
    fountain->Collect();
    Frames(10);
    // A piece added in mid-flight moves the state back to PhysicsSimulation, yet the collection
    // under way must still finish and take this late piece with it.
    fountain->EmitItem({0, 1, 0}, {0, 1, 0}, 5, 2);
    EXPECT_EQ(fountain->CurrentState(), FountainState::PhysicsSimulation);
    Frames(60);
    EXPECT_EQ(fountain->CurrentState(), FountainState::Idle);
    EXPECT_EQ(fountain->ActiveItemCount(), 0);
}

TEST(FountainDelays, TheXorshiftDrawIsInTheUnitRange) {
    for (std::uint32_t seed : {1u, 2u, 99999u, 100000u, 0xFFFFFFFFu}) {
        const float u = CollectionDelayFraction(seed);
        EXPECT_GE(u, 0.0f);
        // The shift by 9 leaves 23 bits, so the largest fraction is 8388607 / 8388608. A float
        // holds that exactly, and it cannot round up to 1.
        EXPECT_LT(u, 1.0f);
    }
    // seed 1: 1 ^ 1<<13 = 8193; ^ 0 = 8193; ^ 8193<<5 = 270369; 270369 >> 9 = 528.
    EXPECT_FLOAT_EQ(CollectionDelayFraction(1), 528.0f / 8388608.0f);
}

} // namespace
