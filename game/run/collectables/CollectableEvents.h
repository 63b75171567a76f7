#pragma once
// What collecting a pickup tells the rest of the game.
#include "game/shell/events/IEvent.h"
#include "game/shell/storage/SerializableGuid.h"

namespace Frostmere {
class AudioClipAsset;
class Currency;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Collectables {

// The sound of a currency pickup and its rising pitch when pickups follow each other quickly.
struct CollectableAudioSettings {
    AudioClipAsset* _audioAsset = nullptr;
    AudioClipAsset* _altAudioAsset = nullptr; // taken by the magnet; the normal sound when unset
    float _pitchCollectedWindow = 0.25f;
    float _basePitch = 1.0f;
    float _pitchPerCollected = 0.05f;
};

struct BoosterCollectableEvent : IEvent {
    SerializableGuid boosterId;
    int level = 0;
    BoosterCollectableEvent() = default;
    BoosterCollectableEvent(SerializableGuid id, int boosterLevel) : boosterId(id), level(boosterLevel) {}
};

struct GiftCollectableCollectedEvent : IEvent {
    SerializableGuid giftId;
    GiftCollectableCollectedEvent() = default;
    explicit GiftCollectableCollectedEvent(SerializableGuid id) : giftId(id) {}
};

} // namespace Frostmere::Runtime::Features::Collectables

namespace Frostmere {

struct CurrencyCollectableCollectedEvent : IEvent {
    Currency* currency = nullptr;
    int count = 0;
    bool useAltAudio = false;
    const Runtime::Features::Collectables::CollectableAudioSettings* audioSettings = nullptr;
    CurrencyCollectableCollectedEvent() = default;
    CurrencyCollectableCollectedEvent(Currency* c, int n, bool alt,
                                      const Runtime::Features::Collectables::CollectableAudioSettings* settings)
        : currency(c), count(n), useAltAudio(alt), audioSettings(settings) {}
};

} // namespace Frostmere
