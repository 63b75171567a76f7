#pragma once
// The sled's ground spray as code-built content: a snow and a grass set, each with a grinding
// (friction) spray and a light gliding spray, under a PlayerParticlesController.
#include "engine/core/Fwd.h"

namespace Frostmere {

class PlayerParticlesController;

// Adds the spray under the sled's object; the friction module drives the returned controller.
PlayerParticlesController& AddSledSpray(Engine::GameObject& sled);

} // namespace Frostmere
