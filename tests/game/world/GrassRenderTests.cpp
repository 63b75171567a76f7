// Streamed grass with a real (headless) renderer: chunks around the camera are drawn with one
// instanced draw each, those under the interaction area with the interactive copy; a renderer
// that draws nothing (a headless run without a screenshot) gets no grass work at all.
#include "game/world/grass/GrassPatchRenderer.h"
#include "game/world/grass/GrassRendering.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/terrain/TerrainData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Frostmere {
namespace {

class GrassRender : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::WindowSettings settings;
        settings.headless = true;
        settings.width = 320;
        settings.height = 180;
        _renderer = &_runtime.AddSystem<Engine::Renderer>(_runtime, settings);
        if (!_renderer->HasContext()) GTEST_SKIP() << "no GL on this machine";
        _runtime.AddSystem<Engine::JobSystem>(2);
        auto& camera = _scene.CreateObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<Engine::Camera>().backgroundColor = {0.5f, 0.7f, 0.9f, 1};
        camera.GetTransform().SetPosition({48, 3, 4});
        camera.GetTransform().SetRotation(Engine::Math::EulerDegrees({15, 0, 0}));
    }

    GrassPatchRenderer& Meadow() {
        auto& object = _scene.CreateObject("Meadow");
        object.SetActive(false);
        auto data = std::make_shared<Engine::TerrainData>();
        data->SetSize({96, 4, 96});
        data->SetHeights(2, {0, 0, 0, 0});
        object.AddComponent<Engine::Terrain>().SetTerrainData(data);
        auto& grass = object.AddComponent<GrassPatchRenderer>();
        grass._density = 2;
        grass._maxDrawDistance = 60;
        grass._grassMaterial = GrassRendering::MakeMaterial({0.3f, 0.5f, 0.2f, 1}, {0.7f, 0.8f, 0.4f, 1}, {0.5f, 0.5f, 0.3f, 1});
        object.SetActive(true);
        return grass;
    }

    // Frames until nothing is building any more.
    void Settle(const GrassPatchRenderer& grass) {
        for (int i = 0; i < 400; ++i) {
            _runtime.Frame(1.0 / 60);
            const auto* s = grass.Streaming();
            if (s && i > 2 && s->BuildingCount() == 0) return;
        }
    }

    Engine::Runtime _runtime;
    Engine::Scene& _scene = _runtime.Scenes().CreateScene("Grass");
    Engine::Renderer* _renderer = nullptr;
};

TEST_F(GrassRender, ChunksInViewAreDrawnOnceEachAndBothShaderCopiesCompile) {
    Engine::LogCapture log;
    auto& grass = Meadow();
    Settle(grass);
    ASSERT_NE(grass.Streaming(), nullptr);
    EXPECT_EQ(grass.Streaming()->LiveChunkCount(), 9);  // 3 × 3 chunks of 32 m, all within 110 m
    _runtime.Frame(1.0 / 60);
    const auto& stats = _renderer->Stats();
    EXPECT_GT(stats.instances, 1000u);
    // Only the chunks ahead of the camera are drawn (the row behind it is culled by the view).
    EXPECT_GE(stats.drawCalls, 3);
    EXPECT_LE(stats.drawCalls, 9);
    std::error_code ec;
    std::filesystem::create_directories(BRINDLE_SCREENSHOT_DIR, ec);

    _renderer->SaveScreenshot(std::filesystem::path(BRINDLE_SCREENSHOT_DIR) / "grass_meadow_far.png");
    // The interaction area over the camera's chunk: that one draws with the interactive copy.
    _renderer->Globals().SetVector("_Position", {48, 50, 16, 0});
    _renderer->Globals().SetFloat("_OrthographicCamSize", 10);
    _renderer->Globals().SetFloat("_HasRT", 1);
    _renderer->Globals().SetTexture("_GlobalEffectRT", Engine::Texture::CreateRenderTarget(64, 64));
    _runtime.Frame(1.0 / 60);
    EXPECT_GT(_renderer->Stats().drawCalls, 0);
    _renderer->SaveScreenshot(std::filesystem::path(BRINDLE_SCREENSHOT_DIR) / "grass_meadow.png");

    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << "a grass shader variant failed to build";

    // Disabled, it waits for its builds and frees everything.
    grass.SetEnabled(false);
    EXPECT_EQ(grass.Streaming(), nullptr);
}

TEST_F(GrassRender, ARendererThatDrawsNothingGetsNoGrass) {
    _renderer->SetDrawing(false);
    auto& grass = Meadow();
    for (int i = 0; i < 5; ++i) _runtime.Frame(1.0 / 60);
    EXPECT_EQ(grass.Streaming(), nullptr);
    EXPECT_EQ(_renderer->Stats().instances, 0u);
}

} // namespace
} // namespace Frostmere
