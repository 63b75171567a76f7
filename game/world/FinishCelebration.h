#pragma once
// Code-built finish effects for a finish line whose level placed none: ground confetti just
// past the line and fireworks further on, as FinishFX and FinishFirework children.
#include "engine/core/Fwd.h"

namespace Frostmere {

void AddFinishCelebration(Engine::GameObject& finishLine, float halfWidth = 14);

} // namespace Frostmere
