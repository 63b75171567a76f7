#pragma once
// The level scene's component types for scene files.
namespace Engine {
class ComponentRegistry;
}

namespace Frostmere::Runtime::Features::Levels {

void RegisterLevelComponents(Engine::ComponentRegistry& registry);

} // namespace Frostmere::Runtime::Features::Levels
