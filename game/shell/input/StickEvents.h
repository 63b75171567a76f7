#pragma once
// Edge and value events of a stick or a button, fed by input actions or the on-screen stick.
#include "engine/core/Math.h"
#include "game/shell/storage/CallbackList.h"

namespace Frostmere {

class ButtonEvents {
public:
    CallbackList<bool> OnUpdated;
    CallbackList<> OnPressed;
    CallbackList<> OnReleased;
};

class StickEvents {
public:
    CallbackList<Engine::Vector2> OnUpdated;
    CallbackList<> OnPressed;
    CallbackList<> OnReleased;

    // The released edge comes before the zero value, the pressed edge before the first value.
    void SetValue(const Engine::Vector2& value);
    const Engine::Vector2& Value() const { return _value; }

private:
    Engine::Vector2 _value{0, 0};
};

} // namespace Frostmere
