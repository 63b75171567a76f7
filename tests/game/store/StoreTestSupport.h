#pragma once
// The store over the reward road on a fresh key-value store: the shipped catalogue, the local
// test store with its receipts in the same store, and the purchase service.
#include "engine/services/LocalTestStore.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/StoreService.h"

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

} // namespace StoreTest
