/*
 * Answers where the level starts and ends and which mini-mission a distance falls in, and passes
 * restart and finish on to the finish effect. Awake must run first, since it initialises the
 * finish and collects the checkpoints.
 */
#include "game/levels/LevelController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <stdexcept>

namespace Frostmere::Runtime::Features::Levels {

Engine::Vector3 LevelController::SlingshotPosition() const {
    if (auto* point = _slingshotPosition.Get()) return point->GetTransform().Position();
    return {0, 0, 0};
}

float LevelController::FinishPosition() const {
    auto* finish = FinishFX();
    if (!finish) throw std::logic_error("LevelController: the level has no LevelFinish; set levelFinishFX in the scene");
    return finish->Position();
}

void LevelController::Awake() {
    if (auto* finish = FinishFX()) finish->Init(GetGameObject().GetTransform());
    // With markers at z 50, an inactive one, then 120 and 180, the result is {120, 180}.
    std::vector<float> points;
    if (auto* missions = _miniMissions.Get())
        for (const auto& child : missions->Children()) {
            // An inactive marker cuts the list: only the markers after the last one count.
            if (child->ActiveSelf()) points.push_back(child->GetTransform().Position().z);
            else points.clear();
        }
    _checkPoints = std::move(points);
}

// Finds the first checkpoint still ahead, counted from 1, so the list must ascend. With {100,
// 200}, distance 50 gives 1, 100 gives 2, and 250 stays at 2. An empty list gives 0.
int LevelController::GetMinimissionIndex(float distance) const {
    for (std::size_t i = 0; i < _checkPoints.size(); ++i)
        if (distance < _checkPoints[i]) return static_cast<int>(i) + 1;
    return static_cast<int>(_checkPoints.size());
}

Engine::Task<> LevelController::PrepareAsync() {
    if (auto* theme = Theme()) co_await theme->SpawnAsync();
}

void LevelController::Restart() {
    if (auto* finish = FinishFX()) finish->Restart();
}

void LevelController::Finish(const Engine::Vector3& position) {
    if (auto* finish = FinishFX()) finish->Play(position);
}

} // namespace Frostmere::Runtime::Features::Levels
