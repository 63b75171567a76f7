#pragma once
// How a collected pickup leaves: a short flight into the rider that shrinks it, or a burst where
// it lay; both end with a light tap and the pickup's effect.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace Engine {
class ParticleSystem;
}

namespace Frostmere {
class IPlayerEntity;
}
namespace Frostmere::Runtime::Core {
class VFXService;
}

namespace Frostmere::Runtime::Features::Collectables {

class CollectableVisuals {
public:
    static constexpr float FlightDuration = 0.125f;
    inline static const Engine::Vector3 FlightOffset{0, 0.5f, 0};

    const Engine::ParticleSystem* _onCollectedEffectPrefab = nullptr;
    Engine::Ref<Engine::GameObject> _idleFX;
    Engine::Ref<Engine::GameObject> _mesh;

    void Initialize(Engine::GameObject& owner, Core::VFXService* vfxService);
    void PlayCollected(IPlayerEntity& player);
    void PlayCollectedAtPosition(const Engine::Vector3& position);
    // Advances a running flight; the owner calls it every frame.
    void Update(float deltaTime);
    bool IsFlying() const { return _flying; }

private:
    void HandleArrival();

    Engine::Ref<Engine::GameObject> _owner;
    Core::VFXService* _vfxService = nullptr;
    IPlayerEntity* _player = nullptr;
    Engine::Vector3 _startPosition{0};
    Engine::Vector3 _startScale{1};
    float _elapsed = 0;
    bool _flying = false;
};

} // namespace Frostmere::Runtime::Features::Collectables
