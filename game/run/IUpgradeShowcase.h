#pragma once
// What the game manager asks of the upgrade showcase: present a new visual level of an upgrade
// and end when the presentation is over (or at once when cancelled).
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "game/shell/events/UpgradeEvents.h"

namespace Frostmere {

class IUpgradeShowcase {
public:
    virtual ~IUpgradeShowcase() = default;
    virtual Engine::Task<> Play(const Upgrades::UpgradeInfo& info, Engine::CancellationToken cancellation) = 0;
};

} // namespace Frostmere
