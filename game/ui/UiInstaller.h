#pragma once
// The interface's part of the game scene: the canvas with every screen, the managers and the
// level-end services, registered with the game scene's root scope.
#include "engine/di/IInstaller.h"
#include "game/ui/TripleItProvider.h"

namespace Frostmere {
struct LaunchContext;
}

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

namespace Frostmere::UI {

// Adds the interface to the game scene: call once while the launch context is set up.
void AddUiToGame(LaunchContext& context);

} // namespace Frostmere::UI
