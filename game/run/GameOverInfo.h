/*
 * A plain value filled in two steps: the constructor takes the base rewards, and
 * SetMultiplierBonus puts the multiplier's share beside them without merging it into the base
 * counts.
 */
#pragma once
// The reward record of a stopped run, handed to the end screens.
#include "engine/core/Math.h"

namespace Frostmere {

class GameOverInfo {
public:
    GameOverInfo() = default;
    GameOverInfo(Engine::Vector3 spawnPoint, int coins, int gems, int score, float multiplier, float airTimeReward)
        : SpawnPoint(spawnPoint), CoinsCount(coins), GemsCount(gems), Score(score), Multiplier(multiplier),
          AirTimeReward(airTimeReward) {}

    // Overwrites instead of adding. In Emit, 10 coins at run multiplier 3 leave CoinsCount at 10
    // and MultiplierBonusCoins at 20.
    void SetMultiplierBonus(int runMultiplier, int bonusCoins, int bonusGems) {
        RunMultiplier = runMultiplier;
        MultiplierBonusCoins = bonusCoins;
        MultiplierBonusGems = bonusGems;
    }
    void AddCoins(int n) { CoinsCount += n; }
    void AddGems(int n) { GemsCount += n; }

    Engine::Vector3 SpawnPoint{0, 0, 0};
    int CoinsCount = 0;
    int GemsCount = 0;
    int Score = 0;
    float Multiplier = 1.0f;
    float AirTimeReward = 0.0f;
    int RunMultiplier = 1;
    int MultiplierBonusCoins = 0;
    int MultiplierBonusGems = 0;
};

} // namespace Frostmere
