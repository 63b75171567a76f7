#pragma once
// Geometry helpers shared by colliders, terrain sampling and game code.
#include "engine/core/Math.h"

#include <vector>

namespace Engine::Geometry {

// The point of triangle abc nearest to p (Voronoi regions of the triangle).
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);

// Height in metres of a grid of 0..1 heights spanning size, at (x, z) from its corner, over the
// same two triangles per cell that the collider uses (split from (1,0) to (0,1)).
float HeightfieldHeight(const std::vector<float>& heights, int resolution, const Vector3& size, float x, float z);

} // namespace Engine::Geometry
