#pragma once
#include <unistd.h>
// The store over the reward road on a fresh key-value store: the shipped catalogue, the local
// test store with its receipts in the same store, and the purchase service.
#include "engine/services/LocalTestStore.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/StoreService.h"
#include "game/store/offers/OfferBlocks.h"
#include "game/shell/storage/LocalStorage.h"

#include "../economy/RewardTestSupport.h"

namespace StoreTest {

using namespace Frostmere;
using namespace Frostmere::Store;

constexpr const char* ReceiptsKey = "LocalStore_Receipts";

struct Shop {
    RewardTest::Road road;
    std::unique_ptr<ProductCatalog> catalog = BuildShippedCatalog(road.currencies);
    Engine::LocalTestStore platform;
    ImmediateGrantEffects effects;
    StoreService service{platform, *catalog, effects, road.service};

    static void Keep(const std::string& text) { LocalStorage::SetString(ReceiptsKey, text); }
    explicit Shop(std::function<void(const std::string&)> writeReceipts = Keep)
        : platform(
              [this](const std::string& id) -> std::optional<Engine::LocalTestStore::Product> {
                  auto* p = catalog->FindById(id);
                  if (!p) return std::nullopt;
                  return Engine::LocalTestStore::Product{p->ID(), p->Type(), p->ListPrice()};
              },
              {[] { return LocalStorage::GetString(ReceiptsKey, ""); }, std::move(writeReceipts)}) {
        catalog->SetPriceSource([this](const std::string& id) { return platform.Price(id); });
    }
    IAPProductData& Product(const std::string& id) { return *catalog->FindById(id); }
    Engine::PurchaseResult Buy(const std::string& id, PurchaseRequest request = {}) {
        Engine::PurchaseResult last;
        service.Purchase(Product(id), std::move(request), [&](const Engine::PurchaseResult& r) { last = r; });
        return last;
    }
};

// The receipts written, with each receipt new to them counted under the key `counter` names for
// it, in the receipts' own write: what the store completed, to check grants against.
template <typename Counter>
void WriteCountingReceipts(const std::string& text, Counter counter) {
    const auto before = Engine::LocalTestStore::ParseReceipts(LocalStorage::GetString(ReceiptsKey, ""));
    const auto after = Engine::LocalTestStore::ParseReceipts(text);
    LocalStorage::Transaction step;
    for (const auto& r : after) {
        bool known = false;
        for (const auto& b : before) known = known || b.transactionId == r.transactionId;
        if (known) continue;
        const std::string key = counter(r);
        LocalStorage::SetInt(key, LocalStorage::GetInt(key, 0) + 1);
    }
    LocalStorage::SetString(ReceiptsKey, text);
    if (!step.Commit()) _exit(3);
}

// A feature's side of a store block, as the offers that land apart will bring it.
struct FakeBlockSource final : IShopBlockSource {
    ShopBlockState state;
    int opened = 0;
    CallbackList<> changed;
    ShopBlockState BlockState() override { return state; }
    void OpenFromShop(Engine::RectTransform*) override { ++opened; }
    CallbackList<>& BlockChanged() override { return changed; }
};

} // namespace StoreTest
