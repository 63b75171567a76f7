#pragma once
// The game's action map "Player" and its default bindings.
namespace Engine {

class InputActionAsset;

// PointerPosition (mouse, touch), PointerPress (left button, touch), Jump (space, gamepad A),
// Boost (shift, B, right shoulder), Move (arrows, WASD, left stick), ActionCamera (C, gamepad Y).
void AddPlayerActionMap(InputActionAsset& asset);

} // namespace Engine
