#pragma once
// What every grass component shares: whether anyone will see grass this run (headless runs
// without a screenshot draw nothing and so build none), the shared material look and the
// main camera's view for culling.
#include "game/world/grass/GrassPatchStreaming.h"

#include "engine/render/Material.h"

namespace Engine {
class Camera;
class Renderer;
class Runtime;
} // namespace Engine

namespace Frostmere::GrassRendering {

// The renderer when it draws and can draw instanced; null otherwise.
Engine::Renderer* DrawingRenderer(Engine::Runtime& runtime);
// A grass material in the given colours (the shader reads "_Color", "_TipColor", "_Layer2Color").
Engine::MaterialPtr MakeMaterial(const Engine::Color& base, const Engine::Color& tip, const Engine::Color& layer2);
// The main camera's position and frustum; hasCamera false without one.
void CameraView(Engine::Renderer& renderer, Engine::Camera* camera, GrassFrameView& view);

} // namespace Frostmere::GrassRendering
