#pragma once
// Wiring of the UI into a runtime: the UI system with the shipped font and the icon atlas,
// drawing through the renderer and reading pointers from the input module when the runtime
// has them. Call after the renderer and input are installed.
#include "engine/ui/UiSystem.h"

#include <filesystem>

namespace Engine {

class Runtime;

UiSystem& InstallUi(Runtime& runtime, const std::filesystem::path& contentDir);

// The installed UI system's font, so that every screen shares one glyph atlas; the shipped
// font loaded afresh where the runtime has no UI system (tools, some tests).
std::shared_ptr<Font> SharedDefaultFont(const Runtime& runtime, const std::filesystem::path& contentDir);

} // namespace Engine
