// The sample screen through the renderer's UI batches on a headless GL context, compared with
// the CPU rasteriser's picture of the same draw lists.
#include "SampleScreen.h"
#include "UiFixture.h"

#include "engine/input/InputInstall.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UiGlBackend.h"
#include "engine/ui/UiInstall.h"
#include "engine/ui/UiSoftwareRasterizer.h"
#include "engine/ui/UiTestDriver.h"

#include <stb_image_write.h>

#include <filesystem>

using namespace Engine;

TEST_F(UiFixture, RendererBackendDrawsWhatTheCpuRasteriserDraws) {
    WindowSettings settings;
    settings.headless = true;
    settings.width = 540;
    settings.height = 960;
    auto& renderer = runtime.AddSystem<Renderer>(runtime, settings);
    if (!renderer.HasContext()) GTEST_SKIP() << "no GL on this machine";
    ui.SetScreen({540, 960});
    UiBuilder builder = Builder();
    int claims = 0;
    BuildSampleScreen(builder, scene, claims);

    UiGlBackend backend(renderer);
    ui.SetBackend(&backend);
    runtime.Frame(1.0 / 60);
    std::vector<std::uint8_t> gl;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.ReadPixels(gl, w, h));
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    stbi_write_png((std::filesystem::path(BRINDLE_TEST_OUTPUT_DIR) / "ui-sample-screen-gl.png").string().c_str(), w, h, 4, gl.data(), w * 4);
    EXPECT_GE(backend.MirroredTextureCount(), 2u); // icons and glyphs

    UiSoftwareRasterizer cpu(Color(0, 0, 0, 1));
    ui.SetBackend(&cpu);
    ui.Refresh();
    ui.Render(0);
    ui.SetBackend(nullptr);
    // Per 20 × 20 block, the mean colours agree; edges and glyph filtering differ a little.
    float worst = 0;
    for (int by = 0; by < h; by += 20)
        for (int bx = 0; bx < w; bx += 20) {
            Vector3 sumGl{0}, sumCpu{0};
            for (int y = by; y < by + 20; ++y)
                for (int x = bx; x < bx + 20; ++x) {
                    const std::uint8_t* p = &gl[(static_cast<std::size_t>(y) * w + x) * 4];
                    sumGl += Vector3(p[0], p[1], p[2]) / 255.0f;
                    Color c = cpu.PixelAt(x, y);
                    sumCpu += Vector3(c.r, c.g, c.b);
                }
            Vector3 d = glm::abs(sumGl - sumCpu) / 400.0f;
            worst = std::max({worst, d.x, d.y, d.z});
        }
    EXPECT_LT(worst, 0.04f);
}

TEST(UiInstall, WiresTheRendererInputFontAndIcons) {
    Runtime runtime;
    WindowSettings settings;
    settings.headless = true;
    settings.width = 270;
    settings.height = 480;
    auto& renderer = runtime.AddSystem<Renderer>(runtime, settings);
    if (!renderer.HasContext()) GTEST_SKIP() << "no GL on this machine";
    InputSettings input;
    input.headless = true;
    InstallInput(runtime, input);
    UiSystem& ui = InstallUi(runtime, ApplicationPaths::Resolve().content);
    ASSERT_NE(ui.DefaultFont(), nullptr);
    ASSERT_NE(ui.Icons(), nullptr);
    EXPECT_EQ(ui.ScreenSize(), Vector2(270, 480));
    UiBuilder builder(ui.DefaultFont(), ui.Icons());
    int claims = 0;
    BuildSampleScreen(builder, runtime.Scenes().CreateScene("Ui"), claims);
    runtime.Frame(1.0 / 60);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.ReadPixels(rgba, w, h));
    // The sky background in the top-left corner, drawn by the UI over the cleared frame.
    EXPECT_NEAR(rgba[0], 0x7E, 3);
    EXPECT_NEAR(rgba[1], 0xC8, 3);
    EXPECT_NEAR(rgba[2], 0xF2, 3);
    UiTestDriver driver(ui);
    EXPECT_TRUE(driver.Click("Canvas/Panel/Claim"));
    EXPECT_EQ(claims, 1);
}
