#pragma once
// Scene-file names and field readers of what lives on the hill: trains and crossings, snowballs
// and hit effects, highway traffic, animals, gondolas and spline movers, generated colliders.
namespace Engine {
class ComponentRegistry;
}

namespace Frostmere {

void RegisterHillComponents(Engine::ComponentRegistry& registry);

} // namespace Frostmere
