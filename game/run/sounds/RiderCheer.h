#pragma once
// The rider's voice and feel: a cheer at take-off when the predicted flight is long enough (a
// short one at once, or the long one after a random delay for very long flights), and a heavy
// vibration at every crash.
#include "engine/audio/AudioSource.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "game/run/player/PlayerControllerModule.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {
class AudioSource;
class Rigidbody;
} // namespace Engine

namespace Frostmere {
class AudioClipAsset;
struct CrashStateChangedEvent;
} // namespace Frostmere

namespace Frostmere::Player::Modules {

class PlayerAirSound final : public PlayerControllerModule {
public:
    const char* TypeName() const override { return "PlayerAirSound"; }

    std::vector<AudioClipAsset*> _airSounds;
    AudioClipAsset* _longSound = nullptr;
    AudioClipAsset* _woohooSound = nullptr;
    float _chance = 0.5f;
    std::uint32_t _predictLayer = 129;
    float _predictMaxDuration = 10;
    int _predictStepStride = 20;
    float _minPrediction = 2;
    float _longSoundPrediction = 7;
    float _longSoundDelayMin = 0, _longSoundDelayMax = 2;
    float _cooldown = 1.5f;

    // Tests replace the flight prediction (seconds, or -1).
    std::function<float()> predictOverride;

    bool IsPlaying() const;
    bool HasAnySound() const;
    bool HasPendingStart() const { return _pendingStart >= 0; }
    float PredictAirTime() const;
    AudioClipAsset* SelectClip(float predicted);
    void StopSound();
    // The clip last started, for tests and tools.
    AudioClipAsset* LastStarted() const { return _lastStarted; }
    int Starts() const { return _starts; }

    void OnInit() override;
    void OnRestart() override;
    void OnGroundLeave(bool silent) override;
    void OnCrash() override;
    void OnStop() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnCrashStateChanged(const CrashStateChangedEvent& e);
    void StartSound(AudioClipAsset* clip);

    double _lastPlayTime = -100;
    Engine::Rigidbody* _rigidbody = nullptr;
    // Pooled: held weakly, another sound may take the source once it has finished.
    Engine::Ref<Engine::AudioSource> _currentSource;
    AudioClipAsset* _pendingClip = nullptr;
    AudioClipAsset* _lastStarted = nullptr;
    int _starts = 0;
    double _pendingStart = -1;
    bool _isCrashed = false;
    Engine::Connection _crashState;
};

class PlayerHapticModule final : public PlayerControllerModule {
public:
    const char* TypeName() const override { return "PlayerHapticModule"; }
    void OnCrash() override;
};

} // namespace Frostmere::Player::Modules
