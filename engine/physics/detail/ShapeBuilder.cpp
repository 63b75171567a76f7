/*
 * Turns a collider's geometry and scale into a Bullet shape stored in its ColliderNative, together
 * with the data that shape points into. BuildShape clears the old result, switches on the kind of
 * shape, checks the scaled sizes or source data, and marks the result valid only at the end.
 * Boxes, spheres, capsules and hulls stand alone, while triangle meshes and heightfields also get
 * a map of edge data. That map is made on the spot when small; otherwise it goes through
 * GenerateEdgeInfo or is queued for the caller.
 */
#include "engine/physics/detail/ShapeBuilder.h"

#include "engine/physics/detail/EdgeInfoCache.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

namespace Engine::PhysicsDetail {
namespace {

// NaN and infinity fail along with zero and negative sizes. Callers pass sizes that are already
// scaled, so a zero scale on one axis of a box is caught here too.
bool Positive(float v) { return std::isfinite(v) && v > 1e-6f; }

// Below this many triangles the edge data is quicker made than read.
constexpr int CachedTriangles = 2048;

// Chains one more value onto a running key by hashing its raw bytes. T must therefore have no
// padding and no pointers, or equal values would give different keys and cached data would not be
// found again.
template <class T> std::uint64_t Mix(std::uint64_t key, const T& value) { return HashBytes(&value, sizeof value, key); }

// Returns void so that BuildShape can log and leave in one statement, with shapeValid still false
// from its reset.
void Reject(const Collider& collider, std::string_view why) {
    Log::Error("[Physics] {} on '{}' is left out: {}", collider.TypeName(), collider.GetGameObject().Name(), why);
}

} // namespace

void BuildShape(const Collider& collider, ColliderNative& n, const Vector3& scale, const PhysicsSettings& settings,
                std::vector<EdgeJob>* deferred) {
    // The shape goes first because it points into the members released after it: the mesh
    // interface, the edge map, the vertices, the indices and the heights.
    n.shape.reset();
    n.meshInterface.reset();
    n.triangleInfo.reset();
    n.mesh.reset();
    n.heights.reset();
    n.meshIndices.clear();
    // Set even when the build is then rejected; shapeValid alone tells whether there is a usable
    // shape.
    n.shapeBuilt = true;
    n.shapeValid = false;
    n.builtScale = scale;
    // Sizes use the absolute scale, so mirroring cannot make them negative. The centre and mesh
    // vertices use the signed scale and do get mirrored.
    const Vector3 s = glm::abs(scale);
    const ColliderShape d = collider.Shape();
    // The heightfield case replaces this offset with its own.
    n.shapeOffset = btTransform(btQuaternion::getIdentity(), ToBt(collider.Center() * scale));

    switch (d.kind) {
    case ColliderShape::Kind::None: Reject(collider, "it has no shape"); return;
    case ColliderShape::Kind::Box: {
        const Vector3 h = d.halfExtents * s;
        if (!Positive(h.x) || !Positive(h.y) || !Positive(h.z)) return Reject(collider, "its size is not positive");
        // The margin is a fifth of the thinnest half extent, at most 0.04: a half extent of 0.05
        // gives 0.01, and from 0.2 upwards the cap applies.
        auto box = std::make_unique<btBoxShape>(ToBt(h));
        // Thin boxes need a margin smaller than Bullet's default to keep their faces sharp.
        box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
        n.shape = std::move(box);
        break;
    }
    case ColliderShape::Kind::Sphere: {
        // A sphere cannot be stretched, so the largest axis scale sets the radius: radius 1 at
        // scale (1, 2, 3) becomes 3.
        const float r = d.radius * std::max({s.x, s.y, s.z});
        if (!Positive(r)) return Reject(collider, "its radius is not positive");
        n.shape = std::make_unique<btSphereShape>(r);
        break;
    }
    case ColliderShape::Kind::Capsule: {
        const int axis = std::clamp(d.direction, 0, 2);
        // The two axes across the capsule; for direction 1 these are 2 and 0, and the larger of
        // their scales widens the radius.
        const int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
        const float r = d.radius * std::max(s[o1], s[o2]);
        // The collider's height includes both caps, while Bullet wants only the part between them:
        // height 2 with radius 0.5 leaves 1. A height below the diameter gives 0, which is a
        // sphere.
        const float cylinder = std::max(0.0f, d.height * s[axis] - 2 * r);
        if (!Positive(r) || !std::isfinite(cylinder)) return Reject(collider, "its radius is not positive");
        if (axis == 0) n.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 2) n.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        else n.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        break;
    }
    case ColliderShape::Kind::ConvexMesh: {
        if (!d.mesh) return Reject(collider, "it has no mesh");
        if (auto why = d.mesh->Problem(); !why.empty()) return Reject(collider, why);
        auto hull = std::make_unique<btConvexHullShape>();
        // The signed scale is baked into the points. Passing false skips updating the bounds for
        // each point, so recalcLocalAabb must follow once before the bounds are read.
        for (const auto& v : d.mesh->vertices) hull->addPoint(ToBt(v * scale), false);
        hull->recalcLocalAabb();
        btVector3 lo, hi;
        hull->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 extent = hi - lo;
        if (extent.x() < 1e-4f || extent.y() < 1e-4f || extent.z() < 1e-4f) return Reject(collider, "its hull is flat");
        n.mesh = d.mesh;
        n.shape = std::move(hull);
        break;
    }
    case ColliderShape::Kind::Mesh: {
        if (!d.mesh) return Reject(collider, "it has no mesh");
        if (auto why = d.mesh->Problem(); !why.empty()) return Reject(collider, why);
        // Bullet reads the vertices in place, so the mesh is held for as long as the shape is.
        n.mesh = d.mesh;
        // The indices are copied as int to match PHY_INTEGER and the stride below. This vector
        // must not be resized while the shape exists, since the shape keeps a pointer to its data.
        n.meshIndices.assign(d.mesh->indices.begin(), d.mesh->indices.end());
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(n.meshIndices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(n.meshIndices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(d.mesh->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(d.mesh->vertices.data());
        part.m_vertexStride = sizeof(Vector3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        n.meshInterface = std::make_unique<btTriangleIndexVertexArray>();
        n.meshInterface->addIndexedMesh(part, PHY_INTEGER);
        auto trimesh = std::make_unique<btBvhTriangleMeshShape>(n.meshInterface.get(), true, true);
        // The scale is applied before the edge data is made, and it is part of the cache key for
        // the same reason.
        trimesh->setLocalScaling(ToBt(scale));
        n.triangleInfo = std::make_unique<btTriangleInfoMap>();
        if (part.m_numTriangles >= CachedTriangles) {
            // The key covers what the edge data depends on: vertices, Bullet version, scale and
            // indices. The letter keeps mesh keys apart from heightfield keys.
            std::uint64_t key = Mix(
                Mix(HashBytes(d.mesh->vertices.data(), d.mesh->vertices.size() * sizeof(Vector3)), BT_BULLET_VERSION), scale);
            key = HashBytes(n.meshIndices.data(), n.meshIndices.size() * sizeof(int), Mix(key, 'M'));
            // The job holds raw pointers. They survive the move into n.shape below, but the
            // collider must not be rebuilt or destroyed before the job has run.
            if (deferred) deferred->push_back({trimesh.get(), n.triangleInfo.get(), key});
            else GenerateEdgeInfo(*trimesh, *n.triangleInfo, key, settings.edgeDataFolders, settings.edgeCacheFolder);
        } else {
            btGenerateInternalEdgeInfo(trimesh.get(), n.triangleInfo.get());
        }
        n.shape = std::move(trimesh);
        break;
    }
    case ColliderShape::Kind::Heightfield: {
        const int res = d.resolution;
        // Widening before the multiplication keeps a large resolution from overflowing int.
        if (!d.heights || res < 2 || d.heights->size() != static_cast<std::size_t>(res) * res)
            return Reject(collider, "its heights do not fill a square grid of at least 2 × 2");
        const Vector3 size = d.size * s;
        // Unlike the width and depth, the height may be zero, which gives flat ground.
        if (!Positive(size.x) || !Positive(size.z) || !std::isfinite(size.y) || size.y < 0)
            return Reject(collider, "its size is not positive");
        // The loop finds the range of the heights, which Bullet needs for its bounds and the
        // offset below needs for centring.
        float lo = INFINITY, hi = -INFINITY;
        for (float h : *d.heights) {
            if (!std::isfinite(h)) return Reject(collider, "a height is not a finite number");
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        // The shape reads the samples in place, so they are held before it is made.
        n.heights = d.heights;
        auto field = std::make_unique<btHeightfieldTerrainShape>(res, res, n.heights->data(), 1.0f, lo, hi, 1, PHY_FLOAT, false);
        // A row of res samples spans res - 1 cells: a width of 100 with 101 samples gives a
        // spacing of 1. The floor on the height keeps flat ground from having a zero scale.
        field->setLocalScaling(
            btVector3(size.x / static_cast<float>(res - 1), std::max(size.y, 1e-6f), size.z / static_cast<float>(res - 1)));
        field->buildAccelerator();
        n.triangleInfo = std::make_unique<btTriangleInfoMap>();
        // Each cell is two triangles, so 33 samples a side give 2 × 32 × 32 = 2048 and just reach
        // the limit, while 32 give 1922 and stay below it.
        if (2 * (res - 1) * (res - 1) >= CachedTriangles) {
            const std::uint64_t key = Mix(
                Mix(Mix(Mix(HashBytes(n.heights->data(), n.heights->size() * sizeof(float)), BT_BULLET_VERSION), res), size),
                'H');
            if (deferred) deferred->push_back({field.get(), n.triangleInfo.get(), key});
            else GenerateEdgeInfo(*field, *n.triangleInfo, key, settings.edgeDataFolders, settings.edgeCacheFolder);
        } else {
            btGenerateInternalEdgeInfo(field.get(), n.triangleInfo.get());
        }
        // Bullet centres the grid on its bounds; our origin is the corner at height 0.
        n.shapeOffset = btTransform(btQuaternion::getIdentity(),
                                    btVector3(size.x * 0.5f, size.y * (lo + hi) * 0.5f, size.z * 0.5f));
        n.shape = std::move(field);
        break;
    }
    }
    // Rejected colliders have already returned, so this is false only for a kind that no case
    // handled.
    n.shapeValid = n.shape != nullptr;
}

} // namespace Engine::PhysicsDetail
