#pragma once
// Pooled particle effects of the game scene: instances are cloned from a template once, keyed
// by the template's name, played at a position or following a rider, and go back to their pool
// in the frame their last particle has died.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/di/EntryPoints.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Engine {
class Scene;
}

namespace Frostmere {
class IPlayerEntity;
}

namespace Frostmere::Runtime::Core {

class VFXService final : public Engine::ITickable {
public:
    // The holder object "vfx_pool" is made in the given scene (the game scene).
    explicit VFXService(Engine::Scene& scene);
    ~VFXService() override;
    VFXService(const VFXService&) = delete;
    VFXService& operator=(const VFXService&) = delete;

    Engine::ParticleSystem* PlayAtPosition(const Engine::ParticleSystem& particleTemplate, const Engine::Vector3& position);
    Engine::ParticleSystem* Play(const Engine::ParticleSystem& particleTemplate, const IPlayerEntity& player);

    void Tick() override;

    std::size_t ActiveCount() const { return _activeParticles.size(); }
    std::size_t IdleCount(const std::string& templateName) const;
    std::size_t AttachedCount(const IPlayerEntity& player) const;

private:
    using Handle = Engine::Ref<Engine::ParticleSystem>;
    Engine::ParticleSystem* Take(const Engine::ParticleSystem& particleTemplate);
    void Return(Engine::ParticleSystem& instance);
    static bool IsAlive(const Engine::ParticleSystem& effect);

    std::map<std::string, std::deque<Handle>> _pools;
    std::vector<Handle> _activeParticles;
    std::map<const IPlayerEntity*, std::vector<Handle>> _attachedParticles;
    Engine::Ref<Engine::GameObject> _holder;
};

} // namespace Frostmere::Runtime::Core
