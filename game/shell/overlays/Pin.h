#pragma once
// Keeps its object at a target's position plus an offset, after animation each frame.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace Frostmere {

class Pin final : public Engine::Component {
public:
    const char* TypeName() const override { return "Pin"; }

    Engine::Vector3 offset{0, 0, 0};
    Engine::Ref<Engine::GameObject> target;

    void LateUpdate() override {
        if (auto* t = target.Get()) GetTransform().SetPosition(t->GetTransform().Position() + offset);
    }
};

} // namespace Frostmere
