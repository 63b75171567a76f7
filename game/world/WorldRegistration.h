#pragma once
// Scene-file names and field readers of the world components that level scenes place.
namespace Engine {
class ComponentRegistry;
}

namespace Frostmere {

// "FinishFX", "FinishFirework", "TrailCleaner", "ParallaxCamera", "ActionCamera", the grass and
// distance-detail components (grass/GrassRegistration.h), the props and triggers: "Booster",
// "RampBooster", "FlagAnimation", "HighscoreFlagTrigger", "TriggerEvents", "OnCollisionTrigger",
// "TextureChanger", "IceFactorModifier", "ConstantRotation", "ConstantWaving", "ConstantForce",
// "JointFixer", "GhostCollisionCatcher", and the hill's hazards and movers (HillRegistration.h).
void RegisterWorldComponents(Engine::ComponentRegistry& registry);

} // namespace Frostmere
