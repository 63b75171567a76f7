// Building and laying out a screen of 500 UI elements, and one UI frame of it (events, layout,
// draw lists) — what a full-screen store or task list costs.
#include "engine/core/ApplicationPaths.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Measures a screen of 100 rows in two ways: building it from nothing with one UI refresh, and
// running whole runtime frames while its list scrolls. Both benchmarks get their screen from
// BuildScreen, which takes its font and icons from a single set kept for the life of the process.
// Each benchmark has its own runtime and UI system, with a screen the same size as the canvas,
// 1080 by 1920.
struct Resources {
    std::shared_ptr<Engine::Font> font = Engine::Font::LoadDefault(Engine::ApplicationPaths::Resolve().content);
    std::unique_ptr<Engine::SpriteAtlas> icons = Engine::ProceduralSprites::Build();
};

// The function-local static is loaded on the first call and lives until exit, so the raw icon
// pointer handed to each UiBuilder stays valid.
Resources& Shared() {
    static Resources resources;
    return resources;
}

// 100 rows of five elements (row panel, icon, label, button with its label) in a scroll list.
Engine::GameObject& BuildScreen(Engine::Scene& scene) {
    Engine::UiBuilder ui(Shared().font, Shared().icons.get());
    Engine::GameObject& canvas = ui.CreateCanvas(scene, "Canvas", {1080, 1920});
    Engine::ScrollRect& list = ui.CreateScrollView(canvas, "List", 12);
    list.GetGameObject().GetComponent<Engine::RectTransform>()->Stretch({40, 40, 200, 200});
    for (int i = 0; i < 100; ++i) {
        Engine::Image& row = ui.CreateImage(list.Content()->GetGameObject(), "Row", "panel");
        // Rows of 140 add up to 14,000 units over 100 rows, far more than the 1920 of the canvas,
        // so the list really has something to scroll.
        row.GetGameObject().AddComponent<Engine::LayoutElement>().SetPreferredSize(-1, 140);
        auto& layout = row.GetGameObject().AddComponent<Engine::HorizontalLayoutGroup>();
        layout.SetSpacing(20);
        layout.SetChildForceExpand(false, true);
        ui.CreateImage(row.GetGameObject(), "Icon", "coin")
            .GetGameObject()
            .AddComponent<Engine::LayoutElement>()
            .SetPreferredSize(100, 100);
        // The row number makes every label a different string, "Task number 0" to "Task number
        // 99".
        Engine::Text& label = ui.CreateText(row.GetGameObject(), "Label", "Task number " + std::to_string(i), 40);
        // Only the label gets a flexible width; the icon and the button ask for fixed widths of
        // 100 and 200.
        label.GetGameObject().AddComponent<Engine::LayoutElement>().SetFlexibleSize(1, -1);
        Engine::Button& button = ui.CreateButton(row.GetGameObject(), "Go", "Go", {0.2f, 0.8f, 0.3f, 1}, 40);
        button.GetGameObject().AddComponent<Engine::LayoutElement>().SetPreferredSize(200, -1);
    }
    return canvas;
}

void BM_BuildAndLayout500Elements(benchmark::State& state) {
    Engine::Runtime runtime;
    auto& ui = runtime.AddSystem<Engine::UiSystem>(runtime);
    ui.SetScreen({1080, 1920});
    Engine::Scene& scene = runtime.Scenes().CreateScene("Bench");
    for (auto _ : state) {
        Engine::GameObject& canvas = BuildScreen(scene);
        // Refresh is called directly rather than through runtime.Frame, so the runtime's own tick
        // stays out of this figure.
        ui.Refresh();
        benchmark::DoNotOptimize(ui.DrawLists().data());
        // Teardown is not timed, but it has to be immediate: the next pass builds into the same
        // scene, and leftover canvases would make each pass heavier than the last.
        state.PauseTiming();
        runtime.DestroyImmediate(canvas);
        state.ResumeTiming();
    }
    // 100 rows of 5 elements make 500 items a pass, so the rate reads as elements per second.
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_BuildAndLayout500Elements)->Unit(benchmark::kMillisecond);

void BM_UiFrame500Elements(benchmark::State& state) {
    Engine::Runtime runtime;
    auto& ui = runtime.AddSystem<Engine::UiSystem>(runtime);
    ui.SetScreen({1080, 1920});
    Engine::Scene& scene = runtime.Scenes().CreateScene("Bench");
    Engine::GameObject& canvas = BuildScreen(scene);
    // The name must match the one BuildScreen gives the scroll view.
    auto* list = canvas.FindChild("List")->GetComponent<Engine::ScrollRect>();
    // One untimed frame takes the first layout of the new screen out of the measurement.
    runtime.Frame(1.0 / 60.0);
    float t = 0;
    for (auto _ : state) {
        // The list scrolls every frame, so geometry moves as in a real flick.
        t += 0.01f;
        // Maps the sine from -1..1 to 0..1: the first pass gives about 0.505, and a full sweep up
        // and down takes about 628 frames (2π / 0.01).
        list->SetNormalizedPosition(1, 0.5f + 0.5f * std::sin(t));
        runtime.Frame(1.0 / 60.0);
    }
    state.counters["drawn"] = static_cast<double>(ui.DrawnGraphicCount());
}
BENCHMARK(BM_UiFrame500Elements)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
