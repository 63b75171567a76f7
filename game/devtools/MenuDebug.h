#pragma once
// The secret way to the developer panel on the main menu: eight taps on the screen's corners in
// a fixed order, all within 2 s of the first, unlock a small button that opens the panel. The
// unlock is not kept: every new game scene starts locked.
#include "engine/core/Math.h"

#include <array>
#include <cstdint>

namespace Frostmere::Runtime::Core::Services {
class IGameStateTracker;
}
namespace Frostmere::UI {
class PopupManager;
}

namespace Frostmere::Runtime::Cheats {

class CheatManager;

class MenuDebug {
public:
    enum class Corner : std::int32_t { None = 0, UpperLeft = 1, UpperRight = 2, LowerRight = 3, LowerLeft = 4 };

    static constexpr float REF_HEIGHT = 900;
    static constexpr float UnlockWindowSeconds = 2;
    static constexpr float CornerFraction = 0.2f;
    static constexpr std::array<Corner, 8> UnlockSequence{Corner::UpperRight, Corner::LowerLeft,  Corner::UpperLeft,
                                                          Corner::LowerRight, Corner::UpperRight, Corner::UpperLeft,
                                                          Corner::LowerLeft,  Corner::LowerRight};

    MenuDebug(const Core::Services::IGameStateTracker& gameStateTracker, const UI::PopupManager& popupManager,
              CheatManager& cheats);

    bool IsInMainMenu() const;
    // A press at `position` (pixels from the top-left of a screen of `screen` size) at `now`,
    // real seconds since start-up. Counts only while locked.
    void OnPointerDown(Engine::Vector2 position, Engine::Vector2 screen, double now);
    // The panel button, in the GUI pass, once unlocked and while the main menu shows.
    void DrawGUI(Engine::Vector2 screen, Engine::Vector2 safeMin);

    bool IsUnlocked() const { return _unlocked; }
    int UnlockProgress() const { return _unlockProgress; }

    // GUI pixels, origin top-left; the first rule that matches wins.
    static Corner GetCorner(Engine::Vector2 position, Engine::Vector2 screen);

private:
    void TrackUnlockGesture(Engine::Vector2 position, Engine::Vector2 screen, double now);

    const Core::Services::IGameStateTracker& _gameStateTracker;
    const UI::PopupManager& _popupManager;
    CheatManager& _cheats;
    bool _unlocked = false;
    int _unlockProgress = 0;
    double _unlockStartTime = 0;
};

} // namespace Frostmere::Runtime::Cheats
