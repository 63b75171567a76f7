#pragma once
// The finish line of a level. The line's world z is the level's end; its effects (confetti,
// the finish sound) hang off Play and Restart and belong to the world's effects.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <functional>

namespace Frostmere::Runtime::Features::Levels {

class LevelFinish : public Engine::Component {
public:
    // The world z of the finish line.
    float Position() const;
    void Init(Engine::Transform& levelRoot);
    void Restart();
    void Play(const Engine::Vector3& position);

    int PlayCount() const { return _plays; }
    std::function<void(const Engine::Vector3&)> OnPlay;
    std::function<void()> OnRestart;

    const char* TypeName() const override { return "LevelFinish"; }

private:
    Engine::Transform* _levelRoot = nullptr;
    int _plays = 0;
};

} // namespace Frostmere::Runtime::Features::Levels
