#include "game/store/StoreFeature.h"

#include "engine/di/ContainerBuilder.h"
#include "engine/di/EntryPoints.h"
#include "engine/services/LocalTestStore.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/StoreService.h"

namespace Frostmere::Store {

using Engine::Lifetime;

namespace {

// Transactions left unfinished by the last session are granted when the game scene starts.
class UnfinishedPurchases final : public Engine::IStartable {
public:
    using Inject = Engine::Deps<StoreService&>;
    explicit UnfinishedPurchases(StoreService& store) : _store(store) {}
    void Start() override { _store.ProcessUnfinished(); }

private:
    StoreService& _store;
};

class StoreInstaller final : public Engine::IInstaller {
public:
    StoreInstaller(ProductCatalog& catalog, Engine::IStoreService& store) : _catalog(catalog), _store(store) {}
    void Install(Engine::ContainerBuilder& builder) override {
        builder.RegisterInstance(_catalog).AsSelf();
        builder.RegisterInstance(_store).As<Engine::IStoreService>();
        builder.Register<StoreService>(Lifetime::Single, [](Engine::Container& c) {
                   return std::make_unique<StoreService>(
                       c.Resolve<Engine::IStoreService>(), c.Resolve<ProductCatalog>(), c.Resolve<IStoreGrantEffects>(),
                       c.Resolve<Runtime::Features::Rewards::RewardGranterService>(),
                       &c.Resolve<Runtime::Features::Rewards::RewardGranterController>());
               })
            .AsSelf()
            .Needs<Engine::IStoreService, ProductCatalog, IStoreGrantEffects,
                   Runtime::Features::Rewards::RewardGranterService,
                   Runtime::Features::Rewards::RewardGranterController>();
        builder.Register<UnfinishedPurchases>(Lifetime::Single).As<Engine::IStartable>();
    }

private:
    ProductCatalog& _catalog;
    Engine::IStoreService& _store;
};

} // namespace

StoreFeature::StoreFeature() = default;
StoreFeature::~StoreFeature() = default;

void StoreFeature::Prepare(Engine::Runtime&, LaunchContext& context) {
    if (!context.currencies) return;
    _catalog = BuildShippedCatalog(context.currencies->Lookup());
    auto* catalog = _catalog.get();
    _store = std::make_unique<Engine::LocalTestStore>(
        [catalog](const std::string& id) -> std::optional<Engine::LocalTestStore::Product> {
            auto* p = catalog->FindById(id);
            if (!p) return std::nullopt;
            return Engine::LocalTestStore::Product{p->ID(), p->Type(), p->ListPrice()};
        },
        Engine::LocalTestStore::ReceiptBook{[] { return LocalStorage::GetString(ReceiptsKey, ""); },
                                            [](const std::string& text) { LocalStorage::SetString(ReceiptsKey, text); }});
    auto* store = _store.get();
    _catalog->SetPriceSource([store](const std::string& id) { return store->Price(id); });
}

void StoreFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    if (!_catalog) return;
    builder.Scope().AddDefault([](Engine::ContainerBuilder& c) {
        c.Register<ImmediateGrantEffects>(Lifetime::Single).As<IStoreGrantEffects>();
    });
    builder.SetInstaller(std::make_unique<StoreInstaller>(*_catalog, *_store));
}

} // namespace Frostmere::Store
