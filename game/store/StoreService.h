#pragma once
// Takes products through the platform store and grants each completed transaction exactly once:
// the grant and the transaction's entry in the processed ledger are one committed step, and the
// store hears that the transaction is finished only after it. A transaction delivered again (a
// replay, a restart before finishing, a restore) finds its entry and grants nothing.
#include "engine/services/IStoreService.h"
#include "game/store/Products.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterController;
}

namespace Frostmere::Store {

class StoreService {
public:
    static constexpr const char* LedgerPrefix = "IAP_TX_";
    using Done = std::function<void(const Engine::PurchaseResult&)>;

    StoreService(Engine::IStoreService& store, ProductCatalog& catalog, IStoreGrantEffects& effects,
                 Runtime::Features::Rewards::RewardGranterService& rewards,
                 Runtime::Features::Rewards::RewardGranterController* rewardScreen = nullptr);

    // One result per call. An offer-bound product goes only through its owner's check.
    void Purchase(IAPProductData& product, PurchaseRequest request, Done done = {});
    // What the store gives back; onDone with how many transactions were new to this device.
    void Restore(std::function<void(int granted)> onDone = {});
    // Transactions the store completed that were never finished here (a crash, a late approval).
    void ProcessUnfinished();

    // The grant of one transaction in one committed step; false when it was already processed
    // (or the id is not one the ledger accepts), and then nothing is granted.
    bool ProcessTransaction(IAPProductData& product, const std::string& transactionId, const PurchaseRequest& request,
                            bool restored = false);
    static bool IsProcessed(const std::string& transactionId);
    // What an offer's product pays when no offer is there to pay its content: gems at the rate
    // of the dearest gem pack its price reaches (the cheapest pack's rate below that).
    std::int32_t OwnerlessGems(const IAPProductData& product) const;

    Engine::IStoreService& Platform() { return _store; }
    ProductCatalog& Catalog() { return _catalog; }
    // The purchase now waiting for the store, so screens can hold their buttons.
    bool IsBusy() const { return _busy; }
    // A product whose grant has just committed (owned from now on, when it is not consumable).
    CallbackList<IAPProductData&> Completed;

private:
    void Handle(IAPProductData& product, const PurchaseRequest& request, const Engine::PurchaseResult& result);
    void PayOwnerless(IAPProductData& product, GrantContext& context);
    void ShowQueued(IAPProductData& product, const PurchaseRequest& request, bool queuedAny);

    Engine::IStoreService& _store;
    ProductCatalog& _catalog;
    IStoreGrantEffects& _effects;
    Runtime::Features::Rewards::RewardGranterService& _rewards;
    Runtime::Features::Rewards::RewardGranterController* _rewardScreen;
    bool _busy = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Frostmere::Store
