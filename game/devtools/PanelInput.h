#pragma once
// What the developer panel needs of the game's input: the pointer (touch first, else the mouse)
// in screen pixels from the top-left, and switching the game's own input off and on again.
#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

namespace Frostmere::Runtime::Cheats {

struct PointerState {
    bool down = false;     // a finger is on the screen or the primary mouse button is held
    bool touch = false;    // the pointer is a finger
    Engine::Vector2 position{0, 0};
};

class IPanelInput {
public:
    virtual ~IPanelInput() = default;
    virtual PointerState Pointer() const = 0;
    virtual Engine::Vector2 ScreenSize() const = 0;
    // Safe area in pixels, origin bottom-left (as the screen reports it).
    virtual Engine::Rect SafeArea() const = 0;
    // The menu's event system and the "Player" action map.
    virtual void BlockGame() = 0;
    virtual void UnblockGame() = 0;
    virtual bool IsGameBlocked() const = 0;
};

} // namespace Frostmere::Runtime::Cheats
