/*
 * Counts open leases and fires OnComplete from the release that brings the count to zero.
 */
#include "game/shell/events/UpgradeEvents.h"

namespace Frostmere::Upgrades {

void CycleCompleteHandle::Lease::Dispose() {
    if (!_handle) return;
    // The lease is emptied before releasing, so a nested Dispose returns early, while the local
    // keeps the handle alive through OnComplete.
    auto handle = std::move(_handle);
    _handle.reset();
    handle->Release();
}

std::unique_ptr<CycleCompleteHandle::Lease> CycleCompleteHandle::Acquire() {
    ++_count;
    return std::make_unique<Lease>(shared_from_this());
}

void CycleCompleteHandle::Release() {
    --_count;
    if (_count <= 0) OnComplete();
}

} // namespace Frostmere::Upgrades
