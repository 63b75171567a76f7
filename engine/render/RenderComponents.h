#pragma once
// Scene-file names and field readers of the render components that levels may carry.
namespace Engine {

class ComponentRegistry;

// "Camera", "Light", "RenderSettings", "ParticleSystem".
void RegisterRenderComponents(ComponentRegistry& registry);

} // namespace Engine
