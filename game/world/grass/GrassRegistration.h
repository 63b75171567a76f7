#pragma once
// Scene-file names and field readers of the grass and distance-detail components.
namespace Engine {
class ComponentRegistry;
}

namespace Frostmere {

// "GrassPatchRenderer", "GrassBladeRenderer", "GrassShellsRenderer", "GrassFurRenderer",
// "GrassTerrainSplatmapBinder", "DistanceBasedLOD", "Billboard", "DistanceBasedScale",
// "SpeedBoneChain".
void RegisterGrassComponents(Engine::ComponentRegistry& registry);

} // namespace Frostmere
