/*
 * Compares each new stick value with the stored one to raise the edge callbacks, whose listeners
 * still read the old value from Value().
 */
#include "game/shell/input/StickEvents.h"

#include "game/shell/input/PlayerInputExtensions.h"

namespace Frostmere {

void StickEvents::SetValue(const Engine::Vector2& value) {
    const bool zero = PlayerInputExtensions::IsZero(value);
    const bool wasZero = PlayerInputExtensions::IsZero(_value);
    if (!zero && wasZero) OnPressed();
    else if (zero && !wasZero) OnReleased();
    _value = value;
    OnUpdated(value);
}

} // namespace Frostmere
