#pragma once
// Playing and stopping a particle system together with the systems below it.
#include <vector>

namespace Engine {
class GameObject;
class ParticleSystem;
} // namespace Engine

namespace Frostmere::ParticleUtility {

void Play(Engine::ParticleSystem& system, bool withChildren = true);
// Stops emitting; live particles fade out unless clear is set.
void Stop(Engine::ParticleSystem& system, bool withChildren = true, bool clear = false);
void Clear(Engine::ParticleSystem& system, bool withChildren = true);
// Every system at or below the object, inactive ones included when asked.
std::vector<Engine::ParticleSystem*> SystemsBelow(const Engine::GameObject& root, bool includeInactive = true);

} // namespace Frostmere::ParticleUtility
