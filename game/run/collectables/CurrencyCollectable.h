#pragma once
// A pickup that credits a currency at once (coins, gems, diamonds) and reports the earn
// transaction batched for analytics.
#include "game/run/collectables/CollectableBase.h"
#include "game/run/collectables/CollectableEvents.h"

#include <string>

namespace Frostmere {
class Currency;
}

namespace Frostmere::Runtime::Features::Collectables {

class CurrencyCollectable : public CollectableBase {
public:
    std::string _currencyId = "_coins"; // resolved when the scope injects the pickup
    int _amount = 1;
    CollectableAudioSettings _collectAudioSettings;

    PickupKind Kind() const override { return PickupKind::Currency; }
    std::string_view PaidCurrencyId() const override { return _currencyId; }
    Currency* PaidCurrency() const override { return _currency; }
    Currency* GetCurrency() const { return _currency; }
    const std::string& CurrencyId() const { return _currencyId; }
    int Amount() const { return _amount; }
    void SetCurrency(Currency* currency);

    // The analytics reason of the pickup's currency.
    std::string CurrencyNameToPickupName() const;

    void Inject(Engine::Container& container) override;
    const char* TypeName() const override { return "CurrencyCollectable"; }

protected:
    void OnCollect(bool alt) override;
    using CollectableBase::OnCollect;

private:
    Currency* _currency = nullptr;
};

} // namespace Frostmere::Runtime::Features::Collectables
