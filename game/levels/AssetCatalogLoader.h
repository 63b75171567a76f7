/*
 * Declares the adapter through which start-up code runs the engine's asset loader step by step,
 * following each step through the operation it returns.
 */
#pragma once
// The start-up's catalog step over the engine's asset loader.
#include "game/shell/startup/PreloadModules.h"

namespace Engine {
class AssetLoader;
}

namespace Frostmere::Runtime::Features::Levels {

class AssetCatalogLoader final : public IAssetCatalogLoader {
public:
    explicit AssetCatalogLoader(Engine::AssetLoader& assets) : _assets(assets) {}
    std::shared_ptr<const AssetOperation> Initialize() override;
    std::shared_ptr<const AssetOperation> CheckForCatalogUpdates() override;
    std::shared_ptr<const AssetOperation> UpdateCatalogs(const std::vector<std::string>& catalogs) override;

private:
    // Not owned: the loader must outlive this object.
    Engine::AssetLoader& _assets;
};

} // namespace Frostmere::Runtime::Features::Levels
