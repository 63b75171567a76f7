/*
 * Brings purchases, restores, unfinished transactions and updates pushed by the platform store to
 * ProcessTransaction, which checks the ledger, runs the product's grant and writes the ledger
 * entry inside one storage step. Restore calls it directly and counts what was new; the other
 * routes go through Handle, which also tells the store that it may drop the transaction. The
 * reward screen and Completed come after that storage step has closed. Callbacks given to the
 * store hold a weak pointer to _alive and do nothing once the service is gone, while _busy limits
 * purchases to one at a time.
 */
#include "game/store/StoreService.h"

#include "engine/core/Log.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/store/ShippedCatalog.h"

#include <cmath>

namespace Frostmere::Store {

namespace {
const CurrencyProductData* AsCurrencyOrNone(const IAPProductData* product) { return product ? product->AsCurrency() : nullptr; }
} // namespace

using Engine::PurchaseResult;
using Engine::PurchaseStatus;

StoreService::StoreService(Engine::IStoreService& store, ProductCatalog& catalog, IStoreGrantEffects& effects,
                           Runtime::Features::Rewards::RewardGranterService& rewards,
                           Runtime::Features::Rewards::RewardGranterController* rewardScreen)
    : _store(store), _catalog(catalog), _effects(effects), _rewards(rewards), _rewardScreen(rewardScreen) {
    // _alive has its value before the constructor body runs, so the weak pointer taken here is
    // valid. A pushed update belongs to no Purchase call, so it carries an empty request and no
    // screen callbacks.
    _store.SetUpdatesListener([this, alive = std::weak_ptr<bool>(_alive)](const PurchaseResult& result) {
        if (alive.expired() || result.status != PurchaseStatus::Success) return;
        if (auto* product = _catalog.FindById(result.productId)) Handle(*product, PurchaseRequest{}, result);
    });
}

bool StoreService::IsProcessed(const std::string& transactionId) {
    return LocalStorage::GetInt(LedgerPrefix + transactionId, 0) == 1;
}

// Refusals reach done before this method returns and leave _busy as it was, so a second call
// cannot release the first one's hold.
void StoreService::Purchase(IAPProductData& product, PurchaseRequest request, Done done) {
    auto fail = [&](const char* why) {
        if (done) done({PurchaseStatus::Failed, product.ID(), {}, why, false});
    };
    if (_busy) return fail("another purchase is under way");
    if (!product.OwnerAllows()) {
        Engine::Log::Warning("[Store] {} is sold only through its offer, which does not allow it now", product.ID());
        return fail("offer not available");
    }
    if (!product.CanBePurchased()) return fail(product.IsPurchased() ? "already owned" : "no price");
    _busy = true;
    // The product is captured by reference and must outlive the store's answer; request and done
    // move into the callback.
    _store.Purchase(product.ID(), [this, &product, request = std::move(request), done = std::move(done),
                                   alive = std::weak_ptr<bool>(_alive)](const PurchaseResult& result) {
        if (alive.expired()) return;
        // Cleared before Handle and done, so that a listener of either can start the next
        // purchase.
        _busy = false;
        if (result.status == PurchaseStatus::Success) Handle(product, request, result);
        else if (result.status != PurchaseStatus::Cancelled)
            Engine::Log::Info("[Store] Purchase of {}: {} {}", product.ID(), Engine::ToString(result.status), result.error);
        // The caller gets the store's own result, also when the ledger already held the
        // transaction and nothing new was granted.
        if (done) done(result);
    });
}

// The ledger is asked again because ProcessTransaction returns false both for a replay, which
// should be finished, and for an unusable id, which is left unfinished.
void StoreService::Handle(IAPProductData& product, const PurchaseRequest& request, const PurchaseResult& result) {
    ProcessTransaction(product, result.transactionId, request, result.restored);
    // Granted now or before: either way the store may forget it.
    if (Engine::IsValidTransactionId(result.transactionId) && IsProcessed(result.transactionId))
        _store.FinishTransaction(result.transactionId);
}

bool StoreService::ProcessTransaction(IAPProductData& product, const std::string& transactionId, const PurchaseRequest& request,
                                      bool restored) {
    if (!Engine::IsValidTransactionId(transactionId)) {
        Engine::Log::Error("[Store] A transaction of {} came without a usable id; nothing granted", product.ID());
        return false;
    }
    // Declared outside the storage step because ShowQueued needs to know after it whether the
    // grant queued anything.
    std::vector<Runtime::Features::Rewards::LiveOpsReward> queued;
    bool granted = false;
    {
        LocalStorage::Transaction step;
        if (!IsProcessed(transactionId)) {
            GrantContext context{request, _effects, _rewards, queued};
            product.OnPurchase(context);
            // An offer's product without an owner has nobody to grant its content, so gems are
            // paid in the same step as the ledger entry.
            if (product.Class() == ProductClass::Offer && !product.HasOwner()) PayOwnerless(product, context);
            LocalStorage::SetInt(LedgerPrefix + transactionId, 1);
            granted = true;
        }
        // Owned from its purchase or its restore on, also when the grant was done before.
        if (product.Type() != ProductKind::Consumable) LocalStorage::SetBool(IAPProductData::OwnedKey(product.ID()), true);
        if (!step.Commit()) Engine::Log::Warning("[Store] The grant of {} waits for the disk", transactionId);
    }
    if (granted && !restored) Engine::Log::Info("[Store] Granted {} ({})", product.ID(), transactionId);
    // Runs outside the storage step's scope, so neither the screen nor the Completed listeners
    // work inside an open step.
    if (granted) ShowQueued(product, request, !queued.empty());
    if (granted) Completed(product);
    return granted;
}

// With packs of 100 gems at 1.00 and 600 at 5.00, a product at 8.00 takes the second rate: 8 * 600
// / 5 = 960. One at 0.50 reaches no pack and takes the cheapest rate: 50. The result is 0 when the
// anchor pack, a price or a usable pack is missing.
std::int32_t StoreService::OwnerlessGems(const IAPProductData& product) const {
    const auto* anchor = AsCurrencyOrNone(_catalog.FindById(ShippedProductIds::GemsMedium));
    if (!anchor) return 0;
    // The list price stands in while PriceValue is zero or less.
    const auto value = [](const IAPProductData& p) { return p.PriceValue() > 0 ? p.PriceValue() : p.ListPrice().value; };
    const double price = value(product);
    if (price <= 0) return 0;
    const CurrencyProductData *rate = nullptr, *cheapest = nullptr;
    for (auto* p : _catalog.AllProducts()) {
        const auto* pack = p->AsCurrency();
        // Only packs of the anchor's currency that are sold outside offers set the rate. Dropping
        // packs without a price also keeps the division below from dividing by zero.
        if (!pack || &pack->GetCurrency() != &anchor->GetCurrency() || pack->IsOfferBound() || value(*pack) <= 0) continue;
        if (!cheapest || value(*pack) < value(*cheapest)) cheapest = pack;
        if (value(*pack) <= price && (!rate || value(*pack) > value(*rate))) rate = pack;
    }
    if (!rate) rate = cheapest;
    if (!rate) return 0;
    return static_cast<std::int32_t>(std::llround(price * rate->CurrencyCount() / value(*rate)));
}

// The anchor pack lends only its currency here; the amount comes from OwnerlessGems. The grant
// runs through the caller's context and so belongs to the same storage step.
void StoreService::PayOwnerless(IAPProductData& product, GrantContext& context) {
    const std::int32_t gems = OwnerlessGems(product);
    const auto* anchor = AsCurrencyOrNone(_catalog.FindById(ShippedProductIds::GemsMedium));
    if (gems <= 0 || !anchor) {
        Engine::Log::Error("[Store] {} was paid for with no offer to give it and no gem rate to pay it in", product.ID());
        return;
    }
    Engine::Log::Warning("[Store] {} was paid for while no offer gives it: {} gems instead", product.ID(), gems);
    CurrencyGrant{&anchor->GetCurrency(), gems, "{0} {1} for IAP", "offer_closed"}.Run(context);
}

void StoreService::ShowQueued(IAPProductData& product, const PurchaseRequest& request, bool queuedAny) {
    if (!queuedAny) return;
    // Copied because the request may be a temporary of the caller, while the screen can close long
    // after this call.
    auto closed = request.onRewardScreenClosed;
    if (!_rewardScreen) return;
    if (request.onRewardScreenOpening) request.onRewardScreenOpening(product);
    _rewardScreen->CheckPendingRewards(
        [closed, &product] {
            if (closed) closed(product);
        },
        {}, false, false);
}

void StoreService::ProcessUnfinished() {
    for (const auto& result : _store.UnfinishedTransactions()) {
        auto* product = _catalog.FindById(result.productId);
        if (!product) {
            Engine::Log::WarningOnce("store.unknown." + result.productId,
                                     "[Store] The store holds {} that this build does not sell", result.productId);
            // Skipped without being finished, so the store is not told to forget a transaction
            // that granted nothing.
            continue;
        }
        Handle(*product, PurchaseRequest{}, result);
    }
}

void StoreService::Restore(std::function<void(int)> onDone) {
    _store.Restore([this, onDone = std::move(onDone), alive = std::weak_ptr<bool>(_alive)](std::vector<PurchaseResult> owned) {
        if (alive.expired()) return;
        int granted = 0;
        for (const auto& result : owned) {
            if (result.status != PurchaseStatus::Success) continue;
            auto* product = _catalog.FindById(result.productId);
            if (!product) continue;
            // Counts new grants, not owned products: three successful results with one already in
            // the ledger report 2. onDone is also called with 0.
            if (ProcessTransaction(*product, result.transactionId, PurchaseRequest{}, true)) ++granted;
        }
        if (onDone) onDone(granted);
    });
}

} // namespace Frostmere::Store
