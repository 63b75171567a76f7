/*
 * Passes Play and Restart on to the callbacks if they are set, and reads the finish position from
 * the transform at each call.
 */
#include "game/levels/LevelFinish.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Frostmere::Runtime::Features::Levels {

float LevelFinish::Position() const { return GetGameObject().GetTransform().Position().z; }

void LevelFinish::Init(Engine::Transform& levelRoot) { _levelRoot = &levelRoot; }

void LevelFinish::Restart() {
    if (OnRestart) OnRestart();
}

void LevelFinish::Play(const Engine::Vector3& position) {
    // Counted first, so PlayCount already includes this play while OnPlay runs.
    ++_plays;
    if (OnPlay) OnPlay(position);
}

} // namespace Frostmere::Runtime::Features::Levels
