#pragma once
// The interface's part of the game scene: the canvas with every screen, the managers and the
// level-end services, registered with the game scene's root scope.
#include "engine/di/IInstaller.h"
#include "game/ui/TripleItProvider.h"

namespace Frostmere::Runtime::UI::GameOver {

// The level-end services: the triple-it provider and the score window's animation.
class GameOverInstaller final : public Engine::IInstaller {
public:
    explicit GameOverInstaller(TripleItConfig config = TripleItConfig()) : _tripleItConfig(std::move(config)) {}
    void Install(Engine::ContainerBuilder& builder) override;

private:
    TripleItConfig _tripleItConfig;
};

} // namespace Frostmere::Runtime::UI::GameOver
