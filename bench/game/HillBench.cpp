// The busiest level with every hazard on the move: one whole frame of one physics step and one
// world update (trains, traffic, gondolas, animals, snowballs, movers, props), against the first
// level with none of them.
#include "game/world/HillLevelLoader.h"
#include "game/world/snowballs/Snowballs.h"
#include "game/world/trains/Train.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"

#include "engine/audio/AudioInstall.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/spline/SplineRegistration.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

namespace {

using namespace Frostmere;

struct Hill {
    Engine::Runtime runtime;
    Engine::Scene* scene = nullptr;

    explicit Hill(const char* level) {
        Engine::Camera* camera = nullptr;
        scene = Testing::LoadLevelAlone(runtime, BRINDLE_BENCH_SCENES_DIR, level, camera);
        if (!scene) return;
        // Mid-hill, where the hazards are.
        if (auto* railway = scene->Find("Railway"))
            camera->GetTransform().SetPosition(railway->GetTransform().Position() + Engine::Vector3(0, 3, -20));
        EventBus<LevelLoadingEndEvent>::Raise();
        Start();
        for (int i = 0; i < 30; ++i) runtime.Frame(0.02);
    }
    // The train sets off and the armed snowball rolls, as when the rider reaches them.
    void Start() {
        if (auto* o = scene->Find("Railway/Crossing"))
            o->GetComponent<Runtime::Features::LevelsDesign::Train::RailCrossController>()->LaunchTrain();
        if (auto* o = scene->Find("Snowballs"))
            o->GetComponent<Runtime::Features::LevelsDesign::Snowballs::SnowballsController>()->Follow();
    }
};

// A frame as long as the physics step: exactly one step and one update of everything.
void Frame(benchmark::State& state, const char* level) {
    Hill hill(level);
    if (!hill.scene) {
        state.SkipWithError("level scene missing");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        // Every 8 simulated seconds a new start, so the train and a snowball are always on the move.
        if (++frames % 400 == 0) {
            state.PauseTiming();
            hill.Start();
            state.ResumeTiming();
        }
        hill.runtime.Frame(0.02);
    }
    state.counters["bodies"] = hill.runtime.GetSystem<Engine::PhysicsWorld>()->BodyCount();
}

void BM_HillFrame_Busiest(benchmark::State& state) { Frame(state, "level_14"); }
void BM_HillFrame_NoHazards(benchmark::State& state) { Frame(state, "level_1"); }
BENCHMARK(BM_HillFrame_Busiest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HillFrame_NoHazards)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
