/*
 * Watches presses for a fixed sequence of corners and, once it is complete, draws a small button
 * that toggles the cheat panel. Both the gesture and the button need the menu state with no popup
 * open. Progress is an index into the sequence plus the time of its first tap; a wrong tap, a late
 * tap or a press outside the menu resets it. The unlock lasts as long as the object, so the button
 * hides when the menu is left and returns with it.
 */
#include "game/devtools/MenuDebug.h"

#include "engine/core/Log.h"
#include "game/devtools/CheatManager.h"
#include "game/run/IGameStateTracker.h"
#include "game/ui/PopupManager.h"

#include <imgui.h>

namespace Frostmere::Runtime::Cheats {

MenuDebug::MenuDebug(const Core::Services::IGameStateTracker& gameStateTracker, const UI::PopupManager& popupManager,
                     CheatManager& cheats)
    : _gameStateTracker(gameStateTracker), _popupManager(popupManager), _cheats(cheats) {}

bool MenuDebug::IsInMainMenu() const {
    return _gameStateTracker.GetGameState() == GameState::Menu && _popupManager.CurrentPopup() == nullptr;
}

// The bounds are strict and the zones are a fifth of each side. On a 1000 by 500 screen, (150, 50)
// is UpperLeft and (900, 450) is LowerRight, while (200, 50) lies on the edge and is None.
MenuDebug::Corner MenuDebug::GetCorner(Engine::Vector2 p, Engine::Vector2 screen) {
    const float mx = CornerFraction * screen.x;
    const float my = CornerFraction * screen.y;
    if (p.y < my && p.x < mx) return Corner::UpperLeft;
    if (p.y < my && p.x > screen.x - mx) return Corner::UpperRight;
    if (p.x > screen.x - mx && p.y > screen.y - my) return Corner::LowerRight;
    if (p.x < mx && p.y > screen.y - my) return Corner::LowerLeft;
    return Corner::None;
}

void MenuDebug::OnPointerDown(Engine::Vector2 position, Engine::Vector2 screen, double now) {
    // Also protects the array: after unlocking, the progress equals the sequence length and would
    // index past its end.
    if (!_unlocked) TrackUnlockGesture(position, screen, now);
}

void MenuDebug::TrackUnlockGesture(Engine::Vector2 position, Engine::Vector2 screen, double now) {
    if (!IsInMainMenu()) {
        _unlockProgress = 0;
        return;
    }
    // Time runs from the first tap, not the previous one. The late tap itself is still checked
    // below and can open a new attempt.
    if (_unlockProgress > 0 && now - _unlockStartTime > UnlockWindowSeconds) _unlockProgress = 0;
    const Corner corner = GetCorner(position, screen);
    // A wrong tap restarts the count, and may itself be the first of a new attempt.
    if (corner != UnlockSequence[static_cast<std::size_t>(_unlockProgress)]) _unlockProgress = 0;
    // After a reset this compares with the first corner. With three taps done LowerRight is due;
    // an UpperRight tap then drops the count to 0 and raises it to 1 here.
    if (corner == UnlockSequence[static_cast<std::size_t>(_unlockProgress)]) {
        if (_unlockProgress == 0) _unlockStartTime = now;
        ++_unlockProgress;
    }
    if (_unlockProgress == static_cast<int>(UnlockSequence.size())) {
        _unlocked = true;
        Engine::Log::Info("[MenuDebug] Unlocked");
    }
}

void MenuDebug::DrawGUI(Engine::Vector2 screen, Engine::Vector2 safeMin) {
    if (!_unlocked || !IsInMainMenu() || screen.y <= 0) return;
    // Sizes are laid out for a height of 900 and scaled. At height 1800 m is 2, so with no
    // safe-area inset the button sits at (20, 140) and is 100 pixels wide.
    const float m = screen.y / REF_HEIGHT;
    const ImVec2 at((safeMin.x / m + 10) * m, (safeMin.y / m + 70) * m);
    const ImVec2 size(50 * m, 50 * m);
    ImGui::SetNextWindowPos(at);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4 * m, 4 * m));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.32f, 0.32f, 0.32f, 1));        // ColDebugBtnNorm
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.4f, 0.4f, 0.4f, 1));    // ColDebugBtnHov
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.16f, 0.16f, 0.16f, 1));  // ColDebugBtnAct
    ImGui::Begin("##MenuDebug", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    const CheatManager::Fonts& fonts = _cheats.GetFonts();
    if (fonts.large) {
        ImGui::PushFont(fonts.large);
        // The 24s cancel, leaving m / loadedScale: the font is already loaded at its own scale and
        // needs only the remaining factor.
        ImGui::SetWindowFontScale(_cheats.Scale() > 0 ? m * 24.0f / (24.0f * fonts.loadedScale) : 1.0f);
    }
    if (ImGui::Button("\xE2\x98\xA2", size)) _cheats.Toggle(); // ☢
    if (fonts.large) {
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();
    }
    ImGui::End();
    // The counts must match the four colours and four style variables pushed above, or the styles
    // would leak into other windows.
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(4);
}

} // namespace Frostmere::Runtime::Cheats
