#pragma once
// The world's part of the game scene: the camera rig, the camera manager and the fog
// controller, registered with the root scope.
namespace Frostmere {

struct LaunchContext;

void AddWorldToGame(LaunchContext& context);

} // namespace Frostmere
