#pragma once
// The coin magnet: once a magnet pickup is taken it pulls the coins within its radius into the
// rider for the rest of the run, each in a quick pull over 0.3 s of physics steps, and collects
// them on arrival.
#include "engine/core/Connection.h"
#include "engine/di/Deps.h"
#include "engine/di/EntryPoints.h"
#include "game/run/mechanics/PlayerMechanicsConfigs.h"
#include "game/run/mechanics/PlayerSubsystem.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Engine {
class Time;
}
namespace Frostmere {
class IPlayerEntity;
}
namespace Frostmere::Runtime::Features::Collectables {
class ICollectable;
class ICollectablesService;
} // namespace Frostmere::Runtime::Features::Collectables

namespace Frostmere::Runtime::Features::Player::Mechanics {

class PlayerCollectableCollectorSystem;

class PlayerMagnetSystem final : public PlayerSubsystem, public Engine::IFixedTickable {
public:
    static constexpr float PullDuration = 0.3f;

    using Inject = Engine::Deps<Core::Services::IGameStateTracker&, Collectables::ICollectablesService&,
                                PlayerCollectableCollectorSystem&, IPlayerEntity&, Engine::Time&>;
    PlayerMagnetSystem(Core::Services::IGameStateTracker& tracker, Collectables::ICollectablesService& collectables,
                       PlayerCollectableCollectorSystem& collector, IPlayerEntity& player, Engine::Time& time);

    void SetConfig(const PlayerMagnetConfig& config);
    const std::optional<PlayerMagnetConfig>& Config() const { return _config; }
    std::size_t PullCount() const { return _pulls.size(); }

    void FixedTick() override;

protected:
    void OnInitialize() override;
    void OnDispose() override;
    void UpdateActiveState() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    struct Pull {
        Collectables::ICollectable* pickup;
        Engine::Vector3 start;
        float elapsed;
    };
    void OnCollect(Collectables::ICollectable& pickup);
    void Attract(Collectables::ICollectable& pickup);
    // One physics step of a pull; true when it has arrived (and was collected).
    bool Advance(Pull& pull, float dt);
    bool StillRegistered(Collectables::ICollectable* pickup) const;
    void FinishPulls();

    Collectables::ICollectablesService* _collectablesService;
    PlayerCollectableCollectorSystem* _collectableCollectorSystem;
    IPlayerEntity* _playerProvider;
    Engine::Time* _time;
    std::set<std::string, std::less<>> _currencyWhiteList{"_coins"};
    std::optional<PlayerMagnetConfig> _config;
    std::vector<Pull> _pulls;
    std::vector<Collectables::ICollectable*> _attractBuffer;
    bool _pulling = false; // the cancellation source of the running pulls exists
    Engine::Connection _collectedConnection;
};

} // namespace Frostmere::Runtime::Features::Player::Mechanics
