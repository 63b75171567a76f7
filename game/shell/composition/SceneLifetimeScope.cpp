/*
 * Collects registrations and feature installers in advance and replays them into the container
 * builder when the scope is configured. The lists run in the order they were filled and the
 * installers in enum order, so the order of SetInstaller calls does not matter.
 */
#include "game/shell/composition/SceneLifetimeScope.h"

#include <stdexcept>

namespace Frostmere {

void SceneLifetimeScope::SetInstaller(FeatureInstaller slot, std::unique_ptr<Engine::IInstaller> installer) {
    // Count and None share one value, so a feature without an installer must not call this.
    if (slot >= FeatureInstaller::Count) throw std::out_of_range("SceneLifetimeScope::SetInstaller: not an installer slot");
    _installers[static_cast<std::size_t>(slot)] = std::move(installer);
}

void SceneLifetimeScope::Configure(Engine::ContainerBuilder& builder) {
    InstallDomains(builder);
    RegisterSceneComponents(builder);
    RegisterCheats(builder);
}

void SceneLifetimeScope::InstallDomains(Engine::ContainerBuilder& builder) {
    // Defaults go first because the container returns the last registration under a key.
    for (auto& registration : _defaults) registration(builder);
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
