#pragma once
// Where the level scenes built with the game are.
#include <filesystem>

namespace Frostmere::Runtime::Features::Levels {

// The level generator's output folder in the build tree.
std::filesystem::path GeneratedScenesFolder();
// The terrain edge data made for those scenes at build time.
std::filesystem::path GeneratedEdgesFolder();

} // namespace Frostmere::Runtime::Features::Levels
