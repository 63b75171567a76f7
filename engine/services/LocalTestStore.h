#pragma once
// The desktop build's store: there is no payment provider, so a purchase completes once the
// player confirms it (no money is taken) and gets a fresh transaction id. Receipts (unfinished
// transactions and owned non-consumables) are kept through the given reader and writer, so the
// store behaves like a real one across a crash: an unfinished purchase comes back, and restore
// gives back what was bought.
#include "engine/services/IStoreService.h"

#include <random>

namespace Engine {

class LocalTestStore final : public IStoreService {
public:
    struct Product {
        std::string id;
        StoreProductKind kind = StoreProductKind::Consumable;
        StorePrice price;
    };
    struct ReceiptBook {
        std::function<std::string()> read;
        std::function<void(const std::string&)> write;
    };
    // Asked before every purchase; answer(true) buys, answer(false) cancels. Without one every
    // purchase is confirmed.
    using Confirm = std::function<void(const Product& product, std::function<void(bool)> answer)>;

    struct Receipt {
        std::string transactionId;
        std::string productId;
        bool finished = false;
        bool operator==(const Receipt&) const = default;
    };
    // The stored text read defensively: entries that are not well-formed are dropped.
    static std::vector<Receipt> ParseReceipts(const std::string& text, bool* damaged = nullptr);
    static std::string FormatReceipts(const std::vector<Receipt>& receipts);

    // The products on sale, looked up by id; none for an id the store does not sell.
    using Catalogue = std::function<std::optional<Product>(const std::string& id)>;
    LocalTestStore(Catalogue products, ReceiptBook book);

    void SetConfirm(Confirm confirm) { _confirm = std::move(confirm); }
    void Purchase(const std::string& productId, ResultCallback onResult) override;
    void Restore(std::function<void(std::vector<PurchaseResult>)> onDone) override;
    std::optional<StorePrice> Price(const std::string& productId) const override;
    std::vector<PurchaseResult> UnfinishedTransactions() const override;
    void FinishTransaction(const std::string& transactionId) override;
    void SetUpdatesListener(ResultCallback listener) override { _updates = std::move(listener); }

private:
    std::optional<Product> Find(const std::string& id) const;
    bool Owns(const std::string& productId) const;
    void Complete(const Product& product, const ResultCallback& onResult);
    std::vector<Receipt> Load() const;
    void Save(const std::vector<Receipt>& receipts);
    std::string NewTransactionId();

    Catalogue _products;
    ReceiptBook _book;
    Confirm _confirm;
    ResultCallback _updates;
    std::mt19937_64 _random;
};

} // namespace Engine
