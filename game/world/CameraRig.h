#pragma once
// The game scene's camera rig as code-built content: the main camera with its brain and
// listener, the menu, slingshot and rider cameras with the rider camera's effects, the weather
// around the camera, the interaction area camera and the fog controller.
#include "engine/core/Fwd.h"

namespace Engine {
class Camera;
class VirtualCamera;
} // namespace Engine

namespace Frostmere {

class CamerasManager;
class CameraFxController;
class CameraParticleController;
class FogController;
class InteractionAreaCamera;

// The far ridges' layer, which only the backdrop camera draws.
inline constexpr int BackdropLayer = 28;

struct CameraRig {
    Engine::Camera* main = nullptr;
    CamerasManager* cameras = nullptr;
    CameraFxController* effects = nullptr;
    CameraParticleController* weather = nullptr;
    InteractionAreaCamera* interactionArea = nullptr;
    FogController* fog = nullptr;
};

// Builds the rig under root (which may be inactive; nothing needs to wake first).
CameraRig BuildCameraRig(Engine::GameObject& root);

} // namespace Frostmere
