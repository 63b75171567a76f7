#pragma once
// Plays the chosen tricks one after the other on the rider's body and reports each completed
// one; a landing clears whatever is left.
#include "game/shell/storage/CallbackList.h"

#include <deque>
#include <memory>

namespace Engine {
class Random;
class Rigidbody;
} // namespace Engine

namespace Frostmere::Player::Tricks {

class TrickDataSO;
class TrickInstance;

class TricksProcessor {
public:
    TricksProcessor(Engine::Rigidbody* body, Engine::Random& random) : _rigidbody(body), _random(&random) {}

    CallbackList<> OnTricksStarted;
    CallbackList<const TrickInstance&> OnTrickCompleted;
    CallbackList<> OnTricksCleared;

    void Add(const TrickDataSO& trick, float durationMultiplier, double now);
    void Update(double now);
    void Clear();

    bool IsBusy() const { return !_tricks.empty(); }
    bool UseParticles() const { return _useParticles; }

private:
    std::deque<std::unique_ptr<TrickInstance>> _tricks;
    bool _tricksStarted = false;
    bool _useParticles = false;
    Engine::Rigidbody* _rigidbody;
    Engine::Random* _random;
};

} // namespace Frostmere::Player::Tricks
