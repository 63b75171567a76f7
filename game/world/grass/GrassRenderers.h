#pragma once
// Grass without streaming: blades scattered once over a whole terrain, shells stacked over a
// grid that follows it, fur shells over an ordinary mesh, and the binder that hands the
// terrain a material reading its splat map.
#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/InstanceBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/terrain/Terrain.h"

#include <string>
#include <vector>

namespace Engine {
class TerrainRenderer;
}

namespace Frostmere {

// One blade: also its GPU record, nine little-endian floats back to back.
struct GrassData {
    Engine::Vector3 position;
    float facing;          // radians about the vertical
    float height, width;   // metres
    float random;          // 0..1
    float terrainNormalY;
    float layer2Blend;     // 0..1 towards the layer-2 size
};
static_assert(sizeof(GrassData) == 36);

// Bilinear weight of one layer of a w × h map of four weights a texel at normalised (nx, nz).
float SampleAlphamapBilinear(const std::vector<float>& alphamap, int w, int h, int layer, float nx, float nz);
// Whether the terrain's own surface is drawn (its splat renderer, when it has one).
bool TerrainSurfaceDrawn(Engine::Terrain& terrain);
void SetTerrainSurfaceDrawn(Engine::Terrain& terrain, bool drawn);

class GrassBladeRenderer final : public Engine::Component {
public:
    static constexpr const char* GrassDataBufferName = "_GrassDataBuffer";

    Engine::Ref<Engine::Terrain> _terrain;
    float _density = 4;
    float _maxDrawDistance = 50;
    Engine::MaterialPtr _grassMaterial;
    int _segmentCount = 3;
    float _heightVariation = 0.4f;
    float _bladeHeight = 0.3f, _bladeWidth = 0.05f;
    float _layer2BladeHeight = 0.15f, _layer2BladeWidth = 0.04f;
    float _minBladeHeight = 0.05f;
    Engine::Vector2 _windDirection{1, 0.3f};
    float _windSpeed = 1, _windStrength = 0.08f;
    float _minNormalY = 0.7f;
    int _suppressedLayerIndex = 1;
    float _layer2FadeStart = 0.2f, _layer2FadeEnd = 0.6f;

    // The blade: S rows of vertex pairs narrowing to the tip; fewer than 2 rows count as 2.
    static Engine::MeshPtr BuildBladeMesh(int segmentCount);
    // Every blade over a terrain (position P, data) drawn from random.
    std::vector<GrassData> BuildGrassBuffer(const Engine::TerrainData& data, const Engine::Vector3& position,
                                            Engine::Random& random) const;
    void BuildAll();
    int BladeCount() const { return _bladeCount; }
    const Engine::Bounds& TerrainBounds() const { return _terrainBounds; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    const char* TypeName() const override { return "GrassBladeRenderer"; }

private:
    void Release();
    void BindPlaceholder();
    Engine::InstanceBufferPtr _placeholder; // kept while it may be bound to the material
    Engine::InstanceBufferPtr _grassBuffer;
    Engine::IndirectDrawArgs _argsBuffer;
    Engine::MeshPtr _bladeMesh;
    int _bladeCount = 0;
    Engine::MaterialPtr _mpb;  // the draw's own values
    Engine::Bounds _terrainBounds;
    Engine::Ref<Engine::Camera> _mainCamera;
    float _sqrMaxDrawDistance = 0;
    Engine::Vector4 _windVector{0};
};

class GrassShellsRenderer final : public Engine::Component {
public:
    Engine::Ref<Engine::Terrain> _terrain;
    int _meshResolution = 96;
    Engine::MaterialPtr _grassMaterial;
    int _shellCount = 12;
    float _shellHeight = 0.4f;
    Engine::Vector2 _windDirection{1, 0.3f};
    float _windSpeed = 1, _windStrength = 0.08f;

    // N × N vertices following the terrain; 32-bit indices past 65,535 vertices.
    static Engine::MeshPtr BuildGridMesh(const Engine::TerrainData& data, const Engine::Vector3& position, int resolution);
    void BuildAll();
    const Engine::MeshPtr& GridMesh() const { return _gridMesh; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    const char* TypeName() const override { return "GrassShellsRenderer"; }

private:
    void Release();
    void RestoreTerrain();
    Engine::IndirectDrawArgs _argsBuffer;
    Engine::InstanceBufferPtr _shellIndices;
    Engine::MeshPtr _gridMesh;
    Engine::Bounds _terrainBounds;
    Engine::Ref<Engine::Camera> _mainCamera;
    Engine::MaterialPtr _mpb;
    bool _terrainDrawWasOn = true;
    bool _holdsTerrain = false;
};

class GrassFurRenderer final : public Engine::Component {
public:
    Engine::MaterialPtr _grassMaterial;
    int _shellCount = 10;

    void Rebuild();
    void DestroyShells();
    const std::vector<Engine::Ref<Engine::GameObject>>& Shells() const { return _shells; }

    void OnEnable() override { Rebuild(); }
    void OnDisable() override { DestroyShells(); }
    const char* TypeName() const override { return "GrassFurRenderer"; }

private:
    std::vector<Engine::Ref<Engine::GameObject>> _shells;
};

class GrassTerrainSplatmapBinder final : public Engine::Component {
public:
    Engine::MaterialPtr _sourceMaterial;

    void Bind();
    void Rebind() { Bind(); }
    // Puts the terrain's previous material back and drops the copy.
    void ReleaseInstance();
    const Engine::MaterialPtr& Instance() const { return _instance; }

    void OnEnable() override;
    void OnDisable() override { ReleaseInstance(); }
    void OnDestroy() override { ReleaseInstance(); }
    const char* TypeName() const override { return "GrassTerrainSplatmapBinder"; }

private:
    Engine::Ref<Engine::Terrain> _terrain;
    Engine::MaterialPtr _instance;
    Engine::MaterialPtr _previous;  // the terrain's template before the binder took over
};

// "1,234,567": counts in log lines.
std::string FormatCount(long long value);

} // namespace Frostmere
