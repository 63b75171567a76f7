/*
 * Hands the shared height grid to the base heightfield collider, and compares version numbers in
 * each fixed step to notice edits.
 */
#include "engine/terrain/TerrainCollider.h"

#include "engine/core/GameObject.h"
#include "engine/terrain/Terrain.h"

namespace Engine {

void TerrainCollider::SetTerrainData(std::shared_ptr<TerrainData> data) {
    _data = std::move(data);
    Refresh();
}

void TerrainCollider::OnEnable() {
    // Data set directly takes precedence over the Terrain on the same object.
    if (!_data)
        if (auto* terrain = GetGameObject().GetComponent<Terrain>()) _data = terrain->Data();
    // The heights are in place before the base class is enabled.
    Refresh();
    HeightfieldCollider::OnEnable();
}

void TerrainCollider::FixedUpdate() {
    if (_data && _data->Version() != _seenVersion) Refresh();
}

void TerrainCollider::Refresh() {
    if (!_data) return;
    _seenVersion = _data->Version();
    SetHeights(_data->Heights(), _data->HeightmapResolution(), _data->Size());
}

} // namespace Engine
