/*
 * Names purchase statuses and decides which transaction ids are acceptable.
 */
#include "engine/services/IStoreService.h"

namespace Engine {

const char* ToString(PurchaseStatus status) {
    switch (status) {
    case PurchaseStatus::Success: return "success";
    case PurchaseStatus::Failed: return "failed";
    case PurchaseStatus::Pending: return "pending";
    case PurchaseStatus::Cancelled: return "cancelled";
    }
    return "unknown";
}

// An id of 128 characters passes and one of 129 fails, as does an empty one. Explicit ASCII ranges
// keep the answer independent of the locale.
bool IsValidTransactionId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    for (char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                           c == '.' || c == ':';
        if (!plain) return false;
    }
    return true;
}

} // namespace Engine
