#pragma once
// A feature's one entry into the game. The executable lists its features in order; each brings
// what it keeps for the whole process, its start-up steps and its part of the game scene.
#include "game/shell/composition/SceneLifetimeScope.h"

namespace Engine {
class GameObject;
class Runtime;
} // namespace Engine

namespace Frostmere {

class GameSceneBuilder;
struct LaunchContext;

class GameFeature {
public:
    virtual ~GameFeature() = default;
    // The slot of the feature's installer in the fixed order, None when it brings none.
    virtual FeatureInstaller Slot() const { return FeatureInstaller::None; }
    // Once, after storage opens and before the launch: what the feature keeps for the process.
    virtual void Prepare(Engine::Runtime&, LaunchContext&) {}
    // Its steps (PreloadModule children) under the start-up manager's object.
    virtual void AddStartupSteps(Engine::GameObject&, LaunchContext&) {}
    // Its part of the game scene: its installer (builder.SetInstaller), its roots, the scene
    // components it registers. Runs before the root scope builds.
    virtual void AddToGameScene(GameSceneBuilder&, LaunchContext&) {}
};

} // namespace Frostmere
