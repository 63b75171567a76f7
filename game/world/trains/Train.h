#pragma once
// A railway across the slope: the train moves by position along its forward axis, its rumble
// comes from the wagon nearest to the rider, and the crossing's lamps blink, its bell rings and
// its barriers swing while the train passes. The level scene starts it (LaunchTrain).
#include "game/world/WorldSound.h"
#include "game/world/hazards/HazardTrigger.h"

#include "game/shell/storage/CallbackList.h"

#include "engine/core/Bounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"

#include <limits>
#include <string>
#include <vector>

namespace Frostmere {
class IPlayerProvider;
}

namespace Frostmere::Runtime::Features::LevelsDesign::Train {

enum class TrainWagonType : std::int32_t { Locomotive = 0, Passenger = 1, Freight = 2 };

class WagonController final : public Engine::Component {
public:
    TrainWagonType _type = TrainWagonType::Passenger;
    Engine::Ref<Engine::MeshRenderer> _meshRenderer; // the first one below the wagon when unset

    TrainWagonType Type() const { return _type; }
    Engine::Vector3 Size() const;
    // World-space box of the drawn wagon (its position when nothing is drawn).
    Engine::Bounds GetBounds() const;
    const char* TypeName() const override { return "WagonController"; }
};

struct ClosestWagonPoint {
    Engine::Vector3 point{0, 0, 0};
    float distance = std::numeric_limits<float>::infinity();
    int wagon = -1;
};

class TrainController final : public Engine::Component, public Engine::IInjectable {
public:
    std::vector<Engine::Ref<WagonController>> _wagons; // front first
    float _speed = 20;
    bool _isRunning = false;
    float _closeSignalDistance = 15;
    Engine::Ref<Engine::AudioSource> _audioSource; // the engine rumble
    SoundAsset _whistleSoundDistant, _whistleSound;
    std::string _whistleSoundDistantClip, _whistleSoundClip;
    std::shared_ptr<IWorldSoundPlayer> soundPlayer;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Vector3 _startPosition{0, 0, 0};
    Engine::Vector3 _signalPosition{0, 0, 0};
    bool _isPassed = false;
    bool _isCloseSignaled = false;
    CallbackList<> OnPassed;

    void Inject(Engine::Container& container) override;
    void Construct(IPlayerProvider& playerProvider) { _playerProvider = &playerProvider; }

    void Launch(const Engine::Vector3& signalPosition);
    void Restart();
    bool IsRunning() const { return _isRunning; }
    // Launched since the last restart, even if it has stopped again since.
    bool LaunchedThisRun() const { return _launchedThisRun; }
    int WhistleCount() const { return _whistles; }

    // Nearest point of the wagons' boxes to `target`; an equal distance keeps the earlier wagon.
    static ClosestWagonPoint ClosestPoint(const std::vector<Engine::Bounds>& wagons, const Engine::Vector3& target);
    // The nearest part has passed the crossing, seen along the travel from the start.
    static bool HasPassed(const Engine::Vector3& start, const Engine::Vector3& signal, const Engine::Vector3& closest);

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    const char* TypeName() const override { return "TrainController"; }

private:
    void PlayWhistle();
    Engine::Vector3 RiderPosition() const;
    IPlayerProvider* _playerProvider = nullptr;
    int _whistles = 0;
    bool _launchedThisRun = false;
};

class RailCrossSignalController final : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::GameObject>> _signals; // the lamps, lit one at a time
    float _signalDuration = 0.5f;
    Engine::Ref<Engine::GameObject> _barrierTransform;
    float _barrierDuration = 1;
    Engine::Ref<Engine::AudioSource> _audioSource; // the bell loop
    int _signalIndex = 0;

    void Play();
    void Stop() { Stop(false); }
    void Stop(bool immediate);
    bool IsBlinking() const { return _blinking; }

    void Update() override;
    void OnDisable() override;
    const char* TypeName() const override { return "RailCrossSignalController"; }

private:
    void LightNext();
    void SwingBarrier(const Engine::Vector3& euler, bool immediate);
    bool _blinking = false;
    double _untilNextMs = 0;
    Engine::Tween _barrierTween;
};

// The level's hazard trigger starts it: the train sets off and the signals play.
class RailCrossController final : public IHazardStart {
public:
    Engine::Ref<TrainController> _trainController;
    std::vector<Engine::Ref<RailCrossSignalController>> _signalControllers;

    void LaunchTrain();
    void StartHazard() override { LaunchTrain(); }
    void StopSignals();
    void HandleRestart();

    void Awake() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "RailCrossController"; }

private:
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Runtime::Features::LevelsDesign::Train
