#pragma once
#include <vector>
// The slingshot that launches the rider. In the Slingshot state the stick is the pull; on
// release a valid pull becomes a launch force that grows with the slingshot and sled upgrades,
// tickets are checked and spent, and SlingshotLaunchedEvent goes out.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/run/SlingshotLook.h"
#include "engine/di/IInjectable.h"
#include "game/run/RunInterfaces.h"
#include "game/shell/types/IRideLinks.h"

#include <cstdint>
#include <vector>

namespace Frostmere {

struct GameStateChangedEvent;
class PlayerController;
class SlingshotLook;

class SlingshotController final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr float HAPTIC_THRESHOLD = 0.05f;
    static constexpr float MIN_LAUNCH_TIME = 0.25f;
    static constexpr float MIN_LAUNCH_FORCE = 0.4f;

    struct Settings {
        Engine::Vector2 range{4.0f, 6.0f};
        // Launch impulses in newton-seconds per metre of pull, for a rider of 10 kg.
        float forceBase = 56.0f;
        float forceGrowthValue = 4.0f;
        float forceSubstepMultiplier = 1.0f;
    };
    void Configure(const Settings& settings) {
        _settings = settings;
        SetForce(_upgrades ? _upgrades->Level(UpgradeType::Slingshot) : 1, false);
    }
    struct Services {
        IRunLevel& level;
        IRunUpgrades& upgrades;
        ITicketsFeature& ticketsFeature;
        ITicketMultiplier& ticketMultiplier;
        IRunAttempts& attempts;
        IRunWallet& wallet;
        IRunStickInput& input;
        IRunFeedback& feedback;
        IHaptics& haptics;
    };
    void Construct(const Services& services);
    void Inject(Engine::Container& container) override;

    // Where the rider sits before the launch.
    void SetPlayerPosition(Engine::Transform* holder) { _playerPosition = holder; }
    // The poles and rope, one pair of poles per visual level of the slingshot upgrade.
    void SetLook(SlingshotLook* look);
    SlingshotLook* Look() const { return _look.Get(); }

    void Restart(PlayerController& player);
    void Press(bool pressed);
    void Move(Engine::Vector2 move);
    void Release();
    // The launch-force multiplier for a slingshot level (and the current sled level).
    void SetForce(int level, bool immediately);
    static float ForceMultiplier(const Settings& settings, int slingshotLevel, int sledLevel, int cycleSize);

    float ForceMultiplierValue() const { return _forceMultiplier; }
    Engine::Vector2 Direction() const { return _direction; }
    bool Launched() const { return _launched; }
    int VisualLevel() const { return _visualLevel; }
    // The rope's stretch loop: its volume follows the pull, its pitch 0.85 + 0.15 × volume.
    void SetLoopSource(Engine::AudioSource* source) { _loopSource = source; }
    // The poles that shake when the slingshot's upgrade rises (the looks' and the fixed ones).
    void SetPoles(std::vector<Engine::GameObject*> left, std::vector<Engine::GameObject*> right) {
        _polesLeft = std::move(left);
        _polesRight = std::move(right);
    }
    // The rope's look: its external force, mid-point weight and damping, and the stretch loop.
    Engine::Vector3 RopeExternalForce() const { return _ropeForce; }
    float RopeMidPointWeight() const { return _ropeWeight; }
    float RopeDamping() const { return _ropeDamping; }
    float LoopVolume() const { return _loopVolume; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void ShakePoles();
    void PullHaptic();
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void Bind(bool bind);
    void Launch(Engine::Vector2 force);
    bool TicketsFeatureActive() const;

    Settings _settings;
    IRunLevel* _level = nullptr;
    IRunUpgrades* _upgrades = nullptr;
    ITicketsFeature* _ticketsFeature = nullptr;
    ITicketMultiplier* _ticketMultiplier = nullptr;
    IRunAttempts* _attempts = nullptr;
    IRunWallet* _wallet = nullptr;
    IRunStickInput* _input = nullptr;
    IRunFeedback* _feedback = nullptr;
    IHaptics* _hapticsDevice = nullptr;
    Engine::Transform* _playerPosition = nullptr;
    float _forceMultiplier = 1.0f;
    Engine::Vector2 _direction{0, 0};
    bool _launched = false;
    float _hapticPower = 0;
    bool _haptics = false;
    int _visualLevel = 0;
    Engine::Ref<SlingshotLook> _look;
    void ShowLook(bool immediately);
    Engine::Vector3 _ropeForce{0, 0, 0};
    float _ropeWeight = 3.0f;
    float _ropeDamping = 10.0f;
    float _loopVolume = 0;
    Engine::Ref<Engine::AudioSource> _loopSource;
    std::vector<Engine::GameObject*> _polesLeft, _polesRight;
    std::vector<Engine::Tween> _poleShakes;
    double _hapticTime = -1e9; // unscaled seconds of the last pull pulse
    Engine::Connection _pressConnection, _moveConnection, _upgradeConnection;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
