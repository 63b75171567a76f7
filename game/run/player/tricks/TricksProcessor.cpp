/*
 * Runs a queue of tricks in which only the front one is updated. Add fills the queue and updates
 * at once; listeners hear of the start, of each finished trick and of the queue running empty,
 * whether by play or by Clear.
 */
#include "game/run/player/tricks/TricksProcessor.h"

#include "game/run/player/tricks/TrickDataSO.h"
#include "game/run/player/tricks/TrickInstance.h"

namespace Frostmere::Player::Tricks {

void TricksProcessor::Add(const TrickDataSO& trick, float durationMultiplier, double now) {
    for (auto& instance : trick.CreateInstances(_rigidbody, durationMultiplier, *_random))
        if (instance) _tricks.push_back(std::move(instance));
    // The first trick starts in the take-off step.
    Update(now);
}

void TricksProcessor::Update(double now) {
    if (_tricks.empty()) return;
    if (!_tricksStarted) {
        _tricksStarted = true;
        // The first trick decides on particles for the whole run.
        _useParticles = _tricks.front()->UseParticles();
        OnTricksStarted();
    }
    TrickInstance& head = *_tricks.front();
    head.Update(now);
    if (head.IsFinished()) {
        // The trick leaves the queue before the listeners run, so IsBusy already describes the
        // rest, while done keeps it alive for the call.
        std::unique_ptr<TrickInstance> done = std::move(_tricks.front());
        _tricks.pop_front();
        OnTrickCompleted(*done);
    }
    // The flag is tested again because a listener may have called Clear, which has then reported
    // the clearing itself.
    if (_tricksStarted && _tricks.empty()) {
        _tricksStarted = false;
        _useParticles = false;
        OnTricksCleared();
    }
}

void TricksProcessor::Clear() {
    _tricks.clear();
    if (!_tricksStarted) return;
    _tricksStarted = false;
    _useParticles = false;
    OnTricksCleared();
}

} // namespace Frostmere::Player::Tricks
