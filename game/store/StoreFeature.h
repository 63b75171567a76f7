#pragma once
// The store in the game: the product catalogue and the platform store for the process; the
// purchase service with its ledger, the adverts and the store's screens in the game scene.
#include "engine/core/Connection.h"
#include "game/shell/composition/GameFeature.h"

#include <memory>

namespace Engine {
class LocalTestStore;
class OverlayAdvertService;
} // namespace Engine

namespace Frostmere::Store {

class ProductCatalog;

class StoreFeature final : public GameFeature {
public:
    static constexpr const char* ReceiptsKey = "LocalStore_Receipts";
    StoreFeature();
    ~StoreFeature() override;
    FeatureInstaller Slot() const override { return FeatureInstaller::InterstitialAds; }
    void Prepare(Engine::Runtime& runtime, LaunchContext& context) override;
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

    ProductCatalog* Catalog() const { return _catalog.get(); }

private:
    std::unique_ptr<ProductCatalog> _catalog;
    std::unique_ptr<Engine::LocalTestStore> _store;
    std::unique_ptr<Engine::OverlayAdvertService> _adverts;
    Engine::Connection _advertsOption;
};

} // namespace Frostmere::Store
