#include "game/store/PromotionAttentionNotification.h"

#include "game/store/Products.h"

#include "engine/core/GameObject.h"

namespace Frostmere::Runtime::UI {

void PromotionAttentionNotification::OnEnable() {
    if (auto* marker = _notification.Get()) _stateConnection = marker->OnStateUpdated.Add([this](bool) { Refresh(); });
    Refresh();
}

void PromotionAttentionNotification::OnDisable() { _stateConnection.Release(); }

// Playing a hidden marker shows it, which reports its state and refreshes once more from inside;
// by then it is active, so the nesting ends there with one sequence running.
void PromotionAttentionNotification::Refresh() {
    auto* marker = _notification.Get();
    if (!marker) return;
    for (const Store::CurrencyProductData* pack : _packs)
        if (pack && pack->IsPromotionActive()) {
            marker->Play();
            return;
        }
    marker->Stop();
}

} // namespace Frostmere::Runtime::UI
