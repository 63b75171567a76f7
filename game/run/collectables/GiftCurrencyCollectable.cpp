/*
 * Adds a collection report to the currency pickup and, for event gifts, a mark in local storage.
 * OnCollect writes the mark and Start looks for it under the same key, so Inject must run before
 * Start for the key to carry the current run. On collection the visuals burst in place.
 */
#include "game/run/collectables/GiftCurrencyCollectable.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "game/run/collectables/IEventRunKeyProvider.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Features::Collectables {

void GiftCurrencyCollectable::Inject(Engine::Container& container) {
    CurrencyCollectable::Inject(container);
    // Optional: outside an event run the gift is kept per level, not per event run.
    Construct(container.TryResolve<IEventRunKeyProvider>());
}

std::string GiftCurrencyCollectable::EventPersistenceKey() const {
    // A new run key makes a new storage key, so a mark from an earlier run no longer matches and
    // the gift can be taken again.
    const std::string runKey = _eventLevelsManager ? _eventLevelsManager->CurrentEventRunKey() : std::string();
    return fmt::format("GIFT_COLLECTED_{}_{}", ID().ToString(), runKey);
}

void GiftCurrencyCollectable::Start() {
    if (_giftType == GiftCollectableType::Event && LocalStorage::HasKey(EventPersistenceKey())) {
        // Sets the flag without going through OnCollect, which would credit the currency a second
        // time.
        SetCollected(true);
        GetGameObject().SetActive(false);
    }
}

void GiftCurrencyCollectable::OnCollect(bool alt) {
    CurrencyCollectable::OnCollect(alt);
    // Start tests only that the key exists, not its value.
    if (_giftType == GiftCollectableType::Event) LocalStorage::SetString(EventPersistenceKey(), "1");
    EventBus<GiftCollectableCollectedEvent>::Raise(GiftCollectableCollectedEvent(ID()));
}

void GiftCurrencyCollectable::OnCollect(IPlayerEntity&) { _visuals.PlayCollectedAtPosition(Position()); }

} // namespace Frostmere::Runtime::Features::Collectables
