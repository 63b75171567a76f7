#pragma once
// The panel's view of the engine's input: the pointer and keys from the input system's devices,
// the screen from the UI system, and the game's input switched off through the UI's event
// system and the "Player" action map.
#include "game/devtools/PanelInput.h"

namespace Engine {
class Runtime;
}

namespace Frostmere::Runtime::Cheats {

class EnginePanelInput final : public IPanelInput {
public:
    static constexpr int ScancodeF1 = 58;
    static constexpr int ScancodeGrave = 53;

    explicit EnginePanelInput(Engine::Runtime& runtime) : _runtime(runtime) {}
    PointerState Pointer() const override;
    bool KeyDown(int scancode) const;
    Engine::Vector2 ScreenSize() const override;
    Engine::Rect SafeArea() const override;
    void BlockGame() override;
    void UnblockGame() override;
    bool IsGameBlocked() const override { return _blocked; }

private:
    Engine::Runtime& _runtime;
    bool _blocked = false;
    bool _disabledPlayerMap = false;
};

} // namespace Frostmere::Runtime::Cheats
