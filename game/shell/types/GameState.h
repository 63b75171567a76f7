#pragma once
#include <cstdint>

namespace Frostmere {

// LevelComplete and None are never entered.
enum class GameState : std::int32_t {
    Menu = 0,
    Play = 1,
    GameOver = 2,
    Slingshot = 3,
    LevelComplete = 4,
    None = 5,
    Shop = 6,
    LevelUp = 7,
    ChestOpening = 8,
    IAPStore = 9,
};

// The state's name, as logs and analytics show it.
constexpr const char* ToString(GameState state) {
    switch (state) {
    case GameState::Menu: return "Menu";
    case GameState::Play: return "Play";
    case GameState::GameOver: return "GameOver";
    case GameState::Slingshot: return "Slingshot";
    case GameState::LevelComplete: return "LevelComplete";
    case GameState::None: return "None";
    case GameState::Shop: return "Shop";
    case GameState::LevelUp: return "LevelUp";
    case GameState::ChestOpening: return "ChestOpening";
    case GameState::IAPStore: return "IAPStore";
    }
    return "None";
}

} // namespace Frostmere
