#pragma once
// Scene-file names and field readers of the world components that level scenes place.
namespace Engine {
class ComponentRegistry;
}

namespace Frostmere {

// "FinishFX", "FinishFirework", "TrailCleaner", "ParallaxCamera", "ActionCamera", and the grass
// and distance-detail components (grass/GrassRegistration.h).
void RegisterWorldComponents(Engine::ComponentRegistry& registry);

} // namespace Frostmere
