#pragma once
// The rider's rocket booster: a strong forward kick and then a steady push for a while. Its
// duration and force grow with the booster upgrade; each launch grants one charge (two with the
// double-booster perk); a booster pickup fires a free boost at the pickup's own level.
#include "engine/di/IInjectable.h"
#include "game/run/player/PlayerControllerModule.h"
#include "game/shell/types/BoosterState.h"

#include "engine/core/Connection.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Engine {
class AudioSource;
class InputSystem;
class Rigidbody;
} // namespace Engine

namespace Frostmere {
class AudioClipAsset;
class IRunUpgrades;
enum class UpgradeType : int;
class RocketBoosterUpgradable;
class HapticFeedback;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Collectables {
struct BoosterCollectableEvent;
}
namespace Frostmere::Haptic {
class ContinuousHaptic;
}

namespace Frostmere::Player::Modules {

// Whether the consumable double booster applies to this launch.
class IConsumableBoosterService {
public:
    virtual ~IConsumableBoosterService() = default;
    virtual bool HasDoubleCharge() const = 0;
};

enum class RelativeTo : std::int32_t { Body = 0, Camera = 1 };

class PlayerBoosterModule final : public PlayerControllerModule, public Engine::IInjectable {
public:
    // The designer's tuning. The shipped "Booster" data set (remotely replaceable) overrides the
    // first five; a value missing there or out of its range keeps the one here.
    float _baseDuration = 1.5f;
    float _durationGrowthRate = 0.3f;
    float _baseForce = 9.0f; // above the pull of snow friction on the flat, so a boost is felt
    float _forceGrowthRate = 1.5f;
    float _upgradeDegradationFactor = 0.95f;
    int _forceMode = 1; // Engine::ForceMode::Acceleration
    RelativeTo _relativeTo = RelativeTo::Body;
    float _airForceMultiplier = 0.5f;
    float _speedToDegradation = 30.0f;
    float _degradationFactor = 0.5f;
    float _impulseMultiplier = 2.0f;
    float _amplitude = 0.5f;
    float _frequency = 0.1f;
    // The haptic variant: false its own stepped vibration, true the front end's continuous one.
    bool _abVersion = false;
    bool _debug = false;

    void Configure(IRunUpgrades* upgrades, IConsumableBoosterService* doubleBooster = nullptr, HapticFeedback* haptics = nullptr);
    void Inject(Engine::Container& container) override;
    void SetVisual(RocketBoosterUpgradable* visual) { _upgradable = visual; }
    // "Player/Boost" of the action map.
    void BindInput(Engine::InputSystem* input);

    // The run HUD's button and the boost input.
    void Boost();
    void Boost(bool pressed);
    void UseBoosterAtLevel(int level, bool consume);
    void UseBooster(bool consume);
    void SetState(BoosterState state);

    // The values in use: the data set's where it has a sound one, else the designer's.
    float BaseDuration() const;
    float DurationGrowthRate() const;
    float BaseForce() const;
    float ForceGrowthRate() const;
    float UpgradeDegradationFactor() const;

    float CalculateDuration(int level) const;
    float CalculateForce(int level) const;
    // The push at a speed, on the ground or in the air.
    float ForceAt(float speed, bool grounded) const;
    float Force() const;
    int BoosterLevel() const;
    bool ResetState() const { return BoosterLevel() > 0; }

    BoosterState State() const { return _state; }
    int Charges() const { return _charges; }
    float BoostTimeLeft() const { return _boostTimeLeft; }
    float Duration() const { return _duration; }
    int Uses() const { return _uses; }
    int UsesPerSession() const { return _usesPerSession; }
    bool IsBoosting() const { return _state == BoosterState::Active && _boostTimeLeft > 0; }
    // The rocket loop while it plays or fades out, else null.
    Engine::AudioSource* LoopSource() const { return _audioSource; }
    static constexpr float LoopFadeSeconds = 0.25f;

    // One physics step of the push: the time left shrinks by dt; the push to apply now, or 0.
    float Step(float dt);

    void OnInit() override;
    void OnRestart() override;
    void OnLaunch(Engine::Vector3 force) override;
    void OnCrash() override;
    void OnStop() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;
    PlayerBoosterModule();
    ~PlayerBoosterModule() override;
    const char* TypeName() const override { return "PlayerBoosterModule"; }

private:
    void OnUpgradeUpdated(UpgradeType type, int level, bool immediately);
    void OnBoosterCollected(const Runtime::Features::Collectables::BoosterCollectableEvent& e);
    void ApplyLevel(int level, bool immediately);
    void Begin(bool consume);
    void End();
    Engine::Vector3 Direction() const;
    void ResetRockets();
    void ThrowOffRockets(const Engine::Vector3& velocity);
    void StopLoop();
    void FadeLoop(float dt);

    IRunUpgrades* _upgrades = nullptr;
    IConsumableBoosterService* _doubleBoosterService = nullptr;
    RocketBoosterUpgradable* _upgradable = nullptr;
    Engine::InputSystem* _input = nullptr;
    Engine::Rigidbody* _rigidbody = nullptr;
    AudioClipAsset* _loopSound = nullptr;
    AudioClipAsset* _boostEndSound = nullptr;
    Engine::AudioSource* _audioSource = nullptr;
    float _volume = 1;
    float _fadeLeft = 0; // seconds of the loop's fade-out still to go; 0 while not fading
    float _boostTimeLeft = 0;
    int _charges = 0;
    BoosterState _state = BoosterState::Unavailable;
    float _duration = 0;
    float _force = 0;
    std::optional<float> _forceOverride;
    std::optional<float> _durationOverride;
    std::optional<int> _savedVisualLevel;
    int _uses = 0;
    int _usesPerSession = 0;
    bool _inRun = false;
    Engine::Connection _upgradeConnection;
    Engine::Connection _boostCallback;
    void* _boostAction = nullptr;
    Engine::Connection _boosterCollected;
    // The boost's own stepped vibration while pushing.
    HapticFeedback* _haptics = nullptr;
    std::unique_ptr<Haptic::ContinuousHaptic> _haptic;
};

} // namespace Frostmere::Player::Modules
