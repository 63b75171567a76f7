#pragma once
#include "engine/core/Fwd.h"

namespace Engine {
// Terrain and TerrainCollider for scene files.
void RegisterTerrainComponents(ComponentRegistry& registry);
} // namespace Engine
