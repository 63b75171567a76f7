#pragma once
// The ride's sound: two slide loops under the sled (snow and ice) whose pitch and volume follow
// the speed and the ice under the runners, whose clips follow the surface, and which fade while
// the sled flies; and a landing thump scaled by how hard the sled hits.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/shell/types/EnvironmentType.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class AudioClip;
class AudioSource;
class Collider;
class Rigidbody;
} // namespace Engine

namespace Frostmere {

class AudioClipAsset;
class GroundChecker;
class PlayerController;
struct EnvironmentChangedEvent;

struct EnvironmentSlideSound {
    EnvironmentType type = EnvironmentType::Snow;
    std::shared_ptr<Engine::AudioClip> surfaceClip;
    std::shared_ptr<Engine::AudioClip> iceClip;
    float surfaceVolumeScale = 1;
    float iceVolumeScale = 1;
    float pitchScale = 1;
};

// A looping source that swaps its clip by fading out, switching and fading back in.
class SwappableLoop {
public:
    explicit SwappableLoop(Engine::AudioSource* source);
    Engine::AudioSource* Source() const { return _source; }
    float SwapFade() const { return _swapFade; }
    bool Swapping() const { return _swapping; }
    // Null asks for the clip the source was made with.
    void SetClip(std::shared_ptr<Engine::AudioClip> clip);
    void Update(float deltaTime, float swapDuration);

private:
    Engine::AudioSource* _source;
    std::shared_ptr<Engine::AudioClip> _authoredClip;
    std::shared_ptr<Engine::AudioClip> _pendingClip;
    bool _swapping = false;
    float _swapFade = 1;
};

class SleddingSounds final : public Engine::Component {
public:
    const char* TypeName() const override { return "SleddingSounds"; }

    // Pitch and volume of both loops for one grounded frame.
    struct LoopLevels {
        float surfacePitch = 0, icePitch = 0, surfaceVolume = 0, iceVolume = 0;
    };
    LoopLevels Levels(float speed, float ice) const;

    // Scene values. The pitch rises from the base at standstill to the maximum at 100 m/s.
    GroundChecker* _groundChecker = nullptr;
    float _basePitch = 0.8f;
    float _maxPitch = 1.4f;
    float _maxVolume = 0.5f;
    float _iceVolume = 0.75f;
    std::vector<EnvironmentSlideSound> _environments;
    float _environmentSwapDuration = 0.12f;
    AudioClipAsset* _land = nullptr;
    float _minImpact = 1, _maxImpact = 10;
    float _landSoundFade = 0.25f;

    void SetEnvironment(EnvironmentType environment);
    EnvironmentType ActiveEnvironment() const { return _activeEnvironment; }
    const SwappableLoop* SurfaceLoop() const { return _surfaceLoop.get(); }
    const SwappableLoop* IceLoop() const { return _iceLoop.get(); }
    // The volume of the latest landing thump, 0 when none played.
    float LastLandVolume() const { return _lastLandVolume; }

    // One frame of the loops, for the grounded state, speed and ice given.
    void UpdateLoops(bool grounded, float speed, float ice, float deltaTime);
    // A landing with the body's approach velocity against the surface normal.
    void Land(const Engine::Vector3& normal, const Engine::Vector3& approachVelocity);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    void OnEnvironmentChanged(const EnvironmentChangedEvent& e);
    void ApplyEnvironment();
    void OnGroundEnter(Engine::Collider* collider, bool silent);

    EnvironmentType _activeEnvironment = EnvironmentType::Snow;
    std::unique_ptr<SwappableLoop> _surfaceLoop, _iceLoop;
    Engine::Rigidbody* _rigidbody = nullptr;
    PlayerController* _playerController = nullptr;
    Engine::Vector3 _lastVelocities[2]{Engine::Vector3(0), Engine::Vector3(0)};
    float _surfaceVolumeScale = 1, _iceVolumeScale = 1, _pitchScale = 1;
    double _landSoundTime = -1000;
    int _landCount = 0;
    float _lastLandVolume = 0;
    Engine::Connection _groundEnter;
    Engine::Connection _environmentChanged; // last: released first
};

} // namespace Frostmere
