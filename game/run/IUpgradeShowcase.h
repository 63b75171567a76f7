#pragma once
// What the game manager asks of the upgrade showcase: present a new visual level of an upgrade
// and end when the presentation is over (or at once when cancelled). And what the showcase
// films: the run's looks and their level objects, the menu camera and the main camera's brain.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "game/shell/events/UpgradeEvents.h"

namespace Engine {
class CameraBrain;
class VirtualCamera;
} // namespace Engine

namespace Frostmere {

class UpgradeInfo;

class IUpgradeShowcase {
public:
    virtual ~IUpgradeShowcase() = default;
    virtual Engine::Task<> Play(const Upgrades::UpgradeInfo& info, Engine::CancellationToken cancellation) = 0;
};

class IUpgradeStage {
public:
    virtual ~IUpgradeStage() = default;
    // The level object of this visual level (clamped to the look's levels); none for a look not in
    // the scene. Asked by level, not for the current one: the look may hear of the rise after the showcase.
    virtual UpgradeInfo* LevelOf(UpgradeType type, int visualLevel) = 0;
    virtual Engine::VirtualCamera* MenuCamera() = 0;
    virtual Engine::CameraBrain* Brain() = 0;
};

} // namespace Frostmere
