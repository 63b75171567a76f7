#pragma once
// The run's part of the game scene: the player installer's registrations, the run's scene
// components and the stand-ins for what is not in the scene yet; and the bot that plays it.
#include "game/shell/composition/GameFeature.h"

#include <cstdint>

namespace Frostmere {

class RunFeature final : public GameFeature {
public:
    // With `flowStandIn` the run opens and restarts itself (no menu or end screens).
    explicit RunFeature(bool flowStandIn = true);
    FeatureInstaller Slot() const override { return FeatureInstaller::Player; }
    // The ice hint's flag loads once the first scene is up, with the shell's other late hooks.
    void Prepare(Engine::Runtime& runtime, LaunchContext& context) override;
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    bool _flowStandIn;
};

// Plays `runs` runs with a seeded bot, prints a line for each and quits.
class AutoplayFeature final : public GameFeature {
public:
    AutoplayFeature(int runs, std::uint64_t seed) : _runs(runs), _seed(seed) {}
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    int _runs;
    std::uint64_t _seed;
};

} // namespace Frostmere
