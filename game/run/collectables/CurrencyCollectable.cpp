/*
 * Turns a collection into a balance change and the events that report it. The currency has to be
 * known beforehand, either through SetCurrency or through Inject, which looks it up by id and
 * fills in default sounds. OnCollect then credits the amount, reports the transaction, and last
 * raises the event from which CurrencyCollectableComboService plays the sound.
 */
#include "game/run/collectables/CurrencyCollectable.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "game/run/collectables/CollectableSounds.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"

#include <exception>

namespace Frostmere::Runtime::Features::Collectables {

// Null clears the pointer but keeps the id, so a later Inject can still look the currency up.
void CurrencyCollectable::SetCurrency(Currency* currency) {
    _currency = currency;
    if (currency) _currencyId = currency->ID();
}

// The comparison is case-sensitive, so the spelling here must match the currency's own name
// exactly; an unresolved currency gives "Unknown".
std::string CurrencyCollectable::CurrencyNameToPickupName() const {
    const std::string name = _currency ? _currency->Name() : std::string();
    if (name == "Coins") return "coins_pickup";
    if (name == "gems") return "gems_pickup";
    if (name == "Diamonds") return "diamonds_pickup";
    return "Unknown";
}

void CurrencyCollectable::Inject(Engine::Container& container) {
    CollectableBase::Inject(container);
    // A currency set before injection wins over the lookup by id.
    if (_currency) return;
    // Optional: a pickup shown without the currencies counts nothing.
    if (auto* currencies = container.TryResolve<Currencies>()) {
        // An id for which Get throws must not stop the injection: the pickup stays collectable but
        // credits nothing.
        try {
            SetCurrency(&currencies->Get(_currencyId));
        } catch (const std::exception&) {
            Engine::Log::WarningOnce("pickup_currency_" + _currencyId, "[Collectables] No currency \"{}\" for a pickup",
                                     _currencyId);
        }
    }
    // Only unset clips are filled, so a sound assigned earlier stays.
    if (!_collectAudioSettings._audioAsset) _collectAudioSettings._audioAsset = CollectableSounds::Get("coin");
    if (!_collectAudioSettings._altAudioAsset) _collectAudioSettings._altAudioAsset = CollectableSounds::Get("chime");
}

void CurrencyCollectable::OnCollect(bool alt) {
    const int amount = _amount;
    if (_currency) {
        _currency->AddValue(amount, false);
        EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(_currency, TransactionType::earn, amount,
                                                                           CurrencyNameToPickupName(), "Game Over Reward",
                                                                           "Game Over Reward", "level", true));
    }
    // Raised even without a currency, so the pickup is still heard. The event points at this
    // pickup's own settings, so a listener must not keep that pointer beyond the pickup's life.
    EventBus<CurrencyCollectableCollectedEvent>::Raise(
        CurrencyCollectableCollectedEvent(_currency, amount, alt, &_collectAudioSettings));
}

} // namespace Frostmere::Runtime::Features::Collectables
