#pragma once
// Decides from contacts and trigger overlaps whether the rider crashes, and plays the hit sound.
#include "engine/di/IInjectable.h"
#include "game/run/player/PlayerControllerModule.h"

#include <cstdint>
#include <string>

namespace Engine {
class Rigidbody;
struct Collision;
} // namespace Engine

namespace Frostmere {
class IRunFeedback;
}

namespace Frostmere::Player::Modules {

class PlayerCrashDetectionModule final : public PlayerControllerModule, public Engine::IInjectable {
public:
    static constexpr int SPECIAL_LAYER = 11;

    // A min/max pair clamped once into its limits.
    struct RangeLimited {
        float min, max;
        RangeLimited(float minimum, float maximum, float limitMin, float limitMax);
    };
    struct Settings {
        RangeLimited soundVolume{0.25f, 1.0f, 0.0f, 1.0f};
        RangeLimited soundDistance{5.0f, 25.0f, 0.0f, 500.0f};
        RangeLimited toNormalThreshold{-0.5f, 0.75f, -1.0f, 1.0f};
        std::uint32_t terrainLayer = 1;
        std::uint32_t propsMask = 0;
        std::uint32_t triggerIgnoreLayers = 0;
        float propThresholdLerp = 0.75f;
        float depenetrationOffset = 0.25f;
        std::string sound = "crash_hit";
    };
    void Configure(const Settings& settings) { _settings = settings; }
    void SetFeedback(IRunFeedback* feedback) { _feedback = feedback; }
    void Inject(Engine::Container& container) override;

    // A crash pushing the rider up; for scene events.
    void Crash();
    bool Crashed() const { return _crashed; }
    float LastHitVolume() const { return _lastHitVolume; }

    void OnInit() override;
    void OnRestart() override { _crashed = false; }
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnTriggerEnter(Engine::Collider& other) override;

    // The direction the obstacle knocks the rider back in.
    Engine::Vector3 KnockBackDirection(const Engine::Collision& collision) const;

private:
    void Crash(const Engine::Vector3& push);
    void PlayHitSound(const Engine::Collision& collision, const Engine::Vector3& d);

    Settings _settings;
    IRunFeedback* _feedback = nullptr;
    Engine::Rigidbody* _rigidbody = nullptr;
    float _lastHitVolume = -1;
    bool _crashed = false;
    bool _isImprovedDetectionEnabled = true;
};

} // namespace Frostmere::Player::Modules
