// The rendering system: the components to draw, the window, and the order of a frame. The CPU
// half of a frame is in detail/FramePreparation, the GL half in detail/GlDevice.
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/SdlEventPump.h"
#include "engine/render/Camera.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/render/detail/FramePreparation.h"
#include "engine/render/detail/GlDevice.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace Engine {
using RenderDetail::Frame;
using RenderDetail::GlDevice;

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Has no effect when the item is not listed. Erasing keeps the others in registration order, which
// decides between cameras of equal depth.
template <typename T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}
// A component may be offered twice, by RegisterExisting and by its own OnEnable. A doubled camera
// would get two passes, and since EraseOne removes a single entry, a stale pointer would stay
// behind after it unregisters.
template <typename T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

} // namespace

// The pump has to exist before the window, which is handed a pointer to it. GL objects are created
// only once a context is there, and a headless window turns direct drawing off so that its frames
// can be read back.
Renderer::Renderer(Runtime& runtime, const WindowSettings& settings)
    : _runtime(&runtime), _device(std::make_unique<GlDevice>()), _frame(std::make_unique<Frame>()) {
    auto* pump = runtime.GetSystem<SdlEventPump>();
    if (!pump) pump = &runtime.AddSystem<SdlEventPump>(runtime);
    _window = std::make_unique<Window>(settings, pump);
    if (_window->HasContext()) {
        _device->Create(_window->IsGles());
        _device->SetDirect(!_window->IsHeadless());
    }
    RegisterExisting();
}

// Deleting GL objects needs their context to be current, so this happens here, while the window
// still exists. Afterwards the members go in reverse order of declaration: frame, device, then
// window.
Renderer::~Renderer() {
    if (_window->HasContext()) {
        _window->MakeCurrent();
        _device->DestroyAll();
    }
}

// Catches up with components that were enabled before the renderer existed:
// RenderSettings::OnEnable, for one, finds no system then and registers nowhere. Inactive
// components are left out, as they register when they are enabled.
void Renderer::RegisterExisting() {
    auto& scenes = _runtime->Scenes();
    for (std::size_t i = 0; i < scenes.SceneCount(); ++i) {
        const Scene& scene = scenes.SceneAt(i);
        // The argument is a null pointer that is never read; it only carries the component type
        // into the generic lambda.
        auto add = [&](auto* sample) {
            using T = std::remove_pointer_t<decltype(sample)>;
            std::vector<T*> found;
            scene.FindComponents<T>(found);
            for (auto* c : found)
                if (c->IsActiveAndEnabled()) Register(*c);
        };
        add(static_cast<Camera*>(nullptr));
        add(static_cast<Light*>(nullptr));
        add(static_cast<RenderSettings*>(nullptr));
        add(static_cast<MeshRenderer*>(nullptr));
        add(static_cast<InstancedRenderer*>(nullptr));
        add(static_cast<ParticleSystem*>(nullptr));
        add(static_cast<TerrainRenderer*>(nullptr));
    }
}

void Renderer::Register(Camera& c) { AddOnce(_cameras, &c); }
void Renderer::Unregister(Camera& c) { EraseOne(_cameras, &c); }
void Renderer::Register(Light& l) { AddOnce(_lights, &l); }
void Renderer::Unregister(Light& l) { EraseOne(_lights, &l); }
void Renderer::Register(RenderSettings& s) { AddOnce(_settings, &s); }
void Renderer::Unregister(RenderSettings& s) { EraseOne(_settings, &s); }
void Renderer::Register(MeshRenderer& r) { AddOnce(_meshes, &r); }
void Renderer::Unregister(MeshRenderer& r) { EraseOne(_meshes, &r); }
void Renderer::Register(InstancedRenderer& r) { AddOnce(_instanced, &r); }
void Renderer::Unregister(InstancedRenderer& r) { EraseOne(_instanced, &r); }
void Renderer::Register(ParticleSystem& p) { AddOnce(_particles, &p); }
void Renderer::Unregister(ParticleSystem& p) { EraseOne(_particles, &p); }
void Renderer::Register(TerrainRenderer& t) { AddOnce(_terrains, &t); }
void Renderer::Unregister(TerrainRenderer& t) { EraseOne(_terrains, &t); }

// When several settings belong to the active scene, the one registered first wins. Settings of
// other loaded scenes have no effect until their scene becomes the active one.
const SceneLighting& Renderer::ActiveLighting() const {
    const Scene* active = _runtime->Scenes().ActiveScene();
    for (auto* s : _settings)
        if (&s->GetScene() == active) return s->settings;
    return _defaultLighting;
}

// Casting const away is allowed here because neither possible result is a const object: the list
// holds pointers to mutable components, and the defaults are a member of this non-const renderer.
SceneLighting& Renderer::ActiveLighting() { return const_cast<SceneLighting&>(std::as_const(*this).ActiveLighting()); }

// The draw waits in the frame's queue until the next Render, which empties it whether or not
// anything is drawn. Something that should stay visible must be submitted again for every frame.
void Renderer::DrawMeshInstanced(MeshPtr mesh, MaterialPtr material, InstanceBufferPtr buffer, const Bounds& worldBounds,
                                 int layer, std::optional<IndirectDrawArgs> args) {
    _frame->immediate.push_back({std::move(mesh), std::move(material), std::move(buffer), worldBounds, layer, args});
}

// A tagged camera is returned at once, even if it draws to a texture or has a high depth. Among
// the untagged, the strict comparison keeps the earlier one on a tie: depths 2, 0, 0 give the
// second camera.
Camera* Renderer::MainCamera() const {
    Camera* best = nullptr;
    for (auto* c : _cameras) {
        if (c->GetGameObject().CompareTag("MainCamera")) return c;
        if (!c->targetTexture && (!best || c->depth < best->depth)) best = c;
    }
    return best;
}

// Functions cannot be compared with each other, so each entry gets its own number, and the
// connection removes the entry by that number.
Connection Renderer::AddBeginCameraRendering(std::function<void(Camera&)> callback) {
    const int id = _nextCallback++;
    _beginCamera.emplace_back(id, std::move(callback));
    return _callbacksAlive.Make(
        [this, id] { std::erase_if(_beginCamera, [id](const auto& entry) { return entry.first == id; }); });
}

void Renderer::SubmitUi(std::vector<UiVertex> triangles, TexturePtr texture) {
    auto& batch = _frame->ui.emplace_back();
    batch.vertices = std::move(triangles);
    batch.texture = std::move(texture);
}

// Takes a batch from the spare list if there is one, so that its vertex storage is used again.
// Such a batch still holds whatever its last use left in it, hence the occluder fields are reset
// here as well.
void Renderer::SubmitUi(std::span<const UiVertex> triangles, TexturePtr texture) {
    auto& f = *_frame;
    if (f.spareUi.empty()) {
        f.ui.push_back({});
    } else {
        f.ui.push_back(std::move(f.spareUi.back()));
        f.spareUi.pop_back();
    }
    f.ui.back().vertices.assign(triangles.begin(), triangles.end());
    f.ui.back().texture = std::move(texture);
    f.ui.back().occluder = nullptr;
    f.ui.back().occluderCoords.clear();
}

void Renderer::SubmitUi(std::span<const UiVertex> triangles, TexturePtr texture, const UiOccluder& occluder) {
    SubmitUi(triangles, std::move(texture));
    auto& batch = _frame->ui.back();
    batch.occluder = occluder.texture;
    batch.occluderUv = occluder.uvRect;
    batch.occluderCoords.assign(occluder.coords.begin(), occluder.coords.end());
    // Vertices without a coordinate get (-1, -1), which lies outside the unit square the UI shader
    // tests, so they are not hidden: 6 vertices with 4 coordinates get two of these. Surplus
    // coordinates are cut off.
    batch.occluderCoords.resize(batch.vertices.size(), Vector2(-1, -1));
}

// Begin comes before any pass, since it sets the frame up with size, lighting and sources. A
// window of width or height zero is treated as one pixel.
void Renderer::PrepareFrame(float interpolation) {
    Frame& f = *_frame;
    // Read afresh for every pass: a camera callback may switch objects on and off.
    auto sources = [&] { return RenderDetail::FrameSources{_lights, _meshes, _instanced, _particles, _terrains, _poseSource}; };
    f.Begin(std::max(_window->Width(), 1), std::max(_window->Height(), 1), ActiveLighting(), sources(),
            [&](const InstanceBuffer& buffer) { return _device->HasCurrent(buffer); });

    // Lowest depth first, as registered among equals; the lists are kept so that a frame allocates nothing.
    _cameraOrder.assign(_cameras.begin(), _cameras.end());
    // An insertion sort works in place, and the strict comparison never swaps equals: depths 1, 0,
    // 1, 0 become 0, 0, 1, 1 with each pair in its registered order.
    for (std::size_t i = 1; i < _cameraOrder.size(); ++i)
        for (std::size_t j = i; j > 0 && _cameraOrder[j]->depth < _cameraOrder[j - 1]->depth; --j)
            std::swap(_cameraOrder[j], _cameraOrder[j - 1]);
    _stats.culled = 0;
    for (Camera* camera : _cameraOrder) {
        if (!_beginCamera.empty()) {
            // Copy: a callback may add or remove callbacks, or switch objects on and off; one
            // removed meanwhile (its listener may be gone) is skipped.
            _callbackOrder.assign(_beginCamera.begin(), _beginCamera.end());
            for (auto& [id, callback] : _callbackOrder)
                if (std::any_of(_beginCamera.begin(), _beginCamera.end(), [id = id](const auto& e) { return e.first == id; }))
                    callback(*camera);
            // The order list was copied before the callbacks ran, so a camera that was
            // unregistered by one of them is still in it. Without this check it would get a pass
            // all the same.
            if (std::find(_cameras.begin(), _cameras.end(), camera) == _cameras.end()) continue;
        }
        _stats.culled += f.AddPass(*camera, sources(), interpolation);
    }
}

void Renderer::Render(float interpolation) {
    // UI and instanced draws keep arriving while nothing is drawn. They are dropped here, or the
    // queues would grow with every frame and all appear at once when drawing resumes.
    if (!_window->HasContext() || !_drawing) {
        _frame->ClearUi();
        _frame->immediate.clear();
        return;
    }
    Frame& f = *_frame;
    _window->MakeCurrent();
    const auto start = Clock::now();
    PrepareFrame(interpolation);
    const auto prepared = Clock::now();

    _device->Submit(f, _globals, _stats);
    f.ClearUi();
    // Over the UI, into the same frame (the developer GUI).
    if (_overlay) _overlay();
    // Set before the waiting screenshots are written, because WriteScreenshot refuses to read a
    // frame while this is false.
    _rendered = true;
    // This has to come after the overlay, so that the picture includes it, and before Present,
    // after which a directly drawn frame can no longer be read.
    if (!_pendingShots.empty()) {
        for (const auto& file : _pendingShots) WriteScreenshot(file);
        _pendingShots.clear();
    }
    if (!_window->IsHeadless()) {
        _device->BlitToWindow(f.frameWidth, f.frameHeight);
        _window->Present();
    } else {
        // Nobody sees a headless frame; finishing keeps the timing honest.
        _device->Finish();
    }
    f.immediate.clear();
    _device->EndFrame();
    const auto end = Clock::now();
    _stats.prepareSeconds = Seconds(start, prepared);
    // Includes the overlay, any screenshots written and the wait in Present, so a high value need
    // not mean slow GL calls.
    _stats.submitSeconds = Seconds(prepared, end);
}

// Changes nothing when headless, where frames are kept anyway. After a switch the frames drawn so
// far no longer count as readable, so ReadPixels returns false until the next Render.
void Renderer::SetKeepFrames(bool keep) {
    if (!_window->HasContext() || _window->IsHeadless()) return;
    _window->MakeCurrent();
    _device->SetDirect(!keep);
    _rendered = false;
}

void Renderer::SetStillLayer(bool on) {
    if (!_window->HasContext()) return;
    _window->MakeCurrent();
    _device->SetStillLayer(on);
}

bool Renderer::KeepsFrames() const { return !_device->IsDirect(); }

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!_window->HasContext() || !_rendered || _device->IsDirect()) return false;
    _window->MakeCurrent();
    return _device->ReadFrame(rgba, width, height);
}

// For a frame drawn directly, true only means that the request was queued. If the later write
// fails, the log is the one place that tells.
bool Renderer::SaveScreenshot(const std::filesystem::path& file) {
    if (_window->HasContext() && _device->IsDirect()) {
        _pendingShots.push_back(file);
        return true;
    }
    return WriteScreenshot(file);
}

bool Renderer::WriteScreenshot(const std::filesystem::path& file) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (_window->HasContext()) _window->MakeCurrent();
    if (!_window->HasContext() || !_rendered || !_device->ReadFrame(rgba, w, h)) {
        Log::Warning("[Render] No frame to save as {}: nothing was rendered", file.string());
        return false;
    }
    // Bytes 3, 7, 11 and so on are alpha. Blending may have left any value there, and the PNG
    // would be see-through in those places.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    if (file.has_parent_path()) {
        std::error_code ec;
        // An error is not reported at this point; a folder that could not be made shows up as a
        // failed write below.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    if (!stbi_write_png(file.string().c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("[Render] Could not write the screenshot {}", file.string());
        return false;
    }
    Log::Info("[Render] Screenshot {}x{} written to {}", w, h, file.string());
    return true;
}

} // namespace Engine
