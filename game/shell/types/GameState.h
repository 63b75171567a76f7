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

} // namespace Frostmere
