#pragma once
// Hands out the rider entity the game scene was built with.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Frostmere {

class IPlayerProvider {
public:
    virtual ~IPlayerProvider() = default;
    virtual Engine::Ref<Engine::GameObject> Player() const = 0;
};

class PlayerProvider : public IPlayerProvider {
public:
    explicit PlayerProvider(Engine::Ref<Engine::GameObject> player) : _player(player) {}
    Engine::Ref<Engine::GameObject> Player() const override { return _player; }

private:
    Engine::Ref<Engine::GameObject> _player;
};

} // namespace Frostmere
