/*
 * Plays particle effects on clones that are pooled by the template object's name and reused. A
 * played instance goes from its pool to the active list and, when played for a player, into that
 * player's attached list as well. Tick moves attached instances to their players and then returns
 * finished ones to the pool, so it has to be called regularly. Handles are resolved at each use,
 * because an instance may have been destroyed in the meantime.
 */
#include "game/shell/vfx/VFXService.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "game/shell/vfx/IPlayerEntity.h"

#include <algorithm>

namespace Frostmere::Runtime::Core {
namespace {

// Settings are copied one by one, so a further particle setting reaches the clones only if it is
// added here.
void CopyParticles(const Engine::ParticleSystem& from, Engine::ParticleSystem& to) {
    to.main = from.main;
    to.emission = from.emission;
    to.shape = from.shape;
    to.material = from.material;
    to.randomSeed = from.randomSeed;
}

// A clone of an effect's object tree, with the particle systems' settings copied.
void CloneTree(const Engine::GameObject& from, Engine::GameObject& to) {
    // The root's position is left out because PlayAtPosition sets it; the children's local
    // positions are copied below, since they shape the effect.
    to.GetTransform().SetLocalRotation(from.GetTransform().LocalRotation());
    to.GetTransform().SetLocalScale(from.GetTransform().LocalScale());
    if (auto* system = from.GetComponent<Engine::ParticleSystem>())
        CopyParticles(*system, to.AddComponent<Engine::ParticleSystem>());
    for (const auto& child : from.Children()) {
        auto& copy = to.CreateChild(child->Name());
        copy.GetTransform().SetLocalPosition(child->GetTransform().LocalPosition());
        CloneTree(*child, copy);
    }
}

// Gathers the systems of the whole tree first, then calls f on each.
template <typename F>
void ForEachSystem(Engine::GameObject& root, F&& f) {
    std::vector<Engine::ParticleSystem*> systems;
    root.GetComponentsInChildren(systems, true);
    for (auto* s : systems) f(*s);
}

} // namespace

// New clones are created under this one object; once it is gone, Take can only hand out pooled
// ones.
VFXService::VFXService(Engine::Scene& scene) : _holder(&scene.CreateObject("vfx_pool")) {}

VFXService::~VFXService() = default;

// One living system keeps the whole effect alive, so a burnt-out root still waits for a child's
// last particles.
bool VFXService::IsAlive(const Engine::ParticleSystem& effect) {
    std::vector<Engine::ParticleSystem*> systems;
    effect.GetGameObject().GetComponentsInChildren(systems, true);
    return std::any_of(systems.begin(), systems.end(), [](auto* s) { return s->IsAlive(); });
}

Engine::ParticleSystem* VFXService::Take(const Engine::ParticleSystem& particleTemplate) {
    // The name alone tells templates apart, so two different effects must not share one.
    const std::string& name = particleTemplate.GetGameObject().Name();
    auto& queue = _pools[name];
    while (!queue.empty()) {
        Handle handle = queue.front();
        queue.pop_front();
        if (auto* instance = handle.Get()) { // destroyed ones are skipped
            instance->GetGameObject().SetActive(true);
            return instance;
        }
    }
    Engine::GameObject* holder = _holder.Get();
    if (!holder) return nullptr; // the game scene is ending
    // The clone takes the template's name because Return finds the pool by it; renaming an
    // instance would send it to another pool.
    auto& object = holder->CreateChild(name);
    CloneTree(particleTemplate.GetGameObject(), object);
    auto* instance = object.GetComponent<Engine::ParticleSystem>();
    // A new clone is stopped here and started by PlayAtPosition once it has been placed.
    ForEachSystem(object, [](Engine::ParticleSystem& s) { s.Stop(true); });
    return instance;
}

Engine::ParticleSystem* VFXService::PlayAtPosition(const Engine::ParticleSystem& particleTemplate,
                                                   const Engine::Vector3& position) {
    Engine::ParticleSystem* instance = Take(particleTemplate);
    if (!instance) return nullptr;
    // Placed before playing, so a reused instance does not emit its first particles where it last
    // stood.
    instance->GetTransform().SetPosition(position);
    ForEachSystem(instance->GetGameObject(), [](Engine::ParticleSystem& s) { s.Play(); });
    Handle handle(instance);
    // A second entry would make Tick return the instance twice, and the pool could then hand it
    // out to two users.
    if (std::find(_activeParticles.begin(), _activeParticles.end(), handle) == _activeParticles.end())
        _activeParticles.push_back(handle);
    return instance;
}

Engine::ParticleSystem* VFXService::Play(const Engine::ParticleSystem& particleTemplate, const IPlayerEntity& player) {
    Engine::ParticleSystem* instance = PlayAtPosition(particleTemplate, player.Position());
    // The player is kept by address and Tick asks it for its position, so it must stay alive as
    // long as it has an entry here.
    if (instance) _attachedParticles[&player].push_back(Handle(instance));
    return instance;
}

void VFXService::Tick() {
    for (auto& [player, instances] : _attachedParticles) {
        const Engine::Vector3 position = player->Position();
        for (auto& handle : instances)
            if (auto* instance = handle.Get()) instance->GetTransform().SetPosition(position);
    }
    // Collected first, because Return erases from _activeParticles and would invalidate the loop
    // over it.
    std::vector<Handle> finished;
    for (auto& handle : _activeParticles) {
        auto* instance = handle.Get();
        if (!instance || !IsAlive(*instance)) finished.push_back(handle);
    }
    for (auto& handle : finished) {
        if (auto* instance = handle.Get()) Return(*instance);
        else std::erase(_activeParticles, handle);
    }
    // Return empties the lists but leaves the map entries; they are dropped here, with erase
    // supplying the next iterator.
    for (auto it = _attachedParticles.begin(); it != _attachedParticles.end();)
        it = it->second.empty() ? _attachedParticles.erase(it) : std::next(it);
}

void VFXService::Return(Engine::ParticleSystem& instance) {
    Handle handle(&instance);
    // Added at the back while Take draws from the front, so the longest idle instance is reused
    // first.
    _pools[instance.GetGameObject().Name()].push_back(handle);
    ForEachSystem(instance.GetGameObject(), [](Engine::ParticleSystem& s) { s.Stop(); });
    instance.GetGameObject().SetActive(false);
    // Left in these lists, a pooled instance would be returned again by Tick, or dragged to its
    // former player after being reused for another.
    std::erase(_activeParticles, handle);
    for (auto& [player, instances] : _attachedParticles) std::erase(instances, handle);
}

// Counts handles, including destroyed ones that Take has not skipped yet; find avoids creating an
// empty pool just by asking.
std::size_t VFXService::IdleCount(const std::string& templateName) const {
    auto it = _pools.find(templateName);
    return it == _pools.end() ? 0 : it->second.size();
}

std::size_t VFXService::AttachedCount(const IPlayerEntity& player) const {
    auto it = _attachedParticles.find(&player);
    return it == _attachedParticles.end() ? 0 : it->second.size();
}

} // namespace Frostmere::Runtime::Core
