#pragma once
// Procedural primitive meshes, centred on the origin, y up, faces wound counter-clockwise
// around their outward normals.
#include "engine/render/Mesh.h"

namespace Engine::Primitives {

MeshPtr Box(const Vector3& size = {1, 1, 1});
MeshPtr Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Height is the whole length, caps included.
MeshPtr Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
MeshPtr Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
MeshPtr Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
// Lies in xz, facing +y.
MeshPtr Plane(float width = 10, float depth = 10, int subdivisions = 1);

} // namespace Engine::Primitives
