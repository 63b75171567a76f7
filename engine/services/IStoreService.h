#pragma once
// The store a build sells through: purchases that end in a result with the store's own
// transaction id, restore of what the player owns, and the store's prices. A completed
// transaction stays unfinished until the game has granted it and says so, so a purchase the game
// never saw (a crash, an approval that came later) is delivered again.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

enum class StoreProductKind : std::int32_t { Consumable = 0, NonConsumable = 1, Subscription = 2 };

enum class PurchaseStatus : std::int32_t { Success = 0, Failed = 1, Pending = 2, Cancelled = 3 };
const char* ToString(PurchaseStatus status);

struct PurchaseResult {
    PurchaseStatus status = PurchaseStatus::Failed;
    std::string productId;
    std::string transactionId; // set for Success (and for Pending once the store has one)
    std::string error;         // why, for Failed
    bool restored = false;     // delivered by Restore, not bought now
};

struct StorePrice {
    std::string text;  // as the store shows it, e.g. "€4.99"
    double value = 0;  // in the local currency, for discounts
    std::string currencyCode;
};

class IStoreService {
public:
    using ResultCallback = std::function<void(const PurchaseResult&)>;
    virtual ~IStoreService() = default;

    // Exactly one result per call, possibly later (the store may ask the player first).
    virtual void Purchase(const std::string& productId, ResultCallback onResult) = 0;
    // Every owned non-consumable and running subscription, each with its original transaction.
    virtual void Restore(std::function<void(std::vector<PurchaseResult>)> onDone) = 0;
    virtual std::optional<StorePrice> Price(const std::string& productId) const = 0;

    // Completed transactions the game has not finished yet, oldest first.
    virtual std::vector<PurchaseResult> UnfinishedTransactions() const = 0;
    // The game has granted this transaction: it is not delivered again.
    virtual void FinishTransaction(const std::string& transactionId) = 0;
    // Transactions that complete outside a Purchase call (an approval of a pending one).
    virtual void SetUpdatesListener(ResultCallback listener) = 0;
};

// Store transaction ids end up in save keys: only plain ids of reasonable length are accepted.
bool IsValidTransactionId(const std::string& id);

} // namespace Engine
