#pragma once
// Puts the ride's sounds and the crash haptic on a rider: the slide loops with the landing thump
// under the sled, and the take-off cheer and crash vibration among its modules.
namespace Engine {
class GameObject;
}

namespace Frostmere {

class GroundChecker;
class SleddingSounds;

SleddingSounds& AddRunSounds(Engine::GameObject& rider, Engine::GameObject& modules, GroundChecker& checker);

} // namespace Frostmere
