/*
 * Fills an asset with the "Player" and "UI" maps and ties their actions to keyboard, mouse, touch
 * and gamepad paths. Nothing is enabled here; that is left to the caller.
 */
#include "engine/input/PlayerActions.h"

#include "engine/input/InputActionMap.h"

namespace Engine {

void AddPlayerActionMap(InputActionAsset& asset) {
    InputActionMap& map = asset.AddMap("Player");
    // Finding Move marks the map as already filled, so its actions are not added twice.
    if (map.FindAction("Move")) return;
    map.AddAction("PointerPosition", InputActionType::PassThrough)
        .AddBinding("<Mouse>/position")
        .AddBinding("<Touchscreen>/primaryTouch/position");
    // Follows the same primary touch as PointerPosition, so a press and its position come from one
    // finger.
    map.AddAction("PointerPress", InputActionType::Button)
        .AddBinding("<Mouse>/leftButton")
        .AddBinding("<Touchscreen>/primaryTouch/press");
    map.AddAction("Jump", InputActionType::Button).AddBinding("<Keyboard>/space").AddBinding("<Gamepad>/buttonSouth");
    map.AddAction("Boost", InputActionType::Button)
        .AddBinding("<Keyboard>/leftShift")
        .AddBinding("<Keyboard>/rightShift")
        .AddBinding("<Keyboard>/b")
        .AddBinding("<Gamepad>/rightShoulder");
    // The four parts go in as up, down, left, right; swapping a pair would reverse that axis.
    map.AddAction("Move", InputActionType::Value)
        .AddVector2Composite("<Keyboard>/upArrow", "<Keyboard>/downArrow", "<Keyboard>/leftArrow", "<Keyboard>/rightArrow")
        .AddVector2Composite("<Keyboard>/w", "<Keyboard>/s", "<Keyboard>/a", "<Keyboard>/d")
        .AddBinding("<Gamepad>/leftStick")
        .AddBinding("<Gamepad>/dpad");
    map.AddAction("ActionCamera", InputActionType::Button).AddBinding("<Keyboard>/c").AddBinding("<Gamepad>/buttonNorth");

    // Back out of a screen or popup, as on every desktop and console.
    InputActionMap& ui = asset.AddMap("UI");
    // An existing Cancel keeps the bindings it has.
    if (!ui.FindAction("Cancel"))
        ui.AddAction("Cancel", InputActionType::Button).AddBinding("<Keyboard>/escape").AddBinding("<Gamepad>/buttonEast");
}

} // namespace Engine
