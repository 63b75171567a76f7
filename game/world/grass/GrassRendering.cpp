/*
 * Hands out the engine's renderer only when it can draw instances, gives grass its common
 * two-sided material, and turns the camera into the position and frustum that culling uses.
 */
#include "game/world/grass/GrassRendering.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace Frostmere::GrassRendering {

Engine::Renderer* DrawingRenderer(Engine::Runtime& runtime) {
    auto* renderer = runtime.GetSystem<Engine::Renderer>();
    if (!renderer || !renderer->IsDrawing() || !renderer->SupportsInstancing()) return nullptr;
    return renderer;
}

Engine::MaterialPtr MakeMaterial(const Engine::Color& base, const Engine::Color& tip, const Engine::Color& layer2) {
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Grass);
    material->SetColor(base);
    material->Values().SetColor("_TipColor", tip);
    material->Values().SetColor("_Layer2Color", layer2);
    material->Values().SetFloat("_ShellDensity", 160);
    material->doubleSided = true;
    return material;
}

void CameraView(Engine::Renderer& renderer, Engine::Camera* camera, GrassFrameView& view) {
    // Set before the early return: without a camera the old position and frustum stay in view, so
    // hasCamera must be read first.
    view.hasCamera = camera != nullptr;
    if (!camera) return;
    // At least 1 each, so a window of zero height cannot make the aspect ratio divide by zero.
    const float w = static_cast<float>(std::max(renderer.GetWindow().Width(), 1));
    const float h = static_cast<float>(std::max(renderer.GetWindow().Height(), 1));
    view.cameraPosition = camera->GetTransform().Position();
    view.frustum = Engine::Frustum(camera->ProjectionMatrix(w / h) * camera->ViewMatrix());
}

} // namespace Frostmere::GrassRendering
