#pragma once
// Taps played into the input system as real mouse events, one press and release every other
// frame: for whole-game runs that try the developer panel's corner gesture.
#include <vector>

namespace Engine {
class InputSystem;
}

namespace App {

class ScriptedTaps {
public:
    struct Point {
        float x, y;
    };
    // The developer panel's unlock sequence on a screen of this size.
    static std::vector<Point> UnlockGesture(int width, int height);

    explicit ScriptedTaps(std::vector<Point> taps) : _taps(std::move(taps)) {}
    // Once a frame; true while taps remain.
    bool Step(Engine::InputSystem& input);

private:
    std::vector<Point> _taps;
    std::size_t _next = 0;
    bool _down = false;
};

} // namespace App
