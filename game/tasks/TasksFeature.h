#pragma once
// The daily and weekly tasks' part of the game scene: the kinds and their feeds, the daily
// manager and the weekly board, with the application's focus and quit passed on to both.
#include "engine/di/IInstaller.h"
#include "game/shell/composition/GameFeature.h"

namespace Frostmere::Runtime::Features::Quests {

class QuestsInstaller final : public Engine::IInstaller {
public:
    void Install(Engine::ContainerBuilder& builder) override;
};

class TasksFeature final : public GameFeature {
public:
    // With `autoplayDayEvery`, the autoplay bot claims tasks between runs and the device clock
    // starts on a fixed Monday and moves a day forward every that many runs.
    explicit TasksFeature(int autoplayDayEvery = 0) : _autoplayDayEvery(autoplayDayEvery) {}
    FeatureInstaller Slot() const override { return FeatureInstaller::Quests; }
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    int _autoplayDayEvery;
};

} // namespace Frostmere::Runtime::Features::Quests
