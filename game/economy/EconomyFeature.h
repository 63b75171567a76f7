#pragma once
// The economy's part of the game: what it keeps for the whole process (the upgrades, the
// catalogues, the tier table), its installer, its core service row (perks), the skin and sled
// start-up steps and the menu's upgrade cards.
#include "engine/di/IInstaller.h"

#include <memory>

namespace Frostmere {
struct LaunchContext;
}

namespace Frostmere::Runtime::Features::Economy {

struct EconomyKeepings;

// Registers, in this order: the collect target registry, the multiplier state and service, then
// the upgrades, the catalogues, the tickets switch and the run's faces of them.
class EconomyInstaller final : public Engine::IInstaller {
public:
    explicit EconomyInstaller(EconomyKeepings& keepings) : _keepings(keepings) {}
    void Install(Engine::ContainerBuilder& builder) override;

private:
    EconomyKeepings& _keepings;
};

void AddToGame(LaunchContext& context);

} // namespace Frostmere::Runtime::Features::Economy
