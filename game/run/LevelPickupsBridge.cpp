/*
 * Register builds the real pickup on the placeholder's object, copies its state, ties its
 * collection back to the placeholder and hands it to the collectables service; Unregister takes it
 * out of the service again. The map from placeholder to pickup links the two calls and turns
 * repeated ones into no-ops.
 */
#include "game/run/LevelPickupsBridge.h"

#include "engine/core/GameObject.h"
#include "game/run/collectables/BoosterCollectable.h"
#include "game/run/collectables/CollectableSounds.h"
#include "game/run/collectables/GiftCurrencyCollectable.h"
#include "game/run/collectables/ICollectablesService.h"
#include "game/run/collectables/MagnetCollectable.h"
#include "game/shell/currencies/Currencies.h"

#include <algorithm>
#include <exception>

namespace Frostmere {

namespace Collectables = Runtime::Features::Collectables;

namespace {

Collectables::CollectableBase* MakePickup(Collectable& placeholder, Currencies* currencies) {
    Engine::GameObject& object = placeholder.GetGameObject();
    Collectables::CollectableBase* pickup = nullptr;
    if (placeholder.kind == "booster") {
        auto& booster = object.AddComponent<Collectables::BoosterCollectable>();
        booster._level = placeholder.level;
        pickup = &booster;
    } else if (placeholder.kind == "magnet") {
        pickup = &object.AddComponent<Runtime::Features::Magnet::MagnetCollectable>();
    } else {
        // Every kind other than booster and magnet ends up here as a currency pickup, and one that
        // is neither gem nor event keeps the default currency id.
        auto* currency = placeholder.kind == "gift" ? &object.AddComponent<Collectables::GiftCurrencyCollectable>()
                                                    : &object.AddComponent<Collectables::CurrencyCollectable>();
        // A negative amount becomes 0, so a pickup cannot take currency away.
        currency->_amount = std::max(0, placeholder.amount);
        if (placeholder.kind == "gem") currency->_currencyId = Currencies::GemsId;
        if (placeholder.kind == "event") currency->_currencyId = Currencies::EventProgressId;
        if (currencies) {
            // When the lookup throws, the pickup goes on without a currency set here and
            // registration still completes.
            try {
                currency->SetCurrency(&currencies->Get(currency->CurrencyId()));
            } catch (const std::exception&) {
            }
        }
        currency->_collectAudioSettings._audioAsset = Collectables::CollectableSounds::Get("coin");
        currency->_collectAudioSettings._altAudioAsset = Collectables::CollectableSounds::Get("chime");
        pickup = currency;
    }
    pickup->SetID(placeholder.id);
    if (auto* mesh = object.FindChild("Visual")) pickup->_visuals._mesh = mesh;
    pickup->Construct(nullptr);
    return pickup;
}

} // namespace

void LevelPickupsBridge::Register(Collectable& placeholder) {
    // A second pass would add another pickup component to the same object.
    if (_pickups.contains(&placeholder)) return;
    Collectable* stand = &placeholder;
    Collectables::CollectableBase* pickup = MakePickup(*stand, _currencies);
    // Copied before the handler below is attached, so taking over a collected state cannot collect
    // the placeholder again.
    pickup->SetCollected(stand->IsCollected());
    _collected.push_back(pickup->OnCollected().Add([stand](Collectables::ICollectable&) { stand->Collect(); }));
    _pickups.emplace(&placeholder, pickup);
    _collectables->Register(*pickup);
}

void LevelPickupsBridge::Unregister(Collectable& placeholder) {
    auto it = _pickups.find(&placeholder);
    if (it == _pickups.end()) return;
    // The service needs the pickup from the map entry, so the entry is erased last.
    _collectables->Unregister(*it->second);
    _pickups.erase(it);
}

} // namespace Frostmere
