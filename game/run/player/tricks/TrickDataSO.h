#pragma once
// A trick asset: how long it lasts and the running tricks it makes for one flight.
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Random;
class Rigidbody;
} // namespace Engine

namespace Frostmere::Player::Tricks {

class TrickInstance;

class TrickDataSO {
public:
    explicit TrickDataSO(std::string name) : _name(std::move(name)) {}
    virtual ~TrickDataSO() = default;

    const std::string& Name() const { return _name; }
    virtual float Duration() const = 0;
    virtual std::vector<std::unique_ptr<TrickInstance>> CreateInstances(Engine::Rigidbody* body, float durationMultiplier,
                                                                        Engine::Random& random) const = 0;
    // The multiplier that makes the trick fill (1 − offset) of the flight.
    float CalculateDurationMultiplier(float airTime, float offset) const { return (1.0f - offset) * airTime / Duration(); }

private:
    std::string _name;
};

} // namespace Frostmere::Player::Tricks
