#pragma once
// The shell's scene components that scene and prefab files may name.
namespace Engine {
class ComponentRegistry;
}

namespace Frostmere {

// "AdaptiveSound" (initialValue, pitchMin, pitchMax, volumeMin, volumeMax), "AudioCullingProvider",
// "MusicManager" (crossfadeDuration), "Pin" (offset, target: an object's id or path in the same
// file), "ShowOnPlatform" (platforms), "ImagePoolable", "IconsMakerHelper", "LevelTerrainController".
void RegisterShellComponents(Engine::ComponentRegistry& registry);

} // namespace Frostmere
