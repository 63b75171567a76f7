/*
 * Keeps the desktop store's receipts as JSON text and answers each question from them. Nothing is
 * cached: Load reads and parses the whole book each time, and a change is made by loading, editing
 * and saving the full list. A purchase passes the catalogue and ownership checks, then the
 * optional confirmation, and Complete records it as unfinished. FinishTransaction later drops or
 * marks that receipt, which decides whether UnfinishedTransactions or Restore reports it.
 */
#include "engine/services/LocalTestStore.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace Engine {

namespace {
constexpr std::size_t MaxReceipts = 4096;
}

// Empty text is an empty book, not damage; text that is not a JSON array yields no receipts and
// sets the flag.
std::vector<LocalTestStore::Receipt> LocalTestStore::ParseReceipts(const std::string& text, bool* damaged) {
    std::vector<Receipt> receipts;
    if (damaged) *damaged = false;
    if (text.empty()) return receipts;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array()) {
        if (damaged) *damaged = true;
        return receipts;
    }
    for (const auto& item : json) {
        if (receipts.size() >= MaxReceipts) break;
        // The contains checks must come first: indexing a const JSON object with a missing key is
        // undefined.
        if (!item.is_object() || !item.contains("tx") || !item.contains("product") || !item["tx"].is_string() ||
            !item["product"].is_string()) {
            if (damaged) *damaged = true;
            continue;
        }
        Receipt r{item["tx"].get<std::string>(), item["product"].get<std::string>(), false};
        // A missing or non-boolean mark reads as unfinished, so the purchase is delivered again
        // rather than lost.
        if (auto it = item.find("finished"); it != item.end() && it->is_boolean()) r.finished = it->get<bool>();
        if (!IsValidTransactionId(r.transactionId) || r.productId.empty() || r.productId.size() > 128) {
            if (damaged) *damaged = true;
            continue;
        }
        receipts.push_back(std::move(r));
    }
    return receipts;
}

std::string LocalTestStore::FormatReceipts(const std::vector<Receipt>& receipts) {
    auto json = nlohmann::json::array();
    for (const auto& r : receipts) json.push_back({{"tx", r.transactionId}, {"product", r.productId}, {"finished", r.finished}});
    return json.dump();
}

// The clock is mixed into the seed because the standard lets random_device be deterministic, and
// ids must differ between runs.
LocalTestStore::LocalTestStore(Catalogue products, ReceiptBook book)
    : _products(std::move(products)), _book(std::move(book)),
      _random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ std::random_device{}()) {}

std::optional<LocalTestStore::Product> LocalTestStore::Find(const std::string& id) const {
    return _products ? _products(id) : std::nullopt;
}

std::vector<LocalTestStore::Receipt> LocalTestStore::Load() const {
    bool damaged = false;
    auto receipts = ParseReceipts(_book.read ? _book.read() : std::string(), &damaged);
    if (damaged) Log::WarningOnce("store.receipts", "[LocalTestStore] Stored receipts were damaged; kept the readable ones");
    return receipts;
}

void LocalTestStore::Save(const std::vector<Receipt>& receipts) {
    if (_book.write) _book.write(FormatReceipts(receipts));
}

// Unfinished receipts count too, so a non-consumable still waiting to be granted cannot be bought
// twice.
bool LocalTestStore::Owns(const std::string& productId) const {
    for (const auto& r : Load())
        if (r.productId == productId) return true;
    return false;
}

// Two 64-bit draws give 16 hex digits each, lowest four bits first, so an id has 6 + 32 = 38
// characters. They all pass IsValidTransactionId; otherwise ParseReceipts would drop the receipt
// on the next load.
std::string LocalTestStore::NewTransactionId() {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string id = "local-";
    for (int half = 0; half < 2; ++half) {
        auto bits = _random();
        for (int i = 0; i < 16; ++i, bits >>= 4) id += Hex[bits & 15];
    }
    return id;
}

void LocalTestStore::Purchase(const std::string& productId, ResultCallback onResult) {
    const auto product = Find(productId);
    if (!product) {
        if (onResult) onResult({PurchaseStatus::Failed, productId, {}, "unknown product", false});
        return;
    }
    if (product->kind != StoreProductKind::Consumable && Owns(productId)) {
        if (onResult) onResult({PurchaseStatus::Failed, productId, {}, "already owned", false});
        return;
    }
    if (!_confirm) {
        Complete(*product, onResult);
        return;
    }
    // The answer may come after the caller's string is gone, so the callback holds its own copy.
    const std::string id = productId;
    _confirm(*product, [this, id, onResult](bool yes) {
        // Looked up again because the catalogue may have changed while the player decided; a
        // product no longer sold ends as Cancelled.
        const auto p = Find(id);
        if (!yes || !p) {
            if (onResult) onResult({PurchaseStatus::Cancelled, id, {}, {}, false});
            return;
        }
        Complete(*p, onResult);
    });
}

void LocalTestStore::Complete(const Product& product, const ResultCallback& onResult) {
    auto receipts = Load();
    Receipt receipt{NewTransactionId(), product.id, false};
    receipts.push_back(receipt);
    // Saved before the result is reported: the callback may call FinishTransaction, which reloads
    // the book and must find this receipt there.
    Save(receipts);
    if (onResult) onResult({PurchaseStatus::Success, product.id, receipt.transactionId, {}, false});
}

void LocalTestStore::Restore(std::function<void(std::vector<PurchaseResult>)> onDone) {
    std::vector<PurchaseResult> owned;
    for (const auto& r : Load()) {
        const auto p = Find(r.productId);
        // Unfinished purchases are left out here, since UnfinishedTransactions delivers them.
        if (p && p->kind != StoreProductKind::Consumable && r.finished)
            owned.push_back({PurchaseStatus::Success, r.productId, r.transactionId, {}, true});
    }
    if (onDone) onDone(std::move(owned));
}

std::optional<StorePrice> LocalTestStore::Price(const std::string& productId) const {
    const auto p = Find(productId);
    if (!p) return std::nullopt;
    return p->price;
}

std::vector<PurchaseResult> LocalTestStore::UnfinishedTransactions() const {
    std::vector<PurchaseResult> open;
    // Complete appends at the end, so book order is already oldest first.
    for (const auto& r : Load())
        if (!r.finished) open.push_back({PurchaseStatus::Success, r.productId, r.transactionId, {}, false});
    return open;
}

void LocalTestStore::FinishTransaction(const std::string& transactionId) {
    auto receipts = Load();
    std::vector<Receipt> kept;
    for (auto& r : receipts) {
        if (r.transactionId == transactionId) {
            // A receipt whose product has left the catalogue is dropped like a consumable. An id
            // not in the book changes nothing, so finishing twice does no harm.
            const auto p = Find(r.productId);
            // A finished consumable is spent; owned things stay for restore.
            if (!p || p->kind == StoreProductKind::Consumable) continue;
            r.finished = true;
        }
        kept.push_back(r);
    }
    Save(kept);
}

} // namespace Engine
