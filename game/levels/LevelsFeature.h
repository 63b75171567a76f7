#pragma once
// The levels' part of the game: the asset loader and the catalog step at start-up, the level
// component types, the levels installer and the game scene's level components.
namespace Frostmere {
struct LaunchContext;
}

namespace Frostmere::Runtime::Features::Levels {

void AddToGame(LaunchContext& context);

} // namespace Frostmere::Runtime::Features::Levels
