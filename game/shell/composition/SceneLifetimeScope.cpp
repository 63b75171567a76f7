#include "game/shell/composition/SceneLifetimeScope.h"

namespace Frostmere {

void SceneLifetimeScope::SetInstaller(FeatureInstaller slot, std::unique_ptr<Engine::IInstaller> installer) {
    _installers[static_cast<std::size_t>(slot)] = std::move(installer);
}

void SceneLifetimeScope::Configure(Engine::ContainerBuilder& builder) {
    InstallDomains(builder);
    RegisterSceneComponents(builder);
    RegisterCheats(builder);
}

void SceneLifetimeScope::InstallDomains(Engine::ContainerBuilder& builder) {
    for (auto& registration : _sharedInstances) registration(builder);
    for (auto& installer : _installers)
        if (installer) builder.Install(*installer);
}

void SceneLifetimeScope::RegisterSceneComponents(Engine::ContainerBuilder& builder) {
    for (auto& registration : _sceneComponents) registration(builder);
}

void SceneLifetimeScope::RegisterCheats(Engine::ContainerBuilder& builder) {
    for (auto& registration : _cheats) registration(builder);
}

} // namespace Frostmere
