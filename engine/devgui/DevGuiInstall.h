#pragma once
// Adds the developer GUI to a runtime, on the renderer's window when it has one (call after the
// renderer is installed), drawn into the renderer's frame over its UI; else without drawing.
// Panels stay hidden until SetVisible(true).
namespace Engine {

class DevGui;
class Runtime;

DevGui& InstallDevGui(Runtime& runtime);

} // namespace Engine
