/*
 * Adds the light to the Renderer when enabled and removes it when disabled; without a Renderer
 * both do nothing.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

namespace Engine {

void Light::OnEnable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Register(*this);
}
void Light::OnDisable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Unregister(*this);
}

} // namespace Engine
