// Any text as the local store's receipts: the reader never crashes, keeps only well-formed
// receipts with usable ids, and what it keeps is written and read back unchanged.
#include "engine/services/LocalTestStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto receipts = Engine::LocalTestStore::ParseReceipts(text);
    for (const auto& r : receipts)
        if (!Engine::IsValidTransactionId(r.transactionId) || r.productId.empty()) std::abort();
    if (Engine::LocalTestStore::ParseReceipts(Engine::LocalTestStore::FormatReceipts(receipts)) != receipts) std::abort();
    return 0;
}
