/*
 * Lets world tests run without real physics or a window: the body takes its position from a scene
 * object and its velocity and grounded state from fields the test sets, while the runtime steps by
 * fixed frames.
 */
#pragma once
// A stand-in for the rider's physics body, and a runtime with the systems the world effects use.
#include "game/shell/types/IPhysicsBody.h"

#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/tween/TweenManager.h"

namespace Frostmere::Testing {

class FakeBody final : public IPhysicsBody {
public:
    explicit FakeBody(Engine::GameObject& object) : _object(&object) {}
    Engine::Vector3 velocity{0};
    bool grounded = false;

    Engine::Vector3 Velocity() const override { return velocity; }
    Engine::Vector3 Position() const override { return _object->GetTransform().Position(); }
    bool IsGrounded() const override { return grounded; }
    Engine::GameObject& BodyObject() override { return *_object; }

private:
    // Not owned; the object has to outlive this body.
    Engine::GameObject* _object;
};

struct WorldRuntime {
    WorldRuntime() {
        runtime.AddSystem<Engine::TweenManager>(runtime);
        runtime.AddSystem<Engine::CameraSystem>(runtime);
    }
    void Frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) runtime.Frame(dt);
    }
    Engine::Runtime runtime;
    // Declared after runtime because its initialiser uses it. The scene thus exists before the
    // constructor body adds the systems.
    Engine::Scene& scene = runtime.Scenes().CreateScene("Game");
};

} // namespace Frostmere::Testing
