/*
 * Fills the level's container and looks through the other loaded scenes for the scope to hang it
 * under.
 */
#include "game/levels/LevelLifetimeScope.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/levels/Collectables.h"
#include "game/levels/LevelController.h"

namespace Frostmere::Runtime::Features::Levels {

void LevelLifetimeScope::Configure(Engine::ContainerBuilder& builder) {
    // An unset controller is logged and the two persistence services are still registered.
    if (auto* controller = _levelController.Get()) builder.RegisterInstance(*controller);
    else Engine::Log::Error("[LevelLifetimeScope] The scope's levelController does not name a LevelController");
    builder.Register<LevelCollectablesPersistenceService>(Engine::Lifetime::Single);
    builder.Register<EventCollectablesPersistenceService>(Engine::Lifetime::Single);
}

// Returns the first match in scene order, or null when no other loaded scene has a suitable root.
Engine::LifetimeScope* LevelLifetimeScope::FindParent() const {
    auto& scenes = GetGameObject().GetScene().GetRuntime().Scenes();
    const auto* own = &GetGameObject().GetScene();
    for (std::size_t i = 0; i < scenes.SceneCount(); ++i) {
        auto& scene = scenes.SceneAt(i);
        if (&scene == own || !scene.IsLoaded()) continue;
        // Root objects alone are checked, so the parent scope must sit on a root. Scopes of other
        // levels are passed over, as two level scenes can be loaded together.
        for (const auto& root : scene.RootObjects())
            if (auto* scope = root->GetComponent<Engine::LifetimeScope>())
                if (!dynamic_cast<LevelLifetimeScope*>(scope)) return scope;
    }
    return nullptr;
}

} // namespace Frostmere::Runtime::Features::Levels
