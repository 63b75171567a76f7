#pragma once
// A currency pickup that reports itself; an event gift also stays taken for the whole event run.
#include "game/run/collectables/CurrencyCollectable.h"

#include <cstdint>

namespace Frostmere::Runtime::Features::Collectables {

class IEventRunKeyProvider;

enum class GiftCollectableType : std::int32_t { Standard = 0, Event = 1 };

class GiftCurrencyCollectable final : public CurrencyCollectable {
public:
    GiftCollectableType _giftType = GiftCollectableType::Standard;
    PickupKind Kind() const override { return PickupKind::Gift; }

    void Inject(Engine::Container& container) override;
    void Construct(IEventRunKeyProvider* eventLevelsManager) { _eventLevelsManager = eventLevelsManager; }
    // "GIFT_COLLECTED_{gift id}_{event run key}".
    std::string EventPersistenceKey() const;

    void Start() override;
    const char* TypeName() const override { return "GiftCurrencyCollectable"; }

protected:
    void OnCollect(bool alt) override;
    void OnCollect(IPlayerEntity& player) override;

private:
    IEventRunKeyProvider* _eventLevelsManager = nullptr;
};

} // namespace Frostmere::Runtime::Features::Collectables
