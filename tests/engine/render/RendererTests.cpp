/*
 * Renders small scenes off screen and checks the picture and the frame's statistics. A test builds
 * objects in the fixture's scene, runs one or more frames through the runtime, then reads pixels
 * back or looks at counts of draws, culled objects and instances. Colours are chosen far apart, so
 * that one centre pixel tells which object or clear colour won, and fog is switched off where an
 * exact colour matters. Several tests compare a shortcut with the full path, or change one thing
 * between frames to show that kept results are renewed. Tests that need a graphics context skip
 * themselves when there is none.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/render/TestScene.h"
#include "engine/render/IPoseSource.h"
#include "engine/render/RenderComponents.h"
#include "engine/core/SceneFile.h"
#include "engine/render/detail/GlDevice.h"

#include "TestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <stb/stb_image.h>

#include <array>
#include <cstdlib>
#include <utility>

namespace Engine {
namespace {

// The size of the picture and also the space of UI vertices, so a quad from 0, 0 to Width, Height
// covers the screen.
constexpr int Width = 256;
constexpr int Height = 144;

struct Rgb {
    float r = 0, g = 0, b = 0;
    // The largest difference in one channel, with alpha left out. Colours 0.2, 0.5, 0.9 and 0.2,
    // 0.6, 0.6 are 0.3 apart, by their blue.
    float DistanceTo(const Color& c) const { return std::max({std::abs(r - c.r), std::abs(g - c.g), std::abs(b - c.b)}); }
};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowSettings settings;
        settings.headless = true;
        settings.width = Width;
        settings.height = Height;
        _renderer = &_runtime.AddSystem<Renderer>(_runtime, settings);
        // A skip in SetUp also keeps the test body from running, so bodies can rely on a working
        // context.
        if (!_renderer->HasContext()) GTEST_SKIP() << "no GL on this machine";
    }

    // Mean colour of rows [from, to) of an RGBA image, top row first.
    static Rgb RowMean(const std::vector<std::uint8_t>& rgba, int width, int from, int to) {
        Rgb sum;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < width; ++x) {
                const auto* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                sum.r += p[0];
                sum.g += p[1];
                sum.b += p[2];
            }
        // Divides by the pixel count and by 255 together, which brings the means into 0 to 1. The
        // range must hold at least one row, or this is zero.
        const float n = 255.0f * static_cast<float>(width * (to - from));
        return {sum.r / n, sum.g / n, sum.b / n};
    }

    Runtime _runtime;
    // Initialised from _runtime, which must therefore be declared above it.
    Scene& _scene = _runtime.Scenes().CreateScene("Test");
    Renderer* _renderer = nullptr;
};

// Sky above the horizon, snow under it, and the snow fading into the fog colour towards the
// far plane. Checked on regions, never on exact pixels.
TEST_F(RendererTest, TestSceneShowsSkyTerrainAndFog) {
    // Lighting is taken from the active scene, so this scene has to be the active one for its fog
    // to count.
    _runtime.Scenes().SetActiveScene(_scene);
    Camera& camera = BuildRenderTestScene(_scene, {1000, 65});
    for (int i = 0; i < 3; ++i) _runtime.Frame(1.0 / 60);

    TestSupport::TempDir dir;
    const auto file = dir.Path() / "shot.png";
    ASSERT_TRUE(_renderer->SaveScreenshot(file));
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(data, nullptr);
    // Copied into a vector and freed at once, because a failed ASSERT below returns early and
    // would leave the decoded image behind.
    std::vector<std::uint8_t> rgba(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    ASSERT_EQ(w, Width);
    ASSERT_EQ(h, Height);

    const Color sky = camera.backgroundColor;
    const Color fog = _renderer->ActiveLighting().fog.color;
    const Rgb top = RowMean(rgba, w, 0, 8);
    EXPECT_LT(top.DistanceTo(sky), 0.08f) << "sky at the top";

    // The horizon: the first row from the top that is no longer sky.
    int horizon = -1;
    for (int y = 0; y < h; ++y)
        if (RowMean(rgba, w, y, y + 1).DistanceTo(sky) > 0.15f) {
            horizon = y;
            break;
        }
    // With 144 rows the horizon must lie between rows 29 and 114. This also catches -1, when no
    // row differs from the sky, and keeps the rows sampled next inside the image.
    ASSERT_GT(horizon, h / 5);
    ASSERT_LT(horizon, h * 4 / 5);

    // Starts one row below the horizon, since the horizon row itself may mix sky and ground.
    const Rgb far = RowMean(rgba, w, horizon + 1, horizon + 3);
    const Rgb near = RowMean(rgba, w, h - 6, h);
    EXPECT_LT(far.DistanceTo(fog), 0.06f) << "terrain near the far plane is fogged";
    EXPECT_GT(near.DistanceTo(fog), 0.08f) << "terrain near the camera keeps its colour";
    EXPECT_GT(near.r, 0.6f) << "snow under the horizon, not sky";
    // Snow is nearly grey, so its blue may exceed its red by little. Sky would show a wider gap.
    EXPECT_LT(near.b - near.r, 0.25f);

    const RenderStats& stats = _renderer->Stats();
    // The 1000 asked for when the scene was built.
    EXPECT_EQ(stats.instances, 1000u);
    EXPECT_GT(stats.particles, 0u);
    EXPECT_GT(stats.prepareSeconds, 0.0);
}

TEST_F(RendererTest, CullingMaskFrustumAndRenderTargets) {
    auto& cameraObject = _scene.CreateObject("Camera");
    auto& camera = cameraObject.AddComponent<Camera>();
    // Blue background against a red box, so the two channels of the centre pixel tell which one is
    // there.
    camera.backgroundColor = {0, 0, 1, 1};
    auto material = std::make_shared<Material>(ShaderKind::Unlit);
    material->SetColor({1, 0, 0, 1});
    // Without fog the material's colour reaches the screen unblended and can be compared with
    // tight limits.
    material->EnableKeyword("NO_FOG");
    auto& ahead = _scene.CreateObject("Ahead");
    ahead.GetTransform().SetPosition({0, 0, 5});
    ahead.AddComponent<MeshRenderer>(Primitives::Box({4, 4, 1}), material);
    auto& behind = _scene.CreateObject("Behind");
    // The camera stands at the origin and looks along +z, so -5 is behind it and the frustum test
    // must drop this box.
    behind.GetTransform().SetPosition({0, 0, -5});
    behind.AddComponent<MeshRenderer>(Primitives::Box(), material);

    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(_renderer->Stats().drawCalls, 1);
    EXPECT_EQ(_renderer->Stats().culled, 1);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(_renderer->ReadPixels(rgba, w, h));
    // Four bytes a pixel, row by row: for 256 × 144 the centre is (72 × 256 + 128) × 4 = byte
    // 74240.
    const auto* centre = &rgba[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
    EXPECT_GT(centre[0], 240);
    EXPECT_LT(centre[2], 10);

    // Off the camera's mask, the box is not drawn and the clear colour shows.
    ahead.SetLayer(3);
    // Layer 3 is bit 3 of the mask, and clearing it leaves the other layers visible.
    camera.cullingMask = ~(1u << 3);
    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(_renderer->Stats().drawCalls, 0);
    ASSERT_TRUE(_renderer->ReadPixels(rgba, w, h));
    // Taken again after each read, as ReadPixels may move the vector's storage and leave the old
    // pointer dangling.
    centre = &rgba[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
    EXPECT_GT(centre[2], 240);

    // A second camera into a texture draws before the main one and leaves the screen alone.
    auto& rtCamera = _scene.CreateObject("RtCamera").AddComponent<Camera>();
    rtCamera.targetTexture = Texture::CreateRenderTarget(32, 32);
    // Cameras draw in order of rising depth, so -1 comes before the main camera at its default.
    rtCamera.depth = -1;
    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(_renderer->Stats().cameras, 2);
    // This camera keeps its default mask. The main camera still leaves layer 3 out, so the one
    // draw belongs to the texture.
    EXPECT_EQ(_renderer->Stats().drawCalls, 1) << "the texture camera sees the box on layer 3";
    ASSERT_TRUE(_renderer->ReadPixels(rgba, w, h));
    centre = &rgba[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
    EXPECT_GT(centre[2], 240);
}

TEST_F(RendererTest, ATargetFirstSampledInThePassDoesNotTakeOverThePass) {
    // A material reads a render target no camera has drawn yet (an interaction texture on its
    // first frame): making that texture must leave the pass drawing to the screen.
    auto& camera = _scene.CreateObject("Camera").AddComponent<Camera>();
    camera.backgroundColor = {0, 0, 1, 1};
    auto material = std::make_shared<Material>(ShaderKind::Unlit);
    material->EnableKeyword("NO_FOG");
    // No camera has this target, so the first thing to touch it is the box's draw, in the middle
    // of the pass.
    material->SetMainTexture(Texture::CreateRenderTarget(8, 8));
    auto& box = _scene.CreateObject("Box");
    box.GetTransform().SetPosition({0, 0, 5});
    box.AddComponent<MeshRenderer>(Primitives::Box({4, 4, 1}), material);
    _runtime.Frame(1.0 / 60);
    ASSERT_EQ(_renderer->Stats().drawCalls, 1);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(_renderer->ReadPixels(rgba, w, h));
    const auto* centre = &rgba[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
    // The target's contents are not set by anything here, so no colour is expected of the box.
    // What matters is that the clear colour is gone from the centre: a box drawn into the texture
    // would leave it blue.
    EXPECT_FALSE(centre[0] < 10 && centre[1] < 10 && centre[2] > 240) << "the box went into the texture";
}

TEST_F(RendererTest, MipLevelsHalvedOnTheCpuMatchTheDriversOwn) {
    if (_renderer->GetWindow().IsGles()) GTEST_SKIP() << "GLES cannot read texture levels back";
    // The GL calls below go straight to the driver and need this window's context on the current
    // thread.
    _renderer->GetWindow().MakeCurrent();
    // A fixed seed gives the same noise in every run, so a mismatch can be repeated.
    std::uint32_t seed = 12345;
    // Besides a square, shapes where one side reaches 1 long before the other: 1 × 32 halves in
    // height alone from the start, and 128 × 2 in width alone after one level.
    for (auto [width, height] : {std::pair{16, 8}, {64, 64}, {1, 32}, {128, 2}}) {
        std::vector<std::uint8_t> level(static_cast<std::size_t>(width) * height * 4);
        // The unsigned multiplication wraps on purpose. The top byte is used because the low bits
        // of such a generator repeat in short cycles.
        for (auto& v : level) v = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        // Runs until both sides are 1. A 16 × 8 texture gives 8 × 4, 4 × 2, 2 × 1 and 1 × 1,
        // levels 1 to 4.
        for (int i = 1, w = width, h = height; w > 1 || h > 1; ++i) {
            // Takes the size of the level it reads, so w and h are halved after the call. Each
            // level is made from the one before, and an error would carry on down the chain.
            level = RenderDetail::HalveRgba8(level, w, h);
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
            std::vector<std::uint8_t> driver(level.size());
            // Rows of four-byte pixels meet the default pack alignment at every width, so the
            // driver adds no padding to the buffer.
            glGetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
            ASSERT_EQ(level, driver) << width << "x" << height << ", level " << i;
        }
        glDeleteTextures(1, &texture);
    }
}

TEST_F(RendererTest, AnUnreadableTextureDropsItsPixelsOnceUploadedAndTakesNewOnesOnApply) {
    auto& camera = _scene.CreateObject("Camera").AddComponent<Camera>();
    camera.backgroundColor = {0, 0, 1, 1};
    auto texture = std::make_shared<Texture>(2, 2);
    auto fill = [&](std::array<std::uint8_t, 4> rgba) {
        // The resize matters on the second call: by then the pixels have been dropped and the
        // vector is empty. Apply afterwards marks the new contents for upload.
        texture->Pixels().resize(2 * 2 * 4);
        for (std::size_t i = 0; i < texture->Pixels().size(); ++i) texture->Pixels()[i] = rgba[i % 4];
        texture->Apply();
    };
    fill({255, 0, 0, 255});
    // Set before the first frame, since the pixels are let go once that frame has uploaded them.
    texture->readable = false;
    auto material = std::make_shared<Material>(ShaderKind::Unlit);
    material->EnableKeyword("NO_FOG");
    material->SetMainTexture(texture);
    auto& box = _scene.CreateObject("Box");
    box.GetTransform().SetPosition({0, 0, 5});
    box.AddComponent<MeshRenderer>(Primitives::Box({4, 4, 1}), material);
    auto centre = [&] {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(_renderer->ReadPixels(rgba, w, h));
        const auto* p = &rgba[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(centre(), (std::array<int, 3>{255, 0, 0}));
    EXPECT_TRUE(texture->Pixels().empty());
    EXPECT_EQ(texture->GetPixel(0, 0).a, 0.0f) << "a dropped texture reads back as transparent";
    // A frame with nothing left on the CPU side: uploading again from the empty vector would lose
    // the picture.
    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(centre(), (std::array<int, 3>{255, 0, 0})) << "the GPU copy stays";
    fill({0, 255, 0, 255});
    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(centre(), (std::array<int, 3>{0, 255, 0}));
}

TEST_F(RendererTest, MainCameraAndBeginCameraCallbacks) {
    // With no camera in the scene the answer is null, not a default camera.
    EXPECT_EQ(_renderer->MainCamera(), nullptr);
    auto& textureCamera = _scene.CreateObject("Rt").AddComponent<Camera>();
    textureCamera.targetTexture = Texture::CreateRenderTarget(16, 16);
    textureCamera.depth = -5;
    auto& screen = _scene.CreateObject("Screen").AddComponent<Camera>();
    EXPECT_EQ(_renderer->MainCamera(), &screen) << "texture cameras are not the main camera";
    auto& tagged = _scene.CreateObject("Main").AddComponent<Camera>();
    // The tag decides over depth: with 10 this camera draws last, yet it is preferred to the
    // untagged one at the default depth.
    tagged.GetGameObject().SetTag("MainCamera");
    tagged.depth = 10;
    EXPECT_EQ(_renderer->MainCamera(), &tagged);

    // A callback sees every camera each frame and may switch objects before they are culled.
    auto& box = _scene.CreateObject("Box");
    box.GetTransform().SetPosition({0, 0, 5});
    box.AddComponent<MeshRenderer>(Primitives::Box(), std::make_shared<Material>(ShaderKind::Unlit));
    std::vector<const Camera*> seen;
    Connection beforeRendering = _renderer->AddBeginCameraRendering([&](Camera& c) {
        seen.push_back(&c);
        // Switched for each camera in turn, so the box has to be culled after the callback and
        // separately for each camera. A list built once a frame would draw it for every camera or
        // for none.
        box.SetActive(&c != &textureCamera);
    });
    _runtime.Frame(1.0 / 60);
    // In order of depth: -5, the default, then 10.
    EXPECT_EQ(seen, (std::vector<const Camera*>{&textureCamera, &screen, &tagged}));
    EXPECT_EQ(_renderer->Stats().drawCalls, 2) << "the box hidden for the texture camera only";
    beforeRendering.Release();
    _runtime.Frame(1.0 / 60);
    // Still the three entries of the first frame: a released connection gets no more calls.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(RendererTest, ACameraCallbackWhoseListenerIsGoneIsNeverCalled) {
    _scene.CreateObject("Screen").AddComponent<Camera>();
    // Owns its connection, so destroying the listener also ends its registration.
    struct Listener {
        Listener(Renderer& r, int& calls) : before(r.AddBeginCameraRendering([&calls](Camera&) { ++calls; })) {}
        Connection before;
    };
    int killerCalls = 0, victimCalls = 0;
    // Declared before the callback that captures it by reference, and so it outlives that
    // connection.
    std::unique_ptr<Listener> victim;
    // The first callback destroys a listener that comes after it in the same camera's walk.
    Connection killer = _renderer->AddBeginCameraRendering([&](Camera&) {
        ++killerCalls;
        victim.reset();
    });
    // Registered second on purpose: it has to come later in the walk, so that it is already gone
    // when its turn comes.
    victim = std::make_unique<Listener>(*_renderer, victimCalls);
    _runtime.Frame(1.0 / 60);
    // One camera and one frame make one call.
    EXPECT_EQ(killerCalls, 1);
    EXPECT_EQ(victimCalls, 0);
}

TEST_F(RendererTest, IndirectArgsPickARunOfInstances) {
    auto& camera = _scene.CreateObject("Camera").AddComponent<Camera>();
    (void)camera;
    auto& field = _scene.CreateObject("Field").AddComponent<InstancedRenderer>(Primitives::Box(),
                                                                               std::make_shared<Material>(ShaderKind::Instanced));
    std::vector<Matrix4> matrices;
    // A 10 × 10 grid from -5 to 4 both ways, 20 ahead of the camera. Instance 37 lands at x = 7 -
    // 5 = 2 and y = 3 - 5 = -2.
    for (int i = 0; i < 100; ++i) matrices.push_back(glm::translate(Matrix4(1), Vector3(i % 10 - 5, i / 10 - 5, 20)));
    field.SetInstances(matrices);
    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(_renderer->Stats().instances, 100u);
    // Asks for 30 instances starting at number 90. Of the 100 in the buffer 10 are left from
    // there, and the draw is cut to those.
    field.SetIndirectArgs(IndirectDrawArgs{0, 30, 0, 0, 90});
    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(_renderer->Stats().instances, 10u) << "clamped to the buffer";

    // Draws without a component, from one buffer shared by two draws, for one frame only.
    EXPECT_TRUE(_renderer->SupportsInstancing());
    auto buffer = std::make_shared<InstanceBuffer>();
    buffer->Set(matrices);
    auto mesh = Primitives::Box();
    auto material = std::make_shared<Material>(ShaderKind::Instanced);
    // Encloses the whole grid with its unit boxes. These draws have no component, and it is this
    // box that is tested against the frustum.
    const Bounds bounds{{-6, -6, 19}, {6, 6, 21}};
    _renderer->DrawMeshInstanced(mesh, material, buffer, bounds, 0, IndirectDrawArgs{0, 40, 0, 0});
    // Instances 40 to 79, after 0 to 39 in the draw before, make the 80 expected below.
    _renderer->DrawMeshInstanced(mesh, material, buffer, bounds, 0, IndirectDrawArgs{0, 40, 0, 0, 40});
    _renderer->DrawMeshInstanced(mesh, material, buffer, {{-6, -6, -21}, {6, 6, -19}});  // behind: culled
    // Disabled so that its own instances do not add to the count.
    field.SetEnabled(false);
    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(_renderer->Stats().instances, 80u);
    EXPECT_EQ(_renderer->Stats().culled, 1);
    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(_renderer->Stats().instances, 0u);
}

// Centre pixel of the last frame.
std::array<int, 3> Centre(Renderer& renderer) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    // A failed read gives -1 in each channel, which no real pixel has, so a comparison with an
    // exact colour fails.
    if (!renderer.ReadPixels(rgba, w, h)) return {-1, -1, -1};
    const auto* p = &rgba[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
    return {p[0], p[1], p[2]};
}

struct FixedPose final : IPoseSource {
    const GameObject* object = nullptr;
    Vector3 position{0};
    bool InterpolatedPose(const GameObject& o, float, Vector3& p, Quaternion& q) const override {
        // Returning false leaves p and q untouched, and objects other than the chosen one stay at
        // their own transforms.
        if (&o != object) return false;
        p = position;
        q = Quaternion(1, 0, 0, 0);
        return true;
    }
};

TEST_F(RendererTest, PoseSourceGlobalsMaterialCopiesAndUi) {
    _scene.CreateObject("Camera").AddComponent<Camera>().backgroundColor = {0, 0, 0, 1};
    auto shared = std::make_shared<Material>(ShaderKind::Unlit);
    shared->EnableKeyword("NO_FOG");
    auto& body = _scene.CreateObject("Body");
    body.GetTransform().SetPosition({50, 0, 5});  // off screen by its transform
    auto& renderer = body.AddComponent<MeshRenderer>(Primitives::Box({4, 4, 1}), shared);

    // No "_Color" on the material: the global value tints it.
    _renderer->Globals().SetColor("_Color", {0, 1, 0, 1});
    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(Centre(*_renderer)[1], 0) << "the transform puts it off screen";
    FixedPose pose;
    pose.object = &body;
    pose.position = {0, 0, 5};
    // The transform stays at x = 50. The pose must replace it both when drawing and when culling,
    // or the body would be dropped before it is drawn.
    _renderer->SetPoseSource(&pose);
    _runtime.Frame(1.0 / 60);
    EXPECT_GT(Centre(*_renderer)[1], 240) << "drawn where the pose source says, tinted by the global";

    // The renderer's own copy changes this renderer only.
    renderer.GetMaterial().SetColor({1, 0, 0, 1});
    EXPECT_FALSE(shared->Values().Has("_Color"));
    EXPECT_TRUE(renderer.GetMaterial().IsKeywordEnabled("NO_FOG"));
    _runtime.Frame(1.0 / 60);
    EXPECT_GT(Centre(*_renderer)[0], 240);
    EXPECT_LT(Centre(*_renderer)[1], 10);

    // UI over everything.
    const Color white{1, 1, 1, 1};
    // Two triangles that cover the screen, in pixels, with white at every corner.
    _renderer->SubmitUi({{{0, 0}, {0, 0}, white},
                         {{Width, 0}, {1, 0}, white},
                         {{Width, Height}, {1, 1}, white},
                         {{0, 0}, {0, 0}, white},
                         {{Width, Height}, {1, 1}, white},
                         {{0, Height}, {0, 1}, white}});
    _runtime.Frame(1.0 / 60);
    EXPECT_EQ(Centre(*_renderer), (std::array<int, 3>{255, 255, 255}));
    _runtime.Frame(1.0 / 60);
    // Nothing was submitted for this frame, so the red body shows again.
    EXPECT_GT(Centre(*_renderer)[0], 240) << "UI batches last one frame";
    EXPECT_LT(Centre(*_renderer)[2], 10);
    // The pose is a local and goes before the fixture's renderer, which must not keep pointing at
    // it.
    _renderer->SetPoseSource(nullptr);
}

// A texture camera with nothing to draw is not cleared again while its clear colour holds; the
// picture it shows follows every change of colour and subject all the same.
TEST_F(RendererTest, AnEmptyTargetKeepsItsClearUntilTheColourOrTheSubjectChanges) {
    auto& screen = _scene.CreateObject("Camera").AddComponent<Camera>();
    screen.backgroundColor = {0, 0, 0, 1};
    // This camera draws no objects, so the centre pixel shows the UI quad and nothing else.
    screen.cullingMask = 0;
    auto& preview = _scene.CreateObject("Preview").AddComponent<Camera>();
    preview.targetTexture = Texture::CreateRenderTarget(16, 16);
    preview.depth = -1;
    // Sees layer 4 alone, where the subject is. While the subject is inactive the target has
    // nothing to draw.
    preview.cullingMask = 1u << 4;
    auto material = std::make_shared<Material>(ShaderKind::Unlit);
    material->SetColor({0, 1, 0, 1});
    material->EnableKeyword("NO_FOG");
    auto& subject = _scene.CreateObject("Subject");
    subject.GetTransform().SetPosition({0, 0, 5});
    subject.SetLayer(4);
    subject.AddComponent<MeshRenderer>(Primitives::Box({20, 20, 1}), material);
    subject.SetActive(false);

    const Color white{1, 1, 1, 1};
    const float w = Width, h = Height;
    // Covers the whole screen and the whole texture. White leaves the texture's colours as they
    // are, so the screen's centre shows the middle of the preview.
    const std::vector<UiVertex> quad = {{{0, 0}, {0, 0}, white}, {{w, 0}, {1, 0}, white}, {{w, h}, {1, 1}, white},
                                        {{0, 0}, {0, 0}, white}, {{w, h}, {1, 1}, white}, {{0, h}, {0, 1}, white}};
    auto shown = [&] {
        // Submitted before each frame because a UI batch lasts for one. It is also what puts the
        // target to use.
        _renderer->SubmitUi(std::span<const UiVertex>(quad), preview.targetTexture);
        _runtime.Frame(1.0 / 60);
        return Centre(*_renderer);
    };
    preview.backgroundColor = {1, 0, 0, 1};
    // Hidden and never shown, the preview's picture takes no memory on the GPU.
    for (int i = 0; i < 2; ++i) _runtime.Frame(1.0 / 60);
    EXPECT_EQ(_renderer->Stats().targets, 0);
    EXPECT_EQ(shown(), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(_renderer->Stats().targets, 1);
    // The second frame with the same colour may skip the clear, and the picture must still be
    // there.
    EXPECT_EQ(shown(), (std::array<int, 3>{255, 0, 0})) << "kept, not lost";
    preview.backgroundColor = {0, 0, 1, 1};
    EXPECT_EQ(shown(), (std::array<int, 3>{0, 0, 255})) << "a new colour clears again";
    subject.SetActive(true);
    EXPECT_EQ(shown(), (std::array<int, 3>{0, 255, 0})) << "the subject is drawn";
    subject.SetActive(false);
    // The clear colour is the same blue as before the subject came. Comparing colours alone would
    // skip the clear and leave the green subject standing, so having drawn into the target must
    // count as well.
    EXPECT_EQ(shown(), (std::array<int, 3>{0, 0, 255})) << "and cleared away once it goes";
}

// Plain-coloured terrain layers skip their texture samples, and UI triangles clear at every
// corner are not shaded: neither may change a pixel against the full path.
TEST_F(RendererTest, PlainTerrainAndClearUiTrianglesDrawWhatTheFullPathDraws) {
    _runtime.Scenes().SetActiveScene(_scene);
    // No instances here: the comparison is about the terrain and the UI.
    BuildRenderTestScene(_scene, {0, 33});
    std::vector<TerrainRenderer*> terrains;
    _scene.FindComponents<TerrainRenderer>(terrains);
    ASSERT_EQ(terrains.size(), 1u);
    TerrainRenderer& terrain = *terrains.front();
    // Checked first, because otherwise both pictures would come from the sampled path and their
    // match would show nothing.
    ASSERT_TRUE(terrain.GetMaterial()->IsKeywordEnabled("TERRAIN_UNTEXTURED"));

    // The clear colour keeps its red and has zero alpha, so it would show if it were drawn as if
    // opaque.
    const Color white{1, 1, 1, 1}, clear{1, 0, 0, 0}, red{1, 0, 0, 1};
    const float w = Width, h = Height;
    // A clear triangle first, then an opaque one over the left half: the skip must not take
    // its neighbour with it.
    const std::vector<UiVertex> ui = {{{0, 0}, {0, 0}, clear}, {{w, 0}, {1, 0}, clear},   {{w, h}, {1, 1}, clear},
                                      {{0, 0}, {0, 0}, red},   {{w / 2, 0}, {0, 0}, red}, {{0, h}, {0, 0}, red}};
    // Frames that take no time, so that the particles hold still between the two.
    _runtime.Frame(1.0 / 60);
    auto frame = [&](std::vector<std::uint8_t>& rgba) {
        _renderer->SubmitUi(std::span<const UiVertex>(ui), nullptr);
        _runtime.Frame(0);
        int fw = 0, fh = 0;
        ASSERT_TRUE(_renderer->ReadPixels(rgba, fw, fh));
    };
    std::vector<std::uint8_t> plain, textured;
    frame(plain);

    // White textures on every layer: the sampled path, which must come out the same.
    auto material = terrain.GetMaterial();
    material->DisableKeyword("TERRAIN_UNTEXTURED");
    // Multiplying by white changes nothing, so the sampled path should give the colours of the
    // plain layers.
    for (int i = 0; i < 4; ++i) material->Values().SetTexture("_Layer" + std::to_string(i) + "Tex", Texture::Solid(white));
    frame(textured);
    ASSERT_EQ(plain.size(), textured.size());
    // Compared as one bool, so a failure prints the message and not two buffers of 147456 bytes.
    EXPECT_TRUE(plain == textured) << "plain layers draw what white textures draw";
    // Pixel 4, 4, at byte (4 × 256 + 4) × 4 = 4112. It lies a little inside the red triangle, away
    // from its edges.
    const std::size_t topLeft = (4 * static_cast<std::size_t>(Width) + 4) * 4;
    EXPECT_EQ(plain[topLeft], 255) << "the opaque triangle after a clear one is drawn";
    EXPECT_EQ(plain[topLeft + 1], 0);

    // A layer with a texture of its own takes the sampled path.
    TerrainMeshData data;
    data.resolution = 2;
    data.heights.assign(4, 0.0f);
    // One textured layer among the plain ones is enough to turn the shortcut off for the whole
    // terrain.
    data.layers[2].texture = Texture::Solid(red);
    auto& other = _scene.CreateObject("Textured").AddComponent<TerrainRenderer>();
    other.SetData(data);
    EXPECT_FALSE(other.GetMaterial()->IsKeywordEnabled("TERRAIN_UNTEXTURED"));
}

// A program is built for the frame's fog and for whether its material has a texture: each
// change between frames draws as the new settings say, and a setting seen before again.
TEST_F(RendererTest, ProgramsFollowTheFogModeAndWhetherTheMaterialHasATexture) {
    _scene.CreateObject("Camera").AddComponent<Camera>().backgroundColor = {0, 0, 0, 1};
    auto material = std::make_shared<Material>(ShaderKind::Unlit);
    const Color surface{0.2f, 0.8f, 0.4f, 1};
    material->SetColor(surface);
    auto& box = _scene.CreateObject("Box");
    box.GetTransform().SetPosition({0, 0, 5});
    box.AddComponent<MeshRenderer>(Primitives::Box({4, 4, 1}), material);
    // Held by reference, so each change below reaches the next frame directly.
    FogSettings& fog = _renderer->ActiveLighting().fog;
    fog.color = {1, 0, 0, 1};
    fog.startDistance = 2;
    fog.endDistance = 8;
    fog.density = 0.15f;
    // The box is centred at 5 and is 1 deep, so its face is at 5 - 0.5.
    const float distance = 4.5f; // to the box's near face at the centre of the picture
    // Draws a frame and compares it with the blend worked out here. The factor is the share of the
    // surface colour that is left: linear fog from 2 to 8 gives (8 - 4.5) / 6 = 0.583 at this
    // distance, so red is 1 + (0.2 - 1) × 0.583 = 0.533, or 136 of 255. With fog switched off the
    // same formula is used, so the factor has to be 1 there.
    auto expect = [&](float tint, const std::string& what) {
        _runtime.Frame(1.0 / 60);
        const float k = fog.Factor(distance);
        const auto centre = Centre(*_renderer);
        const float want[3] = {surface.r * tint, surface.g * tint, surface.b * tint};
        const float under[3] = {fog.color.r, fog.color.g, fog.color.b};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(centre[static_cast<std::size_t>(i)], (under[i] + (want[i] - under[i]) * k) * 255, 3)
                << what << ", channel " << i;
    };
    const struct {
        bool enabled;
        FogMode mode;
        const char* name;
    } fogs[] = {{false, FogMode::Linear, "no fog"},
                {true, FogMode::Linear, "linear"},
                {true, FogMode::Exponential, "exp"},
                {true, FogMode::ExponentialSquared, "exp2"},
                {true, FogMode::Linear, "linear again"}};
    for (const auto& f : fogs) {
        fog.enabled = f.enabled;
        fog.mode = f.mode;
        expect(1, f.name);
    }
    // Mid-grey halves each channel of the surface before the fog is blended in, hence the tint of
    // 0.5.
    material->Values().SetTexture("_MainTex", Texture::Solid({0.5f, 0.5f, 0.5f, 1}));
    expect(0.5f, "a texture given");
    material->Values().Remove("_MainTex");
    expect(1, "the texture taken away");
    // The material itself has no texture now. Looking at its own values alone would pick the
    // program without one and miss the global.
    _renderer->Globals().SetTexture("_MainTex", Texture::Solid({0.5f, 0.5f, 0.5f, 1}));
    expect(0.5f, "a global texture");
    _renderer->Globals().Remove("_MainTex");
}

// What stood still since the last frame is drawn once into a kept layer and copied back under
// what moves: the frame must come out as the whole frame drawn afresh would, through a backdrop
// camera under the main one, a moving box, a board showing a texture camera's picture, a changed
// material and a moving camera.
TEST_F(RendererTest, AStillLayerDrawsWhatTheWholeFrameDraws) {
    _runtime.Scenes().SetActiveScene(_scene);
    Camera& main = BuildRenderTestScene(_scene, {0, 33});
    auto& back = _scene.CreateObject("Backdrop").AddComponent<Camera>();
    // Both cameras share a position and rotation, so that their pictures line up as one.
    back.GetTransform().SetPosition(main.GetTransform().Position());
    back.GetTransform().SetRotation(main.GetTransform().Rotation());
    back.depth = main.depth - 1;
    back.backgroundColor = main.backgroundColor;
    back.cullingMask = 1u << 5;
    // Keeps the colours the backdrop camera has just drawn and clears depth alone, so the main
    // scene covers the ridge wherever they overlap.
    main.clearFlags = CameraClear::DepthOnly;
    // The ridge belongs to the backdrop alone. Without this it would be drawn by both cameras.
    main.cullingMask &= ~(1u << 5);
    auto& ridge = _scene.CreateObject("Ridge");
    ridge.SetLayer(5);
    ridge.GetTransform().SetPosition(main.GetTransform().Position() + Vector3(0, 4, 60));
    ridge.AddComponent<MeshRenderer>(Primitives::Cone(20, 12, 12), std::make_shared<Material>(ShaderKind::Unlit));
    auto& mover = _scene.CreateObject("Mover");
    auto& moverRenderer = mover.AddComponent<MeshRenderer>(Primitives::Box({1.5f, 1.5f, 1.5f}),
                                                           std::make_shared<Material>(ShaderKind::Lit));
    // Goes through the renderer's own copy, so later changes of colour stay with this box.
    moverRenderer.GetMaterial().SetColor({0.9f, 0.2f, 0.9f, 1});
    std::vector<MeshRenderer*> props;
    _scene.FindComponents<MeshRenderer>(props);
    MeshRenderer& prop = *props.front();

    const Vector3 eye = main.GetTransform().Position();
    int step = 0;
    // Frames that take no time, so that the particles hold still; the box moves every frame.
    auto frame = [&](std::vector<std::uint8_t>& rgba) {
        // Seven places from -1 to 0.8 across, in steps of 0.3. Consecutive frames differ, also
        // when the cycle starts again, so the box never counts as still.
        mover.GetTransform().SetPosition(eye + Vector3(0.3f * static_cast<float>(step++ % 7) - 1, -3, 9));
        _runtime.Frame(0);
        int fw = 0, fh = 0;
        ASSERT_TRUE(_renderer->ReadPixels(rgba, fw, fh));
    };
    // The same frame drawn whole, without the layer, at the step the last frame had.
    auto whole = [&](std::vector<std::uint8_t>& rgba) {
        _renderer->SetStillLayer(false);
        // The step was already raised by the last frame. Going back one puts the box in the same
        // place, and frame then raises the step again, so the sequence goes on undisturbed.
        --step;
        frame(rgba);
        _renderer->SetStillLayer(true);
    };
    // A still board showing what a texture camera sees of a subject that changes colour.
    auto& preview = _scene.CreateObject("Preview").AddComponent<Camera>();
    preview.targetTexture = Texture::CreateRenderTarget(16, 16);
    // Below the backdrop's depth as well, so the texture is finished before anything on the screen
    // reads it.
    preview.depth = main.depth - 2;
    preview.cullingMask = 1u << 6;
    // Keeps the subject out of the main view. It can appear there only through the board.
    main.cullingMask &= ~(1u << 6);
    auto& subject = _scene.CreateObject("Subject");
    subject.SetLayer(6);
    subject.GetTransform().SetPosition({0, 0, 5});
    auto& subjectRenderer = subject.AddComponent<MeshRenderer>(Primitives::Box({20, 20, 1}),
                                                               std::make_shared<Material>(ShaderKind::Unlit));
    auto board = std::make_shared<Material>(ShaderKind::Unlit);
    // The board's transform and material stay the same while the picture in its texture changes.
    // Judged by those two alone it would go into the kept layer and show an old picture.
    board->SetMainTexture(preview.targetTexture);
    board->EnableKeyword("NO_FOG");
    auto& shown = _scene.CreateObject("Board");
    shown.GetTransform().SetPosition(eye + Vector3(2.5f, -1, 8));
    shown.AddComponent<MeshRenderer>(Primitives::Box({2, 2, 0.1f}), board);

    std::vector<std::uint8_t> kept, drawn;
    for (int i = 0; i < 6; ++i) {
        // Green rises by 0.2 a frame from 0 to 1, so each frame has its own right answer for the
        // board.
        subjectRenderer.GetMaterial().SetColor({0, 0.2f * static_cast<float>(i), 1, 1});
        frame(kept);
    }
    EXPECT_GT(_renderer->Stats().heldDraws, 3) << "the terrain, the props and the ridge stand still";
    whole(drawn);
    // An exact match is asked for: a draw left out, drawn twice or put in another order would
    // show.
    EXPECT_TRUE(kept == drawn) << "the copied layer under the moving box and the board";

    // Frames without changes let the layer settle again after the whole frame drawn without it, so
    // the new colour meets a layer in use.
    for (int i = 0; i < 3; ++i) frame(kept);
    prop.GetMaterial().SetColor({0.1f, 0.1f, 0.1f, 1});
    frame(kept);
    whole(drawn);
    EXPECT_TRUE(kept == drawn) << "a changed material is drawn again";
    // What counts is the value, not the call: code that sets the same colour every frame must not
    // cost the layer.
    prop.GetMaterial().SetColor({0.1f, 0.1f, 0.1f, 1});
    frame(kept);
    EXPECT_GT(_renderer->Stats().heldDraws, 0) << "setting the colour it has is no change";

    for (int i = 0; i < 3; ++i) {
        // The eye moves by 0.2 each frame, so what was kept the frame before does not fit the new
        // view. The backdrop camera stays where it is.
        main.GetTransform().SetPosition(eye + Vector3(0.2f * static_cast<float>(i + 1), 0, 0));
        frame(kept);
        EXPECT_EQ(_renderer->Stats().heldDraws, 0) << "a moving camera draws the whole frame";
    }
    whole(drawn);
    EXPECT_TRUE(kept == drawn);
}

// A body's pose carries what hangs below it, whether the source names its candidates or is
// asked about every drawn object and its parents.
TEST_F(RendererTest, APosedBodyCarriesItsChildrenWhetherOrNotTheSourceNamesIt) {
    struct NamedPose final : IPoseSource {
        const GameObject* object = nullptr;
        bool named = false;
        bool InterpolatedPose(const GameObject& o, float, Vector3& p, Quaternion& q) const override {
            if (&o != object) return false;
            p = {0, 0, 5};
            q = Quaternion(1, 0, 0, 0);
            return true;
        }
        // Returning true says that the list names every object with a pose. False means that no
        // list is given, and the renderer has to ask about each drawn object and its parents.
        bool Candidates(std::vector<const GameObject*>& out) const override {
            if (named) out.push_back(object);
            return named;
        }
    };
    _scene.CreateObject("Camera").AddComponent<Camera>().backgroundColor = {0, 0, 0, 1};
    auto material = std::make_shared<Material>(ShaderKind::Unlit);
    material->EnableKeyword("NO_FOG");
    material->SetColor({0, 1, 0, 1});
    auto& body = _scene.CreateObject("Body");
    body.GetTransform().SetPosition({50, 0, 5});  // off screen by its transform
    auto& limb = body.CreateChild("Limb");
    // The source knows the body alone. The limb must take the body's pose and add its own offset,
    // ending at 0, 0.5, 5, where its 4 × 4 face still covers the centre of the picture.
    limb.GetTransform().SetLocalPosition({0, 0.5f, 0});
    limb.AddComponent<MeshRenderer>(Primitives::Box({4, 4, 1}), material);
    for (const bool named : {false, true}) {
        NamedPose pose;
        pose.object = &body;
        pose.named = named;
        _renderer->SetPoseSource(&pose);
        _runtime.Frame(1.0 / 60);
        EXPECT_GT(Centre(*_renderer)[1], 240) << "named " << named;
        // Taken away before pose goes out of scope at the end of the round. The next frame also
        // shows that no posed matrix is kept once the source is gone.
        _renderer->SetPoseSource(nullptr);
        _runtime.Frame(1.0 / 60);
        EXPECT_EQ(Centre(*_renderer)[1], 0) << "named " << named << ": back at its transform";
    }
}

// Boxes of meshes that stand still are kept between frames: a move of the object or a parent,
// an edited mesh and a new mesh each put the box where the mesh now is.
TEST_F(RendererTest, AKeptBoxFollowsMovesAndMeshChanges) {
    _scene.CreateObject("Camera").AddComponent<Camera>();
    auto material = std::make_shared<Material>(ShaderKind::Unlit);
    auto& group = _scene.CreateObject("Group");
    auto& prop = group.CreateChild("Prop");
    prop.GetTransform().SetLocalPosition({0, 0, 5});
    auto& renderer = prop.AddComponent<MeshRenderer>(Primitives::Box(), material);
    // One draw when the box is in view and none when it is culled, so the count tells where the
    // renderer believes the mesh to be.
    const auto drawn = [&] {
        _runtime.Frame(1.0 / 60);
        return _renderer->Stats().drawCalls;
    };
    EXPECT_EQ(drawn(), 1);
    EXPECT_EQ(drawn(), 1) << "the kept box";
    // The child's own local position does not change. Its world place becomes 5 - 20 = -15, and
    // that has to be noticed through the parent.
    group.GetTransform().SetPosition({0, 0, -20});
    EXPECT_EQ(drawn(), 0) << "the parent moved it behind the camera";
    group.GetTransform().SetPosition({0, 0, 0});
    EXPECT_EQ(drawn(), 1);
    prop.GetTransform().SetLocalPosition({0, 0, -5});
    EXPECT_EQ(drawn(), 0) << "moved itself";
    prop.GetTransform().SetLocalPosition({0, 0, 5});
    EXPECT_EQ(drawn(), 1);
    auto mesh = renderer.GetMesh();
    // Moves the vertices and leaves the object alone, so the transform gives no hint of a change.
    // Apply is what announces the edit.
    for (auto& p : mesh->positions) p.z -= 20;
    mesh->Apply();
    EXPECT_EQ(drawn(), 0) << "its mesh now lies behind the camera";
    // The fresh box lies around its own origin again, which brings it back to 5 ahead of the
    // camera.
    renderer.SetMesh(Primitives::Box());
    EXPECT_EQ(drawn(), 1) << "a new mesh";
}

TEST_F(RendererTest, SceneFilesCarryFogAndTheActiveSceneDecides) {
    // Has to come before the load, so that the component type named in the file is known.
    RegisterRenderComponents(_runtime.Components());
    // The density is a string on purpose: one bad field must not stop the component or the fields
    // beside it from loading.
    const auto level = nlohmann::json::parse(R"({"objects": [{"name": "Settings", "components": [
        {"type": "RenderSettings", "fog": true, "fogMode": "Linear", "fogColor": [1, 0, 0, 1],
         "fogStartDistance": 10, "fogEndDistance": 20, "fogDensity": "oops"}]}]})");
    Scene* scene = _runtime.Scenes().LoadSceneFromJson("Level", level);
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(_renderer->ActiveLighting().fog.enabled) << "another scene is active";
    _renderer->ActiveLighting().ambientColor = {1, 0, 0, 1};  // a scene without settings uses the renderer's
    // The const overload must find the same settings as the one written through above.
    EXPECT_EQ(std::as_const(*_renderer).ActiveLighting().ambientColor, Color(1, 0, 0, 1));
    // From here on the loaded scene's settings take the place of the renderer's own.
    _runtime.Scenes().SetActiveScene(*scene);
    const FogSettings& fog = _renderer->ActiveLighting().fog;
    EXPECT_TRUE(fog.enabled);
    EXPECT_EQ(fog.mode, FogMode::Linear);
    EXPECT_EQ(fog.endDistance, 20);
    EXPECT_EQ(fog.density, FogSettings{}.density) << "a bad field keeps its default";
    // Halfway between 10 and 20: (20 - 15) / 10.
    EXPECT_FLOAT_EQ(fog.Factor(15), 0.5f);
}

// The same scene through an OpenGL ES 3.0 context: the built-in shaders must compile there.
TEST(RendererGles, TestSceneRendersOnGles3) {
    Runtime runtime;
    WindowSettings settings;
    settings.headless = true;
    settings.width = 128;
    settings.height = 72;
    settings.preferGles = true;
    // Made before the renderer, so that messages from its creation are caught too, together with
    // those of the first frame.
    LogCapture log;
    auto& renderer = runtime.AddSystem<Renderer>(runtime, settings);
    // The setting is a preference, and a desktop context may come back instead. Drawing with that
    // would show nothing about the shaders on ES.
    if (!renderer.HasContext() || !renderer.GetWindow().IsGles()) GTEST_SKIP() << "no GLES here";
    auto& scene = runtime.Scenes().CreateScene("Test");
    runtime.Scenes().SetActiveScene(scene);
    Camera& camera = BuildRenderTestScene(scene, {200, 33});
    runtime.Frame(1.0 / 60);
    // The message carries the last line logged, which helps where a shader failed to compile.
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines().back().text);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.ReadPixels(rgba, w, h));
    // The first pixel is the top left corner, which lies in the sky.
    const float r = rgba[0] / 255.0f, b = rgba[2] / 255.0f;
    EXPECT_NEAR(r, camera.backgroundColor.r, 0.05f);
    EXPECT_NEAR(b, camera.backgroundColor.b, 0.05f);
    EXPECT_GT(renderer.Stats().drawCalls, 5);
}

TEST(RendererFallback, NoDisplayFallsBackToHeadless) {
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    // Copied to a string, because the pointer from getenv may stop being valid once setenv changes
    // the variable.
    const std::string saved = previous ? previous : "";
    // A name that matches no video driver makes opening a window fail on any machine, including
    // one with a display.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    LogCapture log;
    {
        // The inner scope shuts the runtime down before the variable is put back.
        Runtime runtime;
        // Headless is not asked for here. It has to come from the fallback.
        WindowSettings settings;
        settings.width = 64;
        settings.height = 64;
        Renderer& renderer = runtime.AddSystem<Renderer>(runtime, settings);
        EXPECT_TRUE(log.Contains("falling back to headless rendering"));
        EXPECT_TRUE(renderer.GetWindow().IsHeadless());
        runtime.Frame(1.0 / 60);  // draws or skips, never crashes
    }
    // A variable that was not set is removed again, not left empty, so that later tests in this
    // process see the environment as it was.
    if (previous) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace Engine
