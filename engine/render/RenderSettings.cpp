/*
 * Turns a distance into the share of surface colour that fog leaves, and keeps the component on
 * the renderer's list from enable to disable. Without a renderer both hooks do nothing.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float FogSettings::Factor(float distance) const {
    if (!enabled) return 1;
    switch (mode) {
    // Start 0 and end 300 give 0.75 at distance 75; the floor prevents a division by zero when
    // both are equal.
    case FogMode::Linear: return std::clamp((endDistance - distance) / std::max(endDistance - startDistance, 1e-4f), 0.0f, 1.0f);
    case FogMode::Exponential: return std::exp(-density * distance);
    case FogMode::ExponentialSquared: {
        const float k = density * distance;
        return std::exp(-k * k);
    }
    }
    return 1;
}

void RenderSettings::OnEnable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Register(*this);
}
void RenderSettings::OnDisable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Unregister(*this);
}

} // namespace Engine
