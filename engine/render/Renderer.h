#pragma once
// The rendering system: owns the window (or headless context), draws every enabled camera's
// view of the loaded scenes once a frame, and takes screenshots. Each frame is first prepared
// on the CPU (culling, sorting, matrices, particle and instance data) and then submitted to
// GL, and the two are timed apart. A window is drawn into directly; headless (or when asked to
// keep frames) scenes render into an off-screen colour buffer, so the last frame can be read
// back at any time.
#include "engine/core/Connection.h"
#include "engine/core/ISystem.h"
#include "engine/render/IPoseSource.h"
#include "engine/render/InstanceBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderValues.h"
#include "engine/render/Window.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Engine {

class Runtime;
class Camera;
class Light;
class MeshRenderer;
class InstancedRenderer;
class ParticleSystem;
class TerrainRenderer;
namespace RenderDetail {
class GlDevice;
struct Frame;
} // namespace RenderDetail

struct RenderStats {
    double prepareSeconds = 0;  // engine CPU work: culling, sorting, uniforms and buffer data
    double submitSeconds = 0;   // GL calls, up to and including the read-back and present
    int cameras = 0;
    int drawCalls = 0;
    int culled = 0;
    std::size_t triangles = 0;
    std::size_t instances = 0;
    std::size_t particles = 0;
    int uiBatches = 0;
    int heldDraws = 0;  // opaque draws that stood still, copied from the still layer rather than drawn
    int programs = 0;  // shader programs the GPU holds
    int targets = 0;   // render targets the GPU holds storage for
};

// A screen-space vertex for UI batches: pixels from the top-left corner.
struct UiVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};

// Hides a UI batch where this texture is opaque: coords place each vertex in its unit square,
// uvRect says which texels of the texture that square covers.
struct UiOccluder {
    TexturePtr texture;
    Vector4 uvRect{0, 0, 1, 1};
    std::span<const Vector2> coords;
};

class Renderer final : public ISystem {
public:
    // Adds the SDL event pump to the runtime when it has none.
    Renderer(Runtime& runtime, const WindowSettings& settings);
    ~Renderer() override;

    int Order() const override { return 1000; }
    void Render(float interpolation) override;

    Window& GetWindow() { return *_window; }
    bool HasContext() const { return _window->HasContext(); }
    // Values every shader reads when its material does not set them.
    ShaderValues& Globals() { return _globals; }
    void SetPoseSource(const IPoseSource* source) { _poseSource = source; }
    // The active scene's fog and ambient light. A scene without RenderSettings shares the
    // renderer's own settings, so changes made through this always show.
    const SceneLighting& ActiveLighting() const;
    SceneLighting& ActiveLighting();

    // The camera the game means by "the main camera": the first enabled one tagged
    // "MainCamera", else the first (lowest depth) drawing to the screen. Null when none.
    Camera* MainCamera() const;
    // Called for each camera just before it is culled and drawn, every frame (level of
    // detail switches, billboards), while the returned connection is kept.
    Connection AddBeginCameraRendering(std::function<void(Camera&)> callback);

    // GPU instancing is there whenever a context is (GL 3.3 and GLES 3.0 both have it).
    bool SupportsInstancing() const { return HasContext(); }
    // One instanced draw this frame, without a component: culled against worldBounds, drawn
    // by the cameras that render layer. Instance matrices are in world space.
    void DrawMeshInstanced(MeshPtr mesh, MaterialPtr material, InstanceBufferPtr buffer, const Bounds& worldBounds, int layer = 0,
                           std::optional<IndirectDrawArgs> args = std::nullopt);

    // UI triangles drawn over the cameras' images this frame, then forgotten.
    void SubmitUi(std::vector<UiVertex> triangles, TexturePtr texture = nullptr);
    // The same, copied into storage the renderer keeps from frame to frame.
    void SubmitUi(std::span<const UiVertex> triangles, TexturePtr texture);
    // The same, cut where the occluder covers it.
    void SubmitUi(std::span<const UiVertex> triangles, TexturePtr texture, const UiOccluder& occluder);

    // The last rendered frame, RGBA, top row first. False when nothing was rendered, or when
    // frames go straight to the window (they are gone once presented).
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
    // Frames drawn off screen and copied to the window, so that ReadPixels works between frames
    // (a screenshot taken after the last frame). Off by default in a window: the copy costs a
    // whole frame's pixels.
    void SetKeepFrames(bool keep);
    bool KeepsFrames() const;
    // Off: every frame draws everything, even what stood still since the last one (on by default).
    void SetStillLayer(bool on);
    // Off: frames are prepared by nobody and drawn by nobody (headless runs that show no one
    // anything, such as the autoplay bot).
    void SetDrawing(bool drawing) { _drawing = drawing; }
    // Drawn last into the frame, over the UI (the developer GUI).
    void SetOverlay(std::function<void()> draw) { _overlay = std::move(draw); }
    bool IsDrawing() const { return _drawing; }
    // Writes the last rendered frame as a PNG; when frames go straight to the window, the next
    // frame is written just before it is presented.
    bool SaveScreenshot(const std::filesystem::path& file);

    const RenderStats& Stats() const { return _stats; }

    void Register(Camera& c);
    void Unregister(Camera& c);
    void Register(Light& l);
    void Unregister(Light& l);
    void Register(RenderSettings& s);
    void Unregister(RenderSettings& s);
    void Register(MeshRenderer& r);
    void Unregister(MeshRenderer& r);
    void Register(InstancedRenderer& r);
    void Unregister(InstancedRenderer& r);
    void Register(ParticleSystem& p);
    void Unregister(ParticleSystem& p);
    void Register(TerrainRenderer& t);
    void Unregister(TerrainRenderer& t);

    // The CPU half of a frame alone; exposed for the frame benchmark.
    void PrepareFrame(float interpolation);

private:
    void RegisterExisting();
    bool WriteScreenshot(const std::filesystem::path& file);

    Runtime* _runtime;
    std::unique_ptr<Window> _window;
    std::unique_ptr<RenderDetail::GlDevice> _device;
    std::unique_ptr<RenderDetail::Frame> _frame;
    ShaderValues _globals;
    const IPoseSource* _poseSource = nullptr;
    std::vector<Camera*> _cameras;
    std::vector<Camera*> _cameraOrder;
    std::vector<std::pair<int, std::function<void(Camera&)>>> _beginCamera;
    std::vector<std::pair<int, std::function<void(Camera&)>>> _callbackOrder;
    int _nextCallback = 1;
    ConnectionToken _callbacksAlive;
    std::vector<Light*> _lights;
    std::vector<RenderSettings*> _settings;
    SceneLighting _defaultLighting;
    std::vector<MeshRenderer*> _meshes;
    std::vector<InstancedRenderer*> _instanced;
    std::vector<ParticleSystem*> _particles;
    std::vector<TerrainRenderer*> _terrains;
    RenderStats _stats;
    std::function<void()> _overlay;
    std::vector<std::filesystem::path> _pendingShots;
    bool _rendered = false;
    bool _drawing = true;
};

} // namespace Engine
