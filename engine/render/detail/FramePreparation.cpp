/*
 * Turns the scene's registered components into a self-contained description of one frame for the
 * GL device to draw. Frame::Begin comes first: it recycles the previous passes, picks one light
 * and packs stale instance data. AddPass then runs once per camera and appends a Pass with culled,
 * sorted draw lists, bone matrices and runs into a billboard array shared by the passes.
 * PoseLookup supplies matrices for objects drawn between physics steps and is restarted for each
 * pass. Draw items hold raw pointers to meshes, materials and buffers, so those must outlive the
 * frame's submission.
 */
#include "engine/render/detail/FramePreparation.h"

#include "engine/core/GameObject.h"
#include "engine/render/Frustum.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TerrainRenderer.h"

#include <algorithm>

namespace Engine::RenderDetail {
namespace {

// The pose replaces position and rotation, while scale still comes from the transform. A point is
// scaled first, then rotated, then moved.
Matrix4 PoseMatrix(const GameObject& object, const Vector3& p, const Quaternion& q) {
    return glm::translate(Matrix4(1), p) * glm::mat4_cast(q) * glm::scale(Matrix4(1), object.GetTransform().LossyScale());
}

// The order of the opaque groups: the terrain, which most of a picture is, comes last.
int OpaqueRank(ShaderKind kind) {
    // Terrain ranks one past Grass and other kinds keep their enum value. A kind numbered above
    // Grass would tie with the terrain or sort after it.
    return kind == ShaderKind::Terrain ? static_cast<int>(ShaderKind::Grass) + 1 : static_cast<int>(kind);
}

} // namespace

// Must run before WorldMatrix in a pass, because the stored matrices belong to one interpolation
// value. If the source can list its candidates their poses are fetched here; if not, _listed is
// false and PoseOf asks the source object by object.
void PoseLookup::Begin(const IPoseSource* source, float interpolation) {
    _source = source;
    _interpolation = interpolation;
    _candidates.clear();
    _poses.clear();
    _listed = source && source->Candidates(_candidates);
    if (!_listed) return;
    for (const GameObject* o : _candidates) {
        Vector3 p;
        Quaternion q;
        // A candidate listed twice keeps its first entry.
        const bool known = std::any_of(_poses.begin(), _poses.end(), [o](const Posed& e) { return e.object == o; });
        if (!known && source->InterpolatedPose(*o, interpolation, p, q))
            _poses.push_back({o, PoseMatrix(*o, p, q), Matrix4(1), false});
    }
}

// Null means the object has no pose. The pointer leads into _poses, and without a list the next
// successful lookup overwrites the entry, so use it before asking again.
PoseLookup::Posed* PoseLookup::PoseOf(const GameObject& object) {
    if (_listed) {
        for (Posed& e : _poses)
            if (e.object == &object) return &e;
        return nullptr;
    }
    Vector3 p;
    Quaternion q;
    if (!_source->InterpolatedPose(object, _interpolation, p, q)) return nullptr;
    _poses.clear();
    _poses.push_back({&object, PoseMatrix(object, p, q), Matrix4(1), false});
    return &_poses.back();
}

Matrix4 PoseLookup::WorldMatrix(const GameObject& object, bool& posed) {
    const auto& t = object.GetTransform();
    posed = false;
    // A list that gave no poses settles the whole pass without walking up the parents. An empty
    // _poses alone proves nothing when the source gave no list, hence the test of _listed.
    if (!_source || (_listed && _poses.empty())) return t.LocalToWorld();
    // The nearest of the object and its ancestors with a pose.
    for (const GameObject* o = &object; o; o = o->Parent()) {
        Posed* found = PoseOf(*o);
        if (!found) continue;
        posed = true;
        if (o == &object) return found->pose;
        // A child of an interpolated body keeps its offset from that body.
        Posed& body = *found;
        if (!body.fromWorldKnown) {
            // What carries the body from its physics transform to its drawn pose. With unrotated
            // bodies, one standing at x = 10 and drawn at 9.5 gives a shift of -0.5, so a child at
            // x = 12 is drawn at 11.5. Kept in the entry so that listed siblings share one matrix
            // inverse.
            body.fromWorld = body.pose * glm::inverse(o->GetTransform().LocalToWorld());
            body.fromWorldKnown = true;
        }
        return body.fromWorld * t.LocalToWorld();
    }
    return t.LocalToWorld();
}

DefaultMaterials::DefaultMaterials() {
    particles.blend = BlendMode::Alpha;
    ui.blend = BlendMode::Alpha;
    // The engine's own materials are not tinted by global values.
    particles.SetColor({1, 1, 1, 1});
    ui.SetColor({1, 1, 1, 1});
    uiOccluded.blend = BlendMode::Alpha;
    uiOccluded.SetColor({1, 1, 1, 1});
    // The keyword enters the program key and becomes a #define, which gives this material a
    // program apart from the plain ui one although both use the same shader kind.
    uiOccluded.EnableKeyword("UI_OCCLUDED");
}

void Frame::Begin(int width, int height, const SceneLighting& sceneLighting, const FrameSources& sources,
                  const std::function<bool(const InstanceBuffer&)>& uploaded) {
    for (auto& pass : passes) {
        pass.opaque.clear();
        pass.transparent.clear();
        pass.bones.clear();
        pass.billboards.clear();
        // A spare pass must not keep a render target's texture alive.
        pass.target.reset();
        sparePasses.push_back(std::move(pass));
    }
    passes.clear();
    billboards.clear();
    instanceUploads.clear();
    frameWidth = width;
    frameHeight = height;
    lighting = sceneLighting;

    // The strongest light wins, and the first registered wins a tie. With no light the colour is
    // black and the direction still a unit vector.
    const Light* light = nullptr;
    for (auto* l : sources.lights)
        if (!light || l->intensity > light->intensity) light = l;
    lightColor = light ? Vector3(light->color.r, light->color.g, light->color.b) * light->intensity : Vector3(0);
    lightDirection = light ? glm::normalize(light->GetTransform().Forward()) : Vector3(0, -1, 0);

    // Instance data changes rarely; pack it here only for buffers whose GPU copy is stale.
    auto pack = [&](const InstanceBufferPtr& buffer) {
        if (uploaded(*buffer)) return;
        // Several renderers or immediate draws may share a buffer; it is packed once a frame.
        for (const auto& upload : instanceUploads)
            if (upload.first == buffer) return;
        if (buffer->FloatsPerRecord() > 0) {
            instanceUploads.emplace_back(buffer, buffer->Records());
            return;
        }
        // Records of 20 floats: instance 2 starts at float 40, with its matrix in 40 to 55 and its
        // colour in 56 to 59.
        std::vector<float> data(buffer->Count() * InstanceFloats);
        for (std::size_t i = 0; i < buffer->Count(); ++i) {
            float* v = &data[i * InstanceFloats];
            const float* m = glm::value_ptr(buffer->Matrices()[i]);
            std::copy(m, m + 16, v);
            const Color& c = buffer->Colors()[i];
            v[16] = c.r;
            v[17] = c.g;
            v[18] = c.b;
            v[19] = c.a;
        }
        instanceUploads.emplace_back(buffer, std::move(data));
    };
    for (auto* r : sources.instanced)
        if (r->InstanceCount() > 0) pack(r->Buffer());
    for (const auto& draw : immediate)
        if (draw.buffer && draw.buffer->Count() > 0) pack(draw.buffer);
}

int Frame::AddPass(Camera& camera, const FrameSources& sources, float interpolation) {
    int culled = 0;
    if (sparePasses.empty()) {
        passes.emplace_back();
    } else {
        // A recycled pass has empty lists but its old camera, size and matrices, so the lines
        // below must set each of those fields.
        passes.push_back(std::move(sparePasses.back()));
        sparePasses.pop_back();
    }
    Pass& pass = passes.back();
    pass.camera = &camera;
    pass.target = camera.targetTexture;
    pass.width = pass.target ? pass.target->Width() : frameWidth;
    pass.height = pass.target ? pass.target->Height() : frameHeight;
    const auto& ct = camera.GetTransform();
    pass.position = ct.Position();
    const Matrix4 view = camera.ViewMatrix();
    pass.viewProjection = camera.ProjectionMatrix(static_cast<float>(pass.width) / static_cast<float>(pass.height)) * view;
    pass.clear = camera.backgroundColor;
    pass.clearFlags = camera.clearFlags;
    const Frustum frustum(pass.viewProjection);

    // Culls by the world box, then files the draw by its material's blend mode. The distance is
    // taken to the centre of the box and serves the sorts below.
    auto push = [&](DrawKind kind, const Material* material, const Mesh* mesh, const InstanceBuffer* buffer,
                    const std::optional<IndirectDrawArgs>& args, const Matrix4& model, const Bounds& world) {
        if (!frustum.Intersects(world)) {
            ++culled;
            return;
        }
        const float distance = glm::length(world.Center() - pass.position);
        DrawItem item{kind, material, mesh, buffer, args, model, distance};
        if (material->blend == BlendMode::Opaque) pass.opaque.push_back(item);
        else pass.transparent.push_back(item);
    };

    poses.Begin(sources.poseSource, interpolation);
    for (auto* r : sources.meshes) {
        const auto& mesh = r->GetMesh();
        if (!mesh || mesh->indices.empty() || !camera.Renders(r->GetGameObject().Layer())) continue;
        const GameObject& object = r->GetGameObject();
        bool posed = false;
        const Matrix4 model = poses.WorldMatrix(object, posed);
        const Material* material = r->SharedMaterial() ? r->SharedMaterial().get() : &defaults.lit;
        if (!r->Skin() || !mesh->IsSkinned()) {
            // Most of a level stands still: its boxes are worked out again only when it moves.
            if (posed) {
                // The cached box is keyed by the transform's version, which does not describe an
                // interpolated pose, so a posed object gets a fresh box.
                push(DrawKind::Mesh, material, mesh.get(), nullptr, std::nullopt, model, mesh->GetBounds().Transformed(model));
                continue;
            }
            const auto& transform = object.GetTransform();
            auto& cached = r->CachedWorldBounds();
            if (!cached.valid || cached.transformVersion != transform.Version() || cached.meshId != mesh->Id() ||
                cached.meshVersion != mesh->Version())
                cached = {true, transform.Version(), mesh->Id(), mesh->Version(), mesh->GetBounds().Transformed(model)};
            push(DrawKind::Mesh, material, mesh.get(), nullptr, std::nullopt, model, cached.bounds);
            continue;
        }
        // A skinned mesh leaves its bind-pose bounds: cull by its bones, padded by the limbs' reach.
        const auto first = static_cast<std::uint32_t>(pass.bones.size());
        r->BonePalette(pass.bones);
        Bounds bounds = mesh->GetBounds();
        for (std::size_t i = first; i < pass.bones.size(); ++i) bounds.Encapsulate(Vector3(pass.bones[i][3]));
        // The padding is added in mesh space, before the model matrix: an object scaled by 2 gets
        // 1.2 units of slack in the world.
        bounds = Bounds::FromMinMax(bounds.min - Vector3(0.6f), bounds.max + Vector3(0.6f));
        // push does not report whether it kept the draw, so the list sizes are compared. If it was
        // culled, the bones just appended are taken off again; otherwise the new item is the last
        // of its list, which holds only until the sorts.
        const std::size_t before = pass.opaque.size() + pass.transparent.size();
        push(DrawKind::Mesh, material, mesh.get(), nullptr, std::nullopt, model, bounds.Transformed(model));
        if (pass.opaque.size() + pass.transparent.size() == before) {
            pass.bones.resize(first);
            continue;
        }
        DrawItem& item = material->blend == BlendMode::Opaque ? pass.opaque.back() : pass.transparent.back();
        item.firstBone = first;
        item.boneCount = static_cast<std::uint32_t>(pass.bones.size() - first);
    }
    for (auto* t : sources.terrains) {
        const auto& mesh = t->GetMesh();
        if (!mesh || mesh->indices.empty() || !camera.Renders(t->GetGameObject().Layer())) continue;
        const Matrix4 model = t->GetTransform().LocalToWorld();
        push(DrawKind::Terrain, t->GetMaterial().get(), mesh.get(), nullptr, std::nullopt, model,
             mesh->GetBounds().Transformed(model));
    }
    for (auto* r : sources.instanced) {
        const auto& mesh = r->GetMesh();
        if (!mesh || !r->GetMaterial() || r->InstanceCount() == 0 || !camera.Renders(r->GetGameObject().Layer())) continue;
        const Matrix4 model = r->GetTransform().LocalToWorld();
        push(DrawKind::Instanced, r->GetMaterial().get(), mesh.get(), r->Buffer().get(), r->IndirectArgs(), model,
             r->LocalBounds().Transformed(model));
    }
    for (const auto& draw : immediate) {
        if (!draw.mesh || !draw.material || !draw.buffer || draw.buffer->Count() == 0 || !camera.Renders(draw.layer)) continue;
        // Immediate draws bring world-space bounds and have no object, so the model matrix is the
        // identity.
        push(DrawKind::Instanced, draw.material.get(), draw.mesh.get(), draw.buffer.get(), draw.args, Matrix4(1), draw.bounds);
    }
    // Opaque by shader, then material, then mesh, to change state as little as possible; the
    // terrain after what stands on it and nearest first, so that the depth test turns its hidden
    // pixels away before they are shaded.
    std::sort(pass.opaque.begin(), pass.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        const int ra = OpaqueRank(a.material->Shader()), rb = OpaqueRank(b.material->Shader());
        if (ra != rb) return ra < rb;
        if (a.kind == DrawKind::Terrain && b.kind == DrawKind::Terrain && a.distance != b.distance)
            return a.distance < b.distance;
        // Pointer order has no meaning beyond putting equal materials, then equal meshes, side by
        // side.
        if (a.material != b.material) return a.material < b.material;
        return a.mesh < b.mesh;
    });
    // Transparent back to front, queue first.
    std::sort(pass.transparent.begin(), pass.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
        return a.distance > b.distance;
    });

    // Billboards face the camera: build them with its right and up axes.
    const Vector3 right = ct.Right(), up = ct.Up();
    for (auto* ps : sources.particles) {
        if (ps->ParticleCount() == 0 || !camera.Renders(ps->GetGameObject().Layer())) continue;
        const Material* material = ps->material ? ps->material.get() : &defaults.particles;
        // Counted in vertices, across the passes. Ten particles make 60 vertices or 540 floats, so
        // the next system starts at vertex 60.
        const std::size_t first = billboards.size() / BillboardFloats;
        const bool local = ps->main.simulationSpace == SimulationSpace::Local;
        const Matrix4& m = ps->GetTransform().LocalToWorld();
        for (const auto& p : ps->Particles()) {
            const Vector3 c = local ? Vector3(m * Vector4(p.position, 1)) : p.position;
            // The size is the full edge of the square, so half goes to either side of the centre.
            const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            const Vector3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
            const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int k : order) {
                const float v[BillboardFloats] = {corners[k].x, corners[k].y, corners[k].z, uvs[k].x, uvs[k].y,
                                                  p.color.r,    p.color.g,    p.color.b,    p.color.a};
                billboards.insert(billboards.end(), v, v + BillboardFloats);
            }
        }
        // Vertices are appended without gaps, so a system with the previous run's material starts
        // where that run ends and adding the counts is enough.
        const std::size_t count = billboards.size() / BillboardFloats - first;
        // Systems sharing a material draw together.
        if (!pass.billboards.empty() && pass.billboards.back().material == material) pass.billboards.back().count += count;
        else pass.billboards.push_back({material, first, count});
    }
    return culled;
}

} // namespace Engine::RenderDetail
