#pragma once
// Surfaces that change how the sled meets them: ice that is more or less slippery than its
// ground, and a catcher that drops ghost contacts (points still apart) on its colliders.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorld.h"

namespace Frostmere {

class IceFactorModifier final : public Engine::Component {
public:
    enum class ModifierMode { Set = 0, Add = 1, Multiply = 2 };
    ModifierMode _mode = ModifierMode::Set;
    float _value = 1;

    // The ice factor of the ground under the sled after this surface's change, 0..1.
    float Apply(float iceFactor) const;
    const char* TypeName() const override { return "IceFactorModifier"; }
};

class GhostCollisionCatcher final : public Engine::Component {
public:
    // The one handler all catchers share: a contact point still apart on a modifiable pair is
    // dropped. The same however many catchers are enabled.
    static void DropGhostContacts(Engine::ContactModification& contact);

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "GhostCollisionCatcher"; }

private:
    Engine::Connection _subscription;
};

} // namespace Frostmere
