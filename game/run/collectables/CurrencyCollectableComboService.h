#pragma once
// The rising pitch of quick successive currency pickups: each chain is per currency and per way
// of collecting (collector or magnet), and a restart starts every chain again.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace Frostmere {
class AudioClipAsset;
class Currency;
struct CurrencyCollectableCollectedEvent;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Collectables {

class CurrencyCollectableComboService final : public Engine::IInitializable, public Engine::IDisposable {
public:
    using Clock = std::function<double()>;
    using Player = std::function<void(AudioClipAsset* clip, float pitch)>;

    // The game clock in seconds; the player defaults to the pooled sound player.
    explicit CurrencyCollectableComboService(Clock clock, Player player = {});

    void Initialize() override;
    void Dispose() override;

    void OnRestart();
    void Play(const CurrencyCollectableCollectedEvent& event);

private:
    using Key = std::pair<const Currency*, bool>;
    Clock _clock;
    Player _player;
    std::map<Key, double> _currencyCollectedTime;
    std::map<Key, int> _currencyCollectedPitch;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Runtime::Features::Collectables
