/*
 * Builds eight corner taps scaled to the screen and plays them into the input system, half a tap a
 * call. A press and its release take two calls, so the eight taps need sixteen, and the
 * seventeenth call returns false without sending anything.
 */
#include "app/ScriptedTaps.h"

#include "engine/input/InputSystem.h"

#include <SDL.h>

namespace App {

std::vector<ScriptedTaps::Point> ScriptedTaps::UnlockGesture(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const Point upperLeft{w * 0.05f, h * 0.05f}, upperRight{w * 0.95f, h * 0.05f};
    // Inside the corner zones, clear of the menu's buttons along the bottom edge.
    const Point lowerRight{w * 0.95f, h * 0.82f}, lowerLeft{w * 0.05f, h * 0.82f};
    return {upperRight, lowerLeft, upperLeft, lowerRight, upperRight, upperLeft, lowerLeft, lowerRight};
}

bool ScriptedTaps::Step(Engine::InputSystem& input) {
    if (_next >= _taps.size()) return false;
    SDL_Event event{};
    event.type = _down ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = static_cast<int>(_taps[_next].x);
    event.button.y = static_cast<int>(_taps[_next].y);
    input.HandleEvent(event);
    // Moves on only after the release, so both halves of a tap land on the same point.
    if (_down) ++_next;
    _down = !_down;
    return true;
}

} // namespace App
