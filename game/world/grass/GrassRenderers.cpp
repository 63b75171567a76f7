/*
 * Draws grass as single blades, as shells over a terrain or as fur on a mesh, and puts a
 * splat-mapped material on a terrain. Blades and shells do their heavy work when enabled: they
 * build a mesh, an instance buffer and a private material copy, and Update then only tests
 * visibility, refreshes a few shader values and issues one instanced draw. Fur instead creates
 * child objects that the ordinary mesh renderer draws. Shells and the binder change the terrain's
 * own look, so they remember the earlier state and put it back on release.
 */
#include "game/world/grass/GrassRenderers.h"

#include "game/world/grass/GrassRendering.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Frustum.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Frostmere {
namespace {

constexpr float TwoPi = 6.28318530718f;
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Packs the direction into x and y, speed into z and strength into w. The direction is normalised
// so that its length does not act as a second strength: (3, 4) becomes (0.6, 0.8). A near-zero
// direction gives (0, 0), since normalising it would divide by zero.
Engine::Vector4 WindVector(const Engine::Vector2& direction, float speed, float strength) {
    const Engine::Vector2 d = glm::length(direction) > 1e-6f ? glm::normalize(direction) : Engine::Vector2(0);
    return {d.x, d.y, speed, strength};
}

// Null when there is no renderer or no main camera yet. Callers store the result and ask again in
// Update while it is empty.
Engine::Camera* MainCamera(Engine::Runtime& runtime) {
    auto* renderer = runtime.GetSystem<Engine::Renderer>();
    return renderer ? renderer->MainCamera() : nullptr;
}

// Whether a box is drawn by the camera: inside its view, and within reach when sqrReach > 0.
bool BoxVisible(Engine::Renderer& renderer, Engine::Camera* camera, const Engine::Bounds& box, float sqrReach) {
    // Without a camera there is nothing to test against, so the box counts as visible.
    if (!camera) return true;
    GrassFrameView view;
    GrassRendering::CameraView(renderer, camera, view);
    if (sqrReach > 0) {
        // Clamping the camera position to the box gives the box's nearest point. For a box from x
        // = 0 to 100 and a camera at x = 130 the squared distance is 900, and from inside the box
        // it is 0.
        const Engine::Vector3 d = glm::clamp(view.cameraPosition, box.min, box.max) - view.cameraPosition;
        if (glm::dot(d, d) > sqrReach) return false;
    }
    return view.frustum.Intersects(box);
}

} // namespace

// Inserts separators from the right, so the positions still to come are not shifted. For 1234567
// the commas go in at 4 and then at 1, giving 1,234,567. The sign is added last so that it is not
// counted as a digit.
std::string FormatCount(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

// Reads one of four interleaved weights per texel, stored row by row along z. An empty or too
// short map gives 0. The layer is not checked here, so the caller must pass 0 to 3.
float SampleAlphamapBilinear(const std::vector<float>& alphamap, int w, int h, int layer, float nx, float nz) {
    if (w < 1 || h < 1 || alphamap.size() < static_cast<std::size_t>(w) * h * 4) return 0;
    // The range 0 to 1 runs from the first texel to the last, hence w - 1. With w = 5, nx = 0.3
    // gives gx = 1.2, so texels 1 and 2 are mixed with 0.2 of the second.
    const float gx = static_cast<float>(w - 1) * nx, gz = static_cast<float>(h - 1) * nz;
    const int x0 = std::clamp(static_cast<int>(std::floor(gx)), 0, w - 1),
              z0 = std::clamp(static_cast<int>(std::floor(gz)), 0, h - 1);
    // On the last texel the neighbour is the texel itself. Together with the clamped fractions,
    // this makes positions outside 0 to 1 return the edge value.
    const int x1 = std::min(x0 + 1, w - 1), z1 = std::min(z0 + 1, h - 1);
    const float fx = Clamp01(gx - static_cast<float>(x0)), fz = Clamp01(gz - static_cast<float>(z0));
    const auto at = [&](int x, int z) {
        return alphamap[(static_cast<std::size_t>(z) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4 +
                        static_cast<std::size_t>(layer)];
    };
    return Lerp(Lerp(at(x0, z0), at(x1, z0), fx), Lerp(at(x0, z1), at(x1, z1), fx), fz);
}

// A TerrainRenderer component, if there is one, decides over the terrain's own flag.
// SetTerrainSurfaceDrawn chooses the same way, so a state read here goes back to where it came
// from.
bool TerrainSurfaceDrawn(Engine::Terrain& terrain) {
    if (auto* r = terrain.GetGameObject().GetComponent<Engine::TerrainRenderer>()) return r->Enabled();
    return terrain.DrawsItself();
}

void SetTerrainSurfaceDrawn(Engine::Terrain& terrain, bool drawn) {
    if (auto* r = terrain.GetGameObject().GetComponent<Engine::TerrainRenderer>()) r->SetEnabled(drawn);
    else terrain.SetDrawsItself(drawn);
}

// ---- blades --------------------------------------------------------------------------------

Engine::MeshPtr GrassBladeRenderer::BuildBladeMesh(int segmentCount) {
    // One row would divide by zero below; a blade needs a base and a tip row.
    const int S = std::max(segmentCount, 2);
    auto mesh = std::make_shared<Engine::Mesh>();
    for (int i = 0; i < S; ++i) {
        // Runs from 0 at the base to 1 at the top while the half width shrinks from 0.5 to 0. With
        // three rows the half widths are 0.5, 0.25 and 0. The mesh is one unit high and wide at
        // the base, so the record's height and width can act as scale factors.
        const float t = static_cast<float>(i) / static_cast<float>(S - 1);
        mesh->positions.push_back({-0.5f * (1 - t), t, 0});
        mesh->uvs.push_back({0, t});
        mesh->positions.push_back({0.5f * (1 - t), t, 0});
        mesh->uvs.push_back({1, t});
    }
    mesh->positions.push_back({0, 1, 0});
    mesh->uvs.push_back({0.5f, 1});
    mesh->normals.assign(mesh->positions.size(), Engine::Vector3(0, 0, -1));
    const auto s = static_cast<std::uint32_t>(S);
    // Row k owns vertices 2k and 2k + 1, and each pair of neighbouring rows gives two triangles.
    // The single vertex added after the rows has index 2S and closes the blade. Three rows give 12
    // + 3 = 15 indices.
    for (std::uint32_t k = 0; k + 1 < s; ++k)
        mesh->indices.insert(mesh->indices.end(), {2 * k, 2 * k + 2, 2 * k + 1, 2 * k + 1, 2 * k + 2, 2 * k + 3});
    mesh->indices.insert(mesh->indices.end(), {2 * s - 2, 2 * s, 2 * s - 1});
    mesh->Apply();
    return mesh;
}

// Splits the terrain into square cells and tries one randomly shifted blade in each, which avoids
// both visible rows and large gaps. Steep ground and too short grass drop the candidate, so the
// result can be empty. Positions are in world space, with P as the terrain's corner.
std::vector<GrassData> GrassBladeRenderer::BuildGrassBuffer(const Engine::TerrainData& data, const Engine::Vector3& P,
                                                            Engine::Random& random) const {
    const Engine::Vector3 W = data.Size();
    // A density of 10 gives a spacing of about 0.316 m, and so 316 cells along 100 m. The floor of
    // 0.01 keeps zero or negative densities out of the root and limits the spacing to 10 m.
    const float spacing = 1.0f / std::sqrt(std::max(_density, 0.01f));
    const int countX = std::max(1, static_cast<int>(std::floor(W.x / spacing)));
    const int countZ = std::max(1, static_cast<int>(std::floor(W.z / spacing)));
    const auto& alpha = data.Alphamap();
    const int a = data.AlphamapResolution();
    // Does the range check that SampleAlphamapBilinear leaves to its caller. When it fails, blend
    // stays 0 and every blade gets the first layer's size.
    const bool layerValid = _suppressedLayerIndex >= 0 && _suppressedLayerIndex < Engine::TerrainData::SplatLayers && a > 0 &&
                            alpha.size() >= static_cast<std::size_t>(a) * a * 4;
    std::vector<GrassData> blades;
    for (int j = 0; j < countX; ++j)
        for (int k = 0; k < countZ; ++k) {
            // Drawn before any test, so a rejected cell uses two random numbers and a kept one
            // four. Changing a filter therefore also moves the blades that come after it.
            const float rx = random.Value(), rz = random.Value();
            // Stays 0.01 inside the far edge, so nx remains below 1. The terrain must be at least
            // that wide, because std::clamp needs its lower limit not to exceed the upper one.
            const float x = std::clamp(P.x + spacing * (static_cast<float>(j) + rx), P.x, P.x + W.x - 0.01f);
            const float z = std::clamp(P.z + spacing * (static_cast<float>(k) + rz), P.z, P.z + W.z - 0.01f);
            const float nx = (x - P.x) / W.x, nz = (z - P.z) / W.z;
            const Engine::Vector3 n = data.GetInterpolatedNormal(nx, nz);
            // The y of a unit normal is the cosine of the slope, so a minimum of 0.7 rejects
            // ground steeper than about 45.6 degrees.
            if (n.y < _minNormalY) continue;
            // Goes from 0 to 1 as the layer's weight passes from fade start to fade end: with 0
            // and 0.3, a weight of 0.15 gives 0.5. The minimum divisor of 0.001 turns equal limits
            // into a near-hard step instead of a division by zero.
            float blend = 0;
            if (layerValid)
                blend = Clamp01((SampleAlphamapBilinear(alpha, a, a, _suppressedLayerIndex, nx, nz) - _layer2FadeStart) /
                                std::max(_layer2FadeEnd - _layer2FadeStart, 0.001f));
            const float h = Lerp(_bladeHeight, _layer2BladeHeight, blend);
            // Tests the blended height before the random variation, so a blade that passes can
            // still end up shorter than the minimum.
            if (h < _minBladeHeight) continue;
            const float r = random.Value(), f = random.Value();
            GrassData blade;
            blade.position = {x, P.y + data.GetInterpolatedHeight(nx, nz), z};
            // A variation of 0.4 scales the height by 0.8 to 1.2. The same r is stored in the
            // record, so the shader's random value goes up and down with the blade's height.
            blade.height = h * Lerp(1 - _heightVariation / 2, 1 + _heightVariation / 2, r);
            blade.width = Lerp(_bladeWidth, _layer2BladeWidth, blend);
            blade.facing = f * TwoPi;
            blade.random = r;
            blade.terrainNormalY = n.y;
            blade.layer2Blend = blend;
            blades.push_back(blade);
        }
    return blades;
}

// The placeholder is bound first because BuildAll can return early, and the source material then
// still has a buffer.
void GrassBladeRenderer::OnEnable() {
    _mainCamera = MainCamera(GetRuntime());
    BindPlaceholder();
    BuildAll();
}

// One zeroed blade on the material itself, so that nothing drawing with it lacks the buffer.
void GrassBladeRenderer::BindPlaceholder() {
    if (!_grassMaterial) return;
    if (!_placeholder) {
        _placeholder = std::make_shared<Engine::InstanceBuffer>();
        _placeholder->SetRecords(std::vector<float>(9, 0.0f), 9);
    }
    _grassMaterial->SetBuffer(GrassDataBufferName, _placeholder);
}
void GrassBladeRenderer::OnDisable() { Release(); }
void GrassBladeRenderer::OnDestroy() { Release(); }

// Drops what BuildAll made but keeps the terrain reference and the placeholder. A second call does
// nothing more, which matters because both disabling and destroying come here.
void GrassBladeRenderer::Release() {
    _grassBuffer.reset();
    _bladeMesh.reset();
    _mpb.reset();
    _bladeCount = 0;
}

// Releases first, so each early return below leaves Update with nothing to draw rather than with
// an old field.
void GrassBladeRenderer::BuildAll() {
    Release();
    // A terrain that was assigned beforehand wins over the one on this object.
    if (!_terrain) _terrain = GetGameObject().GetComponent<Engine::Terrain>();
    auto* terrain = _terrain.Get();
    if (!terrain || !terrain->Data()) {
        Engine::Log::Warning("[GrassBladeRenderer] No Terrain assigned.");
        return;
    }
    if (!_grassMaterial) {
        Engine::Log::Warning("[GrassBladeRenderer] No Grass Material assigned.");
        return;
    }
    // Nobody will see blades in a run that draws no frames: build none.
    auto* renderer = GetRuntime().GetSystem<Engine::Renderer>();
    if (!renderer || !renderer->IsDrawing()) return;
    if (!renderer->SupportsInstancing()) {
        Engine::Log::Warning("[GrassBladeRenderer] GPU instancing not supported on this platform.");
        return;
    }
    _bladeMesh = BuildBladeMesh(_segmentCount);
    // Drawn from the runtime's shared source: the meadow differs from build to build.
    const Engine::Vector3 P = terrain->Position();
    std::vector<GrassData> blades = BuildGrassBuffer(*terrain->Data(), P, GetRuntime().GetRandom());
    _bladeCount = static_cast<int>(blades.size());
    Engine::Log::Info("[GrassBladeRenderer] Spawned {} blades.", FormatCount(_bladeCount));
    const Engine::Vector3 W = terrain->Data()->Size();
    // The extra 10 is split between top and bottom: a terrain 20 high gets a box from 5 below its
    // base to 5 above its top, leaving room for blades that stand above the ground.
    _terrainBounds = Engine::Bounds::FromCenterExtents(P + W * 0.5f, (W + Engine::Vector3(0, 10, 0)) * 0.5f);
    _windVector = WindVector(_windDirection, _windSpeed, _windStrength);
    _sqrMaxDrawDistance = _maxDrawDistance * _maxDrawDistance;
    // Leaves the buffer and the material copy null, which is what Update checks.
    if (_bladeCount == 0) return;
    std::vector<float> records(blades.size() * 9);
    // Needs GrassData to be exactly nine packed floats: three for the position and six single
    // values. A new field there means changing the 9 here, in SetRecords and in the placeholder,
    // as well as the shader's layout.
    std::memcpy(records.data(), blades.data(), records.size() * sizeof(float));
    _grassBuffer = std::make_shared<Engine::InstanceBuffer>();
    _grassBuffer->SetRecords(std::move(records), 9);
    // Indices per blade, then the number of blades. The three zeros start the draw at the
    // beginning of the buffers.
    _argsBuffer = {static_cast<std::uint32_t>(_bladeMesh->indices.size()), static_cast<std::uint32_t>(_bladeCount), 0, 0, 0};
    // The keyword, the buffer and the values below belong to this field alone, so they go on a
    // copy and not on the source material.
    _mpb = _grassMaterial->Copy();
    _mpb->EnableKeyword("GRASS_BLADE");
    _mpb->doubleSided = true;
    _mpb->SetBuffer(GrassDataBufferName, _grassBuffer);
    _mpb->Values().SetFloat("_MaxDistance", _maxDrawDistance);
    _mpb->Values().SetVector("_WindParams", _windVector);
}

void GrassBladeRenderer::Update() {
    if (!_grassBuffer || !_bladeMesh || !_mpb) return;
    auto* renderer = GetRuntime().GetSystem<Engine::Renderer>();
    if (!renderer) return;
    if (!_mainCamera) _mainCamera = renderer->MainCamera();
    // Tests the whole field as one box. BoxVisible takes a reach of 0 as no limit, so a draw
    // distance of 0 is passed as 1e-6, a reach of 1 mm.
    if (!BoxVisible(*renderer, _mainCamera.Get(), _terrainBounds, std::max(_sqrMaxDrawDistance, 1e-6f))) return;
    _mpb->Values().SetFloat("_Time", static_cast<float>(GetTime().GameSeconds()));
    renderer->DrawMeshInstanced(_bladeMesh, _mpb, _mpb->GetBuffer(GrassDataBufferName), _terrainBounds, GetGameObject().Layer(),
                                _argsBuffer);
}

// ---- shells --------------------------------------------------------------------------------

Engine::MeshPtr GrassShellsRenderer::BuildGridMesh(const Engine::TerrainData& data, const Engine::Vector3& P, int resolution) {
    // Builds an N by N grid in world space that follows the terrain's height, with u along x and v
    // along z. At least 2 per side are needed, since the steps are divided by N - 1.
    const int N = std::max(resolution, 2);
    const Engine::Vector3 W = data.Size();
    auto mesh = std::make_shared<Engine::Mesh>();
    mesh->positions.reserve(static_cast<std::size_t>(N) * N);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(N - 1),
                        v = static_cast<float>(i) / static_cast<float>(N - 1);
            mesh->positions.push_back({P.x + u * W.x, P.y + data.GetInterpolatedHeight(u, v), P.z + v * W.z});
            mesh->uvs.push_back({u, v});
            mesh->normals.push_back(data.GetInterpolatedNormal(u, v));
        }
    mesh->indices.reserve(static_cast<std::size_t>(N - 1) * (N - 1) * 6);
    for (int i = 0; i + 1 < N; ++i)
        for (int j = 0; j + 1 < N; ++j) {
            // a is the cell's first corner and a + n the one above it in the next row. Each cell
            // gives two triangles, so N = 3 makes 9 vertices, 4 cells and 24 indices.
            const auto a = static_cast<std::uint32_t>(i * N + j), n = static_cast<std::uint32_t>(N);
            mesh->indices.insert(mesh->indices.end(), {a, a + n, a + 1, a + 1, a + n, a + n + 1});
        }
    // A side of 255 gives 65025 vertices and still uses 16-bit indices, while 256 gives 65536 and
    // switches to 32-bit ones.
    mesh->SetIndexFormat(mesh->positions.size() > 65535 ? Engine::IndexFormat::UInt32 : Engine::IndexFormat::UInt16);
    mesh->Apply();
    return mesh;
}

void GrassShellsRenderer::OnEnable() {
    _mainCamera = MainCamera(GetRuntime());
    if (!_terrain) _terrain = GetGameObject().GetComponent<Engine::Terrain>();
    if (auto* terrain = _terrain.Get()) {
        // Must be read before the surface is hidden, or the saved state would always be "not
        // drawn" and the terrain would stay hidden afterwards.
        _terrainDrawWasOn = TerrainSurfaceDrawn(*terrain);
        SetTerrainSurfaceDrawn(*terrain, false);
        _holdsTerrain = true;
    }
    BuildAll();
}

// Works once per enable. Disabling and then destroying both call it, and the cleared flag keeps
// the second call from overwriting a state set in between.
void GrassShellsRenderer::RestoreTerrain() {
    if (_holdsTerrain)
        if (auto* terrain = _terrain.Get()) SetTerrainSurfaceDrawn(*terrain, _terrainDrawWasOn);
    _holdsTerrain = false;
}

void GrassShellsRenderer::OnDisable() {
    RestoreTerrain();
    Release();
}
void GrassShellsRenderer::OnDestroy() {
    RestoreTerrain();
    Release();
}

void GrassShellsRenderer::Release() {
    _gridMesh.reset();
    _shellIndices.reset();
    _mpb.reset();
}

void GrassShellsRenderer::BuildAll() {
    Release();
    auto* terrain = _terrain.Get();
    if (!terrain || !terrain->Data() || !_grassMaterial) return;
    const Engine::Vector3 P = terrain->Position(), W = terrain->Data()->Size();
    _gridMesh = BuildGridMesh(*terrain->Data(), P, _meshResolution);
    _terrainBounds = Engine::Bounds::FromCenterExtents(P + W * 0.5f, (W + Engine::Vector3(0, _shellHeight + 10, 0)) * 0.5f);
    // One instance per shell, whose only record is its number as a float: three shells give 0, 1,
    // 2. The same grid is drawn for each of them, and the number tells the shader which layer it
    // is.
    const int shells = std::max(_shellCount, 0);
    std::vector<float> indices(static_cast<std::size_t>(shells));
    for (int i = 0; i < shells; ++i) indices[static_cast<std::size_t>(i)] = static_cast<float>(i);
    _shellIndices = std::make_shared<Engine::InstanceBuffer>();
    _shellIndices->SetRecords(std::move(indices), 1);
    _argsBuffer = {static_cast<std::uint32_t>(_gridMesh->indices.size()), static_cast<std::uint32_t>(shells), 0, 0, 0};
    _mpb = _grassMaterial->Copy();
    _mpb->EnableKeyword("GRASS_SHELL");
    _mpb->Values().SetFloat("_ShellCount", static_cast<float>(shells));
    _mpb->Values().SetFloat("_ShellHeight", _shellHeight);
    _mpb->Values().SetVector("_WindParams", WindVector(_windDirection, _windSpeed, _windStrength));
}

void GrassShellsRenderer::Update() {
    if (!_gridMesh || !_mpb || !_shellIndices) return;
    auto* renderer = GrassRendering::DrawingRenderer(GetRuntime());
    if (!renderer) return;
    if (!_mainCamera) _mainCamera = renderer->MainCamera();
    // A reach of 0 skips the distance test, so shells are dropped only when the terrain's box is
    // out of view.
    if (!BoxVisible(*renderer, _mainCamera.Get(), _terrainBounds, 0)) return;
    // Sent again each frame, so changed wind fields take effect at once. Shell count, shell height
    // and mesh resolution are used only in BuildAll and need a new build.
    _mpb->Values().SetVector("_WindParams", WindVector(_windDirection, _windSpeed, _windStrength));
    _mpb->Values().SetFloat("_Time", static_cast<float>(GetTime().GameSeconds()));
    renderer->DrawMeshInstanced(_gridMesh, _mpb, _shellIndices, _terrainBounds, GetGameObject().Layer(), _argsBuffer);
}

// ---- fur -----------------------------------------------------------------------------------

void GrassFurRenderer::Rebuild() {
    // Comes before the checks, so a rebuild without a material or mesh still removes the old
    // shells.
    DestroyShells();
    auto* own = GetGameObject().GetComponent<Engine::MeshRenderer>();
    if (!_grassMaterial || !own || !own->GetMesh()) return;
    for (int i = 0; i < _shellCount; ++i) {
        auto& shell = GetGameObject().CreateChild("Shell_" + std::to_string(i));
        // Every shell needs its own copy because _ShellIndex differs between them. The mesh is
        // shared with the object's own renderer.
        auto material = _grassMaterial->Copy();
        material->EnableKeyword("GRASS_FUR");
        material->Values().SetFloat("_ShellIndex", static_cast<float>(i));
        material->Values().SetFloat("_ShellCount", static_cast<float>(_shellCount));
        shell.AddComponent<Engine::MeshRenderer>(own->GetMesh(), material);
        _shells.emplace_back(&shell);
    }
}

void GrassFurRenderer::DestroyShells() {
    for (auto& shell : _shells)
        if (auto* o = shell.Get()) Engine::Destroy(*o);
    _shells.clear();
    // Leftovers from an earlier build that were not recorded go too.
    const auto& children = GetGameObject().Children();
    // Goes backwards so that a child leaving the list during the loop would not shift those still
    // to be visited.
    for (std::size_t i = children.size(); i-- > 0;) {
        auto& child = *children[i];
        // Matches any child whose name begins with "Shell_", whoever created it, so that prefix is
        // reserved on this object. Shells already destroyed through the list above may still be
        // among the children and are skipped.
        if (child.Name().rfind("Shell_", 0) == 0 && !child.IsDestroyRequested()) Engine::Destroy(child);
    }
}

// ---- splat binder ----------------------------------------------------------------------------

void GrassTerrainSplatmapBinder::OnEnable() {
    _terrain = GetGameObject().GetComponent<Engine::Terrain>();
    Bind();
}

void GrassTerrainSplatmapBinder::Bind() {
    auto* terrain = _terrain.Get();
    auto* surface = GetGameObject().GetComponent<Engine::TerrainRenderer>();
    if (!terrain || !_sourceMaterial || !surface) return;
    const Engine::MaterialPtr current = surface->GetMaterial();
    // On a repeated Bind the surface already shows the binder's instance, so the splat map is
    // taken from the material that was there before it.
    const Engine::MaterialPtr& before = current == _instance && _previous ? _previous : current;
    Engine::TexturePtr splat = before ? before->Values().GetTexture("_LayerControl") : nullptr;
    if (!splat || !terrain->Data() || terrain->Data()->AlphamapResolution() <= 0) {
        Engine::Log::Warning("[GrassTerrainSplatmapBinder] No alphamap found on terrain.");
        return;
    }
    // The instance is reused while the shader stays the same, so the surface keeps pointing at the
    // same material when Bind runs again.
    if (!_instance || _instance->Shader() != _sourceMaterial->Shader())
        _instance = std::make_shared<Engine::Material>(_sourceMaterial->Shader());
    // Every property of the source, then the splat map.
    *_instance = *_sourceMaterial;
    // Has to follow the assignment above, which replaces every property, including a splat map set
    // by an earlier Bind.
    _instance->Values().SetTexture("_LayerControl", splat);
    _instance->Values().SetVector("_LayerControl_ST", {1, 1, 0, 0});
    // When the surface already shows the instance, storing it would lose the material that
    // ReleaseInstance has to give back.
    if (current != _instance) _previous = current;
    surface->SetMaterial(_instance);
}

// Restores the old material only while the surface still shows the instance, so one that other
// code has set since then stays in place.
void GrassTerrainSplatmapBinder::ReleaseInstance() {
    // The terrain gets back the material it had, not a destroyed copy.
    if (auto* surface = GetGameObject().GetComponent<Engine::TerrainRenderer>();
        surface && _instance && surface->GetMaterial() == _instance)
        surface->SetMaterial(_previous);
    _instance.reset();
    _previous.reset();
}

} // namespace Frostmere
