#pragma once
// Decides at take-off whether the rider performs an air trick: predicts how long the flight
// will last, picks a trick that fits it and stretches it to fill the flight.
#include "game/run/player/PlayerControllerModule.h"
#include "game/run/player/tricks/TrickInstance.h"
#include "game/run/player/tricks/TricksProcessor.h"

#include "engine/core/Connection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class ParticleSystem;
class Rigidbody;
} // namespace Engine

namespace Frostmere::Player::Tricks {
class TrickDataSO;
}

namespace Frostmere::Player::Modules {

class PlayerRigidbodyStateModule;

class PlayerAirborneTricksModule final : public PlayerControllerModule {
public:
    float _trickChance = 0.5f;
    float _trickThreshold = 2.0f;
    float _trickDiffThreshold = 1.0f;
    float _trickDurationOffset = 0.0f;
    std::vector<const Tricks::TrickDataSO*> _tricks;
    std::vector<Engine::ParticleSystem*> _trickFX;
    float _emission = 2.0f;
    std::uint32_t _predictLayer = 129;
    int _predictStepStride = 20;
    float _predictMaxDuration = 10.0f;
    bool _debug = false;
    float _predictDebugDuration = 2.0f;

    // The built-in trick set: spins, flips, rolls and a combination.
    static const std::vector<const Tricks::TrickDataSO*>& DefaultTricks();

    void ChainTrick(const Tricks::TrickDataSO* trick, float durationMultiplier, float airTime);
    float CalculateDurationMultiplier(const Tricks::TrickDataSO& trick, float airTime) const;
    // Seconds until the predicted contact; −1 for none.
    float PredictAirboneTime() const;
    void SetTrail(bool on);
    // The take-off decision for a predicted flight time (the prediction is skipped).
    void DecideTrick(float predictedAirTime);

    bool IsTrickMode() const { return _isTrickMode; }
    Tricks::TricksProcessor* Processor() const { return _tricksProcessor.get(); }

    void OnInit() override;
    void OnGroundLeave(bool silent) override;
    void OnGroundEnter(float impactForce, Engine::Collider* collider, bool silent) override;
    void FixedUpdate() override;
    const char* TypeName() const override { return "PlayerAirborneTricksModule"; }

private:
    double Now() const;

    bool _isTrickMode = false;
    Engine::Rigidbody* _rigidbody = nullptr;
    PlayerRigidbodyStateModule* _rigidbodyStateModule = nullptr;
    bool _trailEmiting = false;
    std::vector<float> _trailBaseRates;
    std::unique_ptr<Tricks::TricksProcessor> _tricksProcessor;
    std::vector<Engine::Connection> _trickConnections;
};

} // namespace Frostmere::Player::Modules
