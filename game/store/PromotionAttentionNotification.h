#pragma once
// The store button's attention marker while any of its packs runs a promotion: it plays at the
// first promoted pack and stops when none is.
#include "game/ui/AttentionNotification.h"

#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Frostmere::Store {
class CurrencyProductData;
}

namespace Frostmere::Runtime::UI {

class PromotionAttentionNotification final : public Engine::Component {
public:
    Engine::Ref<Frostmere::UI::AttentionNotification> _notification;
    std::vector<const Store::CurrencyProductData*> _packs;
    void Refresh();
    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "PromotionAttentionNotification"; }

private:
    Engine::Connection _stateConnection;
};

} // namespace Frostmere::Runtime::UI
