/*
 * Converts world points into 0..1 coordinates across the terrain and passes them to the shared
 * TerrainData for sampling. It also keeps the process-wide list of enabled terrains, which has no
 * lock, so enabling, disabling and iterating belong on one thread. The data pointer is never null:
 * the constructor creates a default and the setter ignores null.
 */
#include "engine/terrain/Terrain.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace Engine {
namespace {
std::vector<Terrain*>& Active() {
    static std::vector<Terrain*> terrains;
    return terrains;
}
} // namespace

Terrain::Terrain() : _data(std::make_shared<TerrainData>()) {}

// Erasing again covers destruction without a prior OnDisable; it does nothing if the terrain is
// already gone from the list.
Terrain::~Terrain() {
    auto& list = Active();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Terrain::SetTerrainData(std::shared_ptr<TerrainData> data) {
    if (data) _data = std::move(data);
}

Vector3 Terrain::Position() const { return GetTransform().Position(); }

// For a terrain at x = 100 that is 1000 wide, world x = 350 gives 0.25. Results are not clamped,
// which Contains relies on.
Vector3 Terrain::Normalised(const Vector3& worldPosition) const {
    const Vector3 local = worldPosition - Position();
    const Vector3& size = _data->Size();
    return {local.x / size.x, 0, local.z / size.z};
}

float Terrain::SampleHeight(const Vector3& worldPosition) const {
    const Vector3 n = Normalised(worldPosition);
    return _data->GetInterpolatedHeight(n.x, n.z);
}

Vector3 Terrain::SampleNormal(const Vector3& worldPosition) const {
    const Vector3 n = Normalised(worldPosition);
    return _data->GetInterpolatedNormal(n.x, n.z);
}

std::array<float, TerrainData::SplatLayers> Terrain::SampleAlphamap(const Vector3& worldPosition) const {
    const Vector3 n = Normalised(worldPosition);
    return _data->GetAlphamap(n.x, n.z);
}

bool Terrain::Contains(const Vector3& worldPosition) const {
    const Vector3 n = Normalised(worldPosition);
    return n.x >= 0 && n.x <= 1 && n.z >= 0 && n.z <= 1;
}

const std::vector<Terrain*>& Terrain::ActiveTerrains() { return Active(); }

void Terrain::OnEnable() {
    auto& list = Active();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Terrain::OnDisable() {
    auto& list = Active();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

} // namespace Engine
