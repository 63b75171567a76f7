#pragma once
// Scene-file names and field readers of the world components that level scenes place.
namespace Engine {
class ComponentRegistry;
}

namespace Frostmere {

// "FinishFX", "FinishFirework", "TrailCleaner", "ParallaxCamera", "ActionCamera".
void RegisterWorldComponents(Engine::ComponentRegistry& registry);

} // namespace Frostmere
