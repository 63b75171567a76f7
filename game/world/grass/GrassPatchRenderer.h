#pragma once
// Covers a terrain with streamed grass patches: chunks around the main camera are generated on
// worker threads, collected within a frame budget, drawn with one instanced draw each when
// near and in view, and freed when far. Chunks under the interaction area are drawn with the
// interactive copy of the material, which reads the area's texture so the grass lies down
// where the sled went.
#include "game/world/grass/GrassPatchStreaming.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/terrain/Terrain.h"

#include <memory>

namespace Frostmere {

class GrassPatchRenderer final : public Engine::Component, public GrassPatchSettings {
public:
    Engine::Ref<Engine::Terrain> _terrain;  // the same object's terrain when empty
    Engine::MaterialPtr _grassMaterial;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "GrassPatchRenderer"; }

    // A manual rebuild.
    void BuildAll() { InitializeGrid(); }
    void LogStats() const;
    static bool IntersectsInteractionArea(const Engine::Bounds& bounds, const Engine::Vector3& position, float radius) {
        return GrassPatchStreaming::IntersectsInteractionArea(bounds, position, radius);
    }
    // The unit quad every patch is an instance of.
    static Engine::MeshPtr BuildQuadMesh();
    const GrassPatchStreaming* Streaming() const { return _streaming.get(); }

private:
    void InitializeGrid();
    void Release();
    void DrawLiveChunks();
    void RefreshSharedFrameState();

    std::unique_ptr<GrassPatchStreaming> _streaming;
    Engine::MeshPtr _quadMesh;
    Engine::MaterialPtr _interactiveMaterial, _farMaterial;
    Engine::Ref<Engine::Camera> _mainCamera;
    std::vector<GrassDraw> _draws;
};

} // namespace Frostmere
