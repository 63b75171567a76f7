/*
 * Connects grass streaming to the engine's component life cycle and draws the result.
 * InitializeGrid makes the quad, two material copies and the streaming object; each Update then
 * passes the camera's ground position to the streaming and draws the chunks it selects. The
 * frame's view and interaction area sit in one file-wide record that all grass renderers reuse.
 * Disabling or destroying the component releases everything, and enabling it builds the grid anew.
 */
#include "game/world/grass/GrassPatchRenderer.h"

#include "game/world/grass/GrassRenderers.h"
#include "game/world/grass/GrassRendering.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <chrono>

namespace Frostmere {
namespace {

constexpr const char* InteractiveKeyword = "_GRASS_INTERACTIVE";

// Read once a frame for every grass renderer of a runtime: the main camera's view and the
// interaction area the grass shaders read.
struct SharedFrame {
    const Engine::Runtime* runtime = nullptr;
    // No real frame has this number, so the first request fills the record.
    std::int64_t frame = -1;
    GrassFrameView view;
};
SharedFrame g_shared;

// A steady clock never jumps backwards, which the build budget's deadline relies on. Only
// differences between two readings mean anything.
double RealSeconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

} // namespace

Engine::MeshPtr GrassPatchRenderer::BuildQuadMesh() {
    auto mesh = std::make_shared<Engine::Mesh>();
    // The origin is the middle of the bottom edge, so scaling by a patch's width and height leaves
    // its base on the ground.
    mesh->positions = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}};
    mesh->uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh->normals.assign(4, Engine::Vector3(0, 0, -1));
    // Two triangles, six indices: the index count in each chunk's draw arguments must agree with
    // this.
    mesh->indices = {0, 2, 1, 1, 2, 3};
    mesh->Apply();
    return mesh;
}

void GrassPatchRenderer::OnEnable() {
    if (auto* renderer = GetRuntime().GetSystem<Engine::Renderer>()) _mainCamera = renderer->MainCamera();
    InitializeGrid();
}

void GrassPatchRenderer::OnDisable() { Release(); }
void GrassPatchRenderer::OnDestroy() { Release(); }

void GrassPatchRenderer::InitializeGrid() {
    // Starting from nothing lets BuildAll call this at any time; it also leaves the component
    // inert if a condition below fails.
    Release();
    if (!_terrain) _terrain = GetGameObject().GetComponent<Engine::Terrain>();
    auto* terrain = _terrain.Get();
    auto* jobs = GetRuntime().GetSystem<Engine::JobSystem>();
    // Inert without a terrain, a material, worker threads or anyone to see the grass.
    if (!terrain || !terrain->Data() || !_grassMaterial || !jobs || !GrassRendering::DrawingRenderer(GetRuntime())) return;
    _quadMesh = BuildQuadMesh();
    // Two copies are needed because near chunks draw with the keyword on and the others with it
    // off within the same frame.
    _interactiveMaterial = _grassMaterial->Copy();
    _interactiveMaterial->EnableKeyword(InteractiveKeyword);
    _farMaterial = _grassMaterial->Copy();
    _farMaterial->DisableKeyword(InteractiveKeyword);
    _streaming = std::make_unique<GrassPatchStreaming>(*jobs, &RealSeconds);
    // The component itself is passed as the settings, which the streaming copies. Later changes to
    // its fields reach the streaming only through another InitializeGrid.
    _streaming->InitializeGrid(*this, terrain->Data(), terrain->Position(), GetTime().GameSeconds());
    // This has to follow the streaming's InitializeGrid, which computes the wind vector.
    for (auto* m : {_interactiveMaterial.get(), _farMaterial.get()}) {
        m->Values().SetFloat("_MaxDistance", _maxDrawDistance);
        m->Values().SetVector("_WindParams", _streaming->WindVector());
    }
}

void GrassPatchRenderer::Release() {
    // Destroying the streaming waits for its running jobs. The chunk pointers left in _draws are
    // then stale, but DrawLiveChunks clears the list before using it.
    _streaming.reset();
    _quadMesh.reset();
    _interactiveMaterial.reset();
    _farMaterial.reset();
}

void GrassPatchRenderer::Update() {
    if (!_streaming || !_streaming->HasSlots() || !_quadMesh || !_grassMaterial) return;
    auto* renderer = GetRuntime().GetSystem<Engine::Renderer>();
    if (!renderer) return;
    // The camera may not have existed yet when the component was enabled, so the lookup is
    // repeated until one is found.
    if (!_mainCamera) _mainCamera = renderer->MainCamera();
    std::optional<Engine::Vector2> centre;
    if (auto* camera = _mainCamera.Get()) {
        const Engine::Vector3 p = camera->GetTransform().Position();
        centre = Engine::Vector2(p.x, p.z);
    }
    // Streaming goes first, so chunks collected in this frame are drawn at once and the draw list
    // never refers to one that was just freed.
    _streaming->Update(centre, GetTime().GameSeconds());
    DrawLiveChunks();
}

void GrassPatchRenderer::RefreshSharedFrameState() {
    const std::int64_t frame = static_cast<std::int64_t>(GetTime().FrameCount());
    // The runtime is compared as well as the frame number because two runtimes can be at the same
    // frame count. Whichever renderer asks first in a frame supplies the camera for the others.
    if (g_shared.runtime == &GetRuntime() && g_shared.frame == frame) return;
    g_shared.runtime = &GetRuntime();
    g_shared.frame = frame;
    auto* renderer = GetRuntime().GetSystem<Engine::Renderer>();
    GrassRendering::CameraView(*renderer, _mainCamera.Get(), g_shared.view);
    const auto& globals = renderer->Globals();
    g_shared.view.interactionPosition = globals.GetVector("_Position");
    g_shared.view.interactionRadius = globals.GetFloat("_OrthographicCamSize");
    // All three conditions must hold: the flag is on, the texture exists and the area has a size.
    // Otherwise every chunk draws with the far material.
    g_shared.view.hasInteractionRt = globals.GetFloat("_HasRT") > 0.5f && globals.GetTexture("_GlobalEffectRT") &&
                                     g_shared.view.interactionRadius > 0;
}

void GrassPatchRenderer::DrawLiveChunks() {
    if (_streaming->LiveChunkCount() <= 0) return;
    RefreshSharedFrameState();
    auto* renderer = GetRuntime().GetSystem<Engine::Renderer>();
    const float time = static_cast<float>(GetTime().GameSeconds());
    _interactiveMaterial->Values().SetFloat("_Time", time);
    _farMaterial->Values().SetFloat("_Time", time);
    _draws.clear();
    // SelectDraws appends raw pointers to live chunks, so the list is good only until the
    // streaming next updates or is released.
    _streaming->SelectDraws(g_shared.view, _draws);
    const int layer = GetGameObject().Layer();
    for (const auto& draw : _draws)
        renderer->DrawMeshInstanced(_quadMesh, draw.interactive ? _interactiveMaterial : _farMaterial, draw.chunk->patchBuffer,
                                    draw.chunk->bounds, layer, draw.chunk->argsBuffer);
}

void GrassPatchRenderer::LogStats() const {
    const int chunks = _streaming ? _streaming->LiveChunkCount() : 0;
    const int patches = _streaming ? _streaming->LivePatchCount() : 0;
    Engine::Log::Info("[GrassPatchRenderer] {} live chunks, {} patches.", chunks, FormatCount(patches));
}

} // namespace Frostmere
