#pragma once
// Private to engine/render: the CPU half of a frame. Every camera's view is culled, sorted into
// draw lists, and its particles built as billboards; instance data is packed for the buffers
// whose GPU copy is stale. The GL device then submits the prepared frame as it is.
#include "engine/render/Camera.h"
#include "engine/render/IPoseSource.h"
#include "engine/render/InstanceBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Engine::RenderDetail {

constexpr int InstanceFloats = 20;  // matrix 16, colour 4

// Floats one instance takes on the GPU: a matrix and a colour, or the buffer's own records.
inline int GpuInstanceFloats(const InstanceBuffer& buffer) {
    return buffer.FloatsPerRecord() > 0 ? buffer.FloatsPerRecord() : InstanceFloats;
}
constexpr int BillboardFloats = 9;  // position 3, uv 2, colour 4
constexpr int UiFloats = 11;        // position 3, uv 2, colour 4, occluder coordinates 2
constexpr int OccluderUnit = 7;     // the texture unit UI batches read their occluder from

enum class DrawKind : std::uint8_t { Mesh, Instanced, Terrain };

struct DrawItem {
    DrawKind kind;
    const Material* material;
    const Mesh* mesh;
    const InstanceBuffer* buffer;
    std::optional<IndirectDrawArgs> args;
    Matrix4 model;
    float distance;
    std::uint32_t firstBone = 0, boneCount = 0;  // in the pass's bone palette
};

struct ImmediateDraw {
    MeshPtr mesh;
    MaterialPtr material;
    InstanceBufferPtr buffer;
    Bounds bounds;
    int layer;
    std::optional<IndirectDrawArgs> args;
};

struct UiBatch {
    std::vector<UiVertex> vertices;
    TexturePtr texture;
    TexturePtr occluder; // none: drawn whole
    Vector4 occluderUv{0, 0, 1, 1};
    std::vector<Vector2> occluderCoords;
};

// One camera's view of the frame.
struct Pass {
    Camera* camera = nullptr;
    TexturePtr target;
    int width = 0, height = 0;
    Matrix4 viewProjection{1};
    Vector3 position{0};
    Color clear;
    CameraClear clearFlags = CameraClear::SolidColor;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    std::vector<Matrix4> bones;
    struct BillboardRun {
        const Material* material;
        std::size_t first, count;  // vertices
    };
    std::vector<BillboardRun> billboards;
};

// The components a frame is drawn from, as the renderer has them registered.
struct FrameSources {
    const std::vector<Light*>& lights;
    const std::vector<MeshRenderer*>& meshes;
    const std::vector<InstancedRenderer*>& instanced;
    const std::vector<ParticleSystem*>& particles;
    const std::vector<TerrainRenderer*>& terrains;
    const IPoseSource* poseSource;
};

// Materials for what has none of its own.
struct DefaultMaterials {
    DefaultMaterials();
    Material particles{ShaderKind::Particles};
    Material ui{ShaderKind::Ui};
    Material uiOccluded{ShaderKind::Ui}; // the batches an occluder masks
    Material lit{ShaderKind::Lit};
};

// The poses a pass draws bodies at between physics steps, asked once a pass of the objects the
// source names; the lists keep their storage across frames.
class PoseLookup {
public:
    void Begin(const IPoseSource* source, float interpolation);
    // The matrix to draw the object with: its body's pose, its offset from the nearest posed
    // ancestor (posed is then true), or its transform.
    Matrix4 WorldMatrix(const GameObject& object, bool& posed);

private:
    struct Posed {
        const GameObject* object;
        Matrix4 pose;
        Matrix4 fromWorld;  // pose × the inverse of the object's transform, for its children
        bool fromWorldKnown;
    };
    Posed* PoseOf(const GameObject& object);
    const IPoseSource* _source = nullptr;
    float _interpolation = 0;
    bool _listed = false;
    std::vector<const GameObject*> _candidates;
    std::vector<Posed> _poses;
};

struct Frame {
    // Starts a frame: forgets the last one's passes, picks the light and packs the instance
    // data of the buffers `uploaded` says the GPU does not hold yet.
    void Begin(int width, int height, const SceneLighting& sceneLighting, const FrameSources& sources,
               const std::function<bool(const InstanceBuffer&)>& uploaded);
    // Adds the camera's pass; returns how many draws it culled.
    int AddPass(Camera& camera, const FrameSources& sources, float interpolation);

    std::vector<Pass> passes;
    // Passes of earlier frames keep their lists' storage for the next ones.
    std::vector<Pass> sparePasses;
    std::vector<float> billboards;
    std::vector<std::pair<InstanceBufferPtr, std::vector<float>>> instanceUploads;
    std::vector<ImmediateDraw> immediate;
    std::vector<UiBatch> ui;
    // Batches of earlier frames keep their storage for the next ones.
    std::vector<UiBatch> spareUi;
    void ClearUi() {
        for (auto& batch : ui) {
            batch.vertices.clear();
            batch.texture.reset();
            spareUi.push_back(std::move(batch));
        }
        ui.clear();
    }
    Vector3 lightDirection{0, -1, 0};
    Vector3 lightColor{0};
    SceneLighting lighting;
    int frameWidth = 0, frameHeight = 0;
    DefaultMaterials defaults;
    PoseLookup poses;
};

} // namespace Engine::RenderDetail
