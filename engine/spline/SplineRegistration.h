#pragma once
#include "engine/core/Fwd.h"

namespace Engine {
// Spline and SplineFollower for scene files.
void RegisterSplineComponents(ComponentRegistry& registry);
} // namespace Engine
