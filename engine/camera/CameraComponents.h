#pragma once
// Scene-file names and field readers of the camera components.
namespace Engine {

class ComponentRegistry;

// "VirtualCamera", "CameraBrain".
void RegisterCameraComponents(ComponentRegistry& registry);

} // namespace Engine
