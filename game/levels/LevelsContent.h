#pragma once
// Where the level scenes built with the game are.
#include <filesystem>

namespace Frostmere::Runtime::Features::Levels {

// The level generator's output folder in the build tree.
std::filesystem::path GeneratedScenesFolder();

} // namespace Frostmere::Runtime::Features::Levels
