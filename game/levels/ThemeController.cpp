/*
 * Picks the variant whose name equals the active theme, instantiates its scenery under this
 * component's object and removes it again on destruction. The spawned roots in _handle link the
 * two halves and also answer HasSpawned.
 */
#include "game/levels/ThemeController.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "game/config/DatabaseController.h"

#include <stdexcept>

namespace Frostmere::Runtime::Features::Themes {

std::string ThemeController::GetActiveThemeName() {
    return Database::DatabaseController::GetString(DATA_SET_ID, ITEM_ID, PROPERTY_ID).value_or("");
}

// Optional: without the asset loader a theme places only what the level scene already holds.
void ThemeController::Inject(Engine::Container& container) { Construct(container.TryResolve<Engine::AssetLoader>()); }

Engine::Task<> ThemeController::SpawnAsync() {
    const std::string name = GetActiveThemeName();
    const ThemeVariant* variant = nullptr;
    for (const auto& v : _variants)
        if (v.Name() == name) {
            variant = &v;
            break;
        }
    // A theme without a variant here is no error: the level simply keeps its own look. The loader
    // is checked after this, so it matters only when there is something to spawn.
    if (!variant) co_return;
    if (!_assets) throw std::runtime_error("ThemeController: no asset loader to spawn the theme '" + name + "'");
    auto roots = _assets->InstantiatePrefab(variant->Scenery(), GetGameObject());
    if (roots.empty()) throw std::runtime_error("ThemeController: the scenery '" + variant->Scenery() + "' did not load");
    for (auto* root : roots) _handle.emplace_back(root);
}

void ThemeController::OnDestroy() {
    // A root may have been destroyed elsewhere in the meantime; its Ref then gives null and is
    // skipped.
    for (auto& object : _handle)
        if (auto* o = object.Get()) o->GetScene().GetRuntime().Destroy(*o);
    _handle.clear();
}

} // namespace Frostmere::Runtime::Features::Themes
