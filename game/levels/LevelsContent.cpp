/*
 * Joins a root folder fixed at compile time with the scenes and physics subfolders; a build that
 * defines the macro overrides the fallback.
 */
#include "game/levels/LevelsContent.h"

#ifndef BRINDLE_GENERATED_CONTENT_DIR
#define BRINDLE_GENERATED_CONTENT_DIR ""
#endif

namespace Frostmere::Runtime::Features::Levels {

std::filesystem::path GeneratedScenesFolder() { return std::filesystem::path(BRINDLE_GENERATED_CONTENT_DIR) / "scenes"; }
std::filesystem::path GeneratedEdgesFolder() { return std::filesystem::path(BRINDLE_GENERATED_CONTENT_DIR) / "physics"; }

} // namespace Frostmere::Runtime::Features::Levels
