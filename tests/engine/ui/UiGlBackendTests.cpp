// The sample screen through the renderer's UI batches on a headless GL context, compared with
// the CPU rasteriser's picture of the same draw lists.
#include "SampleScreen.h"
#include "UiFixture.h"

#include "engine/input/InputInstall.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UiGlBackend.h"
#include "engine/ui/UiTexture.h"
#include "engine/ui/UiInstall.h"
#include "engine/ui/UiSoftwareRasterizer.h"
#include "engine/ui/UiTestDriver.h"

#include <stb_image_write.h>

#include <algorithm>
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
    stbi_write_png((std::filesystem::path(BRINDLE_TEST_OUTPUT_DIR) / "ui-sample-screen-gl.png").string().c_str(), w, h, 4,
                   gl.data(), w * 4);
    EXPECT_GE(backend.MirroredTextureCount(), 2u); // icons and glyphs
    // Once on the GPU, the painted icons are held there alone, and the glyphs take one byte a
    // texel; the CPU rasteriser below has the icons painted again and must still agree.
    EXPECT_FALSE(Icons().Texture().HoldsPixels());
    EXPECT_EQ(SharedFont()->AtlasTexture()->Channels(), 1);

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

namespace {
// Places the bar's vertices in an occluder square over its middle 40 units.
class MiddleOccluder final : public Component, public IMeshModifier {
public:
    void ModifyMesh(UiMesh& mesh) override {
        mesh.EnableExtraChannel();
        for (std::size_t i = 0; i < mesh.Vertices().size(); ++i) {
            const Vector2 p = mesh.Vertices()[i].position;
            mesh.Extra()[i] = {(p.x + 20) / 40, (p.y + 20) / 40};
        }
    }
};
} // namespace

// A turned mask clips to its own corners on GL too, and an occluded image is cut where its
// occluder's texels are opaque; the CPU rasteriser agrees at the same points.
TEST_F(UiFixture, TurnedMasksAndOccludersCutTheSameOnGlAsOnTheCpu) {
    WindowSettings settings;
    settings.headless = true;
    settings.width = 400;
    settings.height = 400;
    auto& renderer = runtime.AddSystem<Renderer>(runtime, settings);
    if (!renderer.HasContext()) GTEST_SKIP() << "no GL on this machine";
    ui.SetScreen({400, 400});
    auto& canvas = PlainCanvas();
    // A 100 × 100 diamond at (100, 200) from the top-left over a red square twice its size.
    auto& maskRect = Child(canvas, "Mask");
    maskRect.Place({0, 1}, {0.5f, 0.5f}, {100, -200}, {100, 100});
    maskRect.GetTransform().SetLocalRotation(Math::EulerDegrees({0, 0, 45}));
    maskRect.GetGameObject().AddComponent<Image>();
    maskRect.GetGameObject().AddComponent<Mask>().SetShowMaskGraphic(false);
    auto& inside = Child(maskRect.GetGameObject(), "Inside");
    inside.SetSizeDelta({200, 200});
    inside.GetGameObject().AddComponent<Image>().SetColor({1, 0, 0, 1});
    // A green bar at (300, 200) cut by an opaque occluder square over its middle.
    auto texture = UiTexture::Create(2, 2, "occluder");
    std::fill(texture->MutablePixels().begin(), texture->MutablePixels().end(), std::uint8_t{255});
    auto& bar = Child(canvas, "Bar");
    bar.Place({0, 1}, {0.5f, 0.5f}, {300, -200}, {120, 40});
    auto& barImage = bar.GetGameObject().AddComponent<Image>();
    barImage.SetColor({0, 1, 0, 1});
    barImage.SetOcclusion({texture.get(), {0, 0, 1, 1}});
    bar.GetGameObject().AddComponent<MiddleOccluder>();

    UiGlBackend backend(renderer);
    ui.SetBackend(&backend);
    runtime.Frame(1.0 / 60);
    std::vector<std::uint8_t> gl;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.ReadPixels(gl, w, h));
    UiSoftwareRasterizer cpu(Color(0, 0, 0, 1));
    ui.SetBackend(&cpu);
    ui.Render(0);
    ui.SetBackend(nullptr);
    auto red = [&](int x, int y) { return gl[(static_cast<std::size_t>(y) * w + x) * 4] / 255.0f; };
    auto green = [&](int x, int y) { return gl[(static_cast<std::size_t>(y) * w + x) * 4 + 1] / 255.0f; };
    const struct {
        int x, y;
        bool redShown, greenShown;
    } points[] = {{100, 200, true, false}, {100, 250, true, false},  {150, 250, false, false}, {60, 160, false, false},
                  {250, 200, false, true}, {300, 200, false, false}, {345, 200, false, true}};
    for (const auto& p : points) {
        EXPECT_EQ(red(p.x, p.y) > 0.5f, p.redShown) << "gl at " << p.x << "," << p.y;
        EXPECT_EQ(cpu.PixelAt(p.x, p.y).r > 0.5f, p.redShown) << "cpu at " << p.x << "," << p.y;
        EXPECT_EQ(green(p.x, p.y) > 0.5f, p.greenShown) << "gl at " << p.x << "," << p.y;
        EXPECT_EQ(cpu.PixelAt(p.x, p.y).g > 0.5f, p.greenShown) << "cpu at " << p.x << "," << p.y;
    }
}
