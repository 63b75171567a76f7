#pragma once
// Builds the settings popup under the popup layer and its opening button on the main menu.
namespace Engine {
class GameObject;
}

namespace Frostmere::UI {

class PopupButton;
class ScreenKit;
class SettingsPopup;
class SettingsUI;
class UserIdText;

struct SettingsScreen {
    SettingsPopup* popup = nullptr;
    SettingsUI* view = nullptr;
    UserIdText* userId = nullptr;
    PopupButton* gear = nullptr; // the menu's button that opens the popup
};

SettingsScreen BuildSettingsScreen(ScreenKit& kit, Engine::GameObject& popups, Engine::GameObject& menu);

} // namespace Frostmere::UI
