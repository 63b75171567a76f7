#pragma once
// One running trick: from the body's rotation at its start it turns the body by the asset's
// angles, eased, over the asset's duration times the multiplier.
#include "engine/core/Math.h"

namespace Engine {
class Rigidbody;
}

namespace Frostmere::Player::Tricks {

class TrickSO;

class TrickInstance {
public:
    TrickInstance(const TrickSO& data, Engine::Rigidbody* body, float durationMultiplier);
    virtual ~TrickInstance() = default;

    // Starts on the first call; applies the eased rotation; finishes once the time is up.
    void Update(double now);
    void Start(double now);
    void Finish();

    float CurrentTime(double now) const;
    float GetTime(double now) const;
    bool UseParticles() const;
    bool IsFinished() const { return _isFinished; }
    const TrickSO& Data() const { return *_data; }

protected:
    virtual void OnStart();
    virtual void OnUpdate(double now);
    virtual void OnFinish() {}

private:
    const TrickSO* _data;
    Engine::Rigidbody* _rigidbody;
    float _durationMultiplier;
    double _startTime = 0;
    bool _started = false;
    Engine::Vector3 _targetRotation{0};
    Engine::Vector3 _startAngles{0};
    bool _isFinished = false;
};

} // namespace Frostmere::Player::Tricks
