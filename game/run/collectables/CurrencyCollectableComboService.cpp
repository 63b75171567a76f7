/*
 * Plays a sound for each currency pickup event, at a pitch that climbs while pickups keep coming.
 * Two maps under the same key hold the time of the last pickup and the pitch step for the next
 * one; Play reads and updates both before it plays the clip. Nothing is heard until Initialize
 * subscribes, and Dispose ends that by dropping the subscriptions.
 */
#include "game/run/collectables/CurrencyCollectableComboService.h"

#include "game/run/collectables/CollectableEvents.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

namespace Frostmere::Runtime::Features::Collectables {

CurrencyCollectableComboService::CurrencyCollectableComboService(Clock clock, Player player)
    : _clock(std::move(clock)), _player(std::move(player)) {
    // Play calls the player without a check, and calling an empty std::function throws, so one is
    // put in place here.
    if (!_player) _player = [](AudioClipAsset* clip, float pitch) { AudioExtension::Play(clip, -1, pitch); };
}

void CurrencyCollectableComboService::Initialize() {
    _subscriptions.push_back(EventBus<RestartEvent>::Register(this, &CurrencyCollectableComboService::OnRestart));
    _subscriptions.push_back(EventBus<CurrencyCollectableCollectedEvent>::Register(this, &CurrencyCollectableComboService::Play));
}

void CurrencyCollectableComboService::Dispose() { _subscriptions.clear(); }

void CurrencyCollectableComboService::OnRestart() {
    _currencyCollectedTime.clear();
    _currencyCollectedPitch.clear();
}

void CurrencyCollectableComboService::Play(const CurrencyCollectableCollectedEvent& event) {
    if (!event.audioSettings) return;
    const CollectableAudioSettings& settings = *event.audioSettings;
    const Key key{event.currency, event.useAltAudio};
    const double now = _clock ? _clock() : 0.0;
    double last = 0;
    if (auto it = _currencyCollectedTime.find(key); it != _currencyCollectedTime.end()) last = it->second;
    _currencyCollectedTime[key] = now;
    int n = 1;
    if (auto it = _currencyCollectedPitch.find(key); it != _currencyCollectedPitch.end()) n = it->second;
    float pitch = settings._basePitch;
    // The gap counts from the previous pickup, not from the start of the chain, so a chain can
    // last indefinitely. With base 1.0 and step 0.05, a pickup after a pause plays at 1.0 and
    // stores 0; the next ones inside the window play at 1.0, 1.05 and 1.10. A gap equal to the
    // window already ends the chain.
    if (now - last < settings._pitchCollectedWindow) {
        _currencyCollectedPitch[key] = n + 1;
        pitch = settings._basePitch + static_cast<float>(n) * settings._pitchPerCollected;
    } else {
        _currencyCollectedPitch[key] = 0;
    }
    AudioClipAsset* clip = event.useAltAudio && settings._altAudioAsset ? settings._altAudioAsset : settings._audioAsset;
    if (clip) _player(clip, pitch);
}

} // namespace Frostmere::Runtime::Features::Collectables
