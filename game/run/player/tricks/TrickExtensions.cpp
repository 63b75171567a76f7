/*
 * Filters a trick list by the length of the flight and draws one of the fitting tricks by chance.
 * The draw tests the chance first, then filters, then lets TricksExtensions::GetRandom weigh what
 * is left. That order means the weighing gets a list that is neither empty nor holding nulls.
 */
#include "game/run/player/tricks/TrickExtensions.h"

#include "engine/core/Random.h"
#include "game/run/player/tricks/TrickDataSO.h"
#include "game/run/player/tricks/TricksExtensions.h"

namespace Frostmere::Player::Tricks {

bool TrickExtensions::TryGetSuitableTricks(const std::vector<const TrickDataSO*>& tricks, float airTime, float trickDiffThreshold,
                                           std::vector<const TrickDataSO*>& suitable) {
    suitable.clear();
    // With airTime 2 and a threshold of 0.5, a 2.5-second trick still fits and a 2.6-second one
    // does not.
    for (const auto* trick : tricks)
        if (trick && trick->Duration() <= airTime + trickDiffThreshold) suitable.push_back(trick);
    return !suitable.empty();
}

bool TrickExtensions::TryGetRandomTrick(const std::vector<const TrickDataSO*>& tricks, float airTime, float trickDiffThreshold,
                                        const TrickDataSO*& trick, float chance, Engine::Random& random) {
    trick = nullptr;
    // A chance of 0 needs its own test, since a drawn 0 is not greater than 0 and would pass.
    if (chance == 0 || random.Value() > chance) return false;
    std::vector<const TrickDataSO*> suitable;
    if (!TryGetSuitableTricks(tricks, airTime, trickDiffThreshold, suitable)) return false;
    trick = TricksExtensions::GetRandom(suitable, airTime, random);
    return trick != nullptr;
}

} // namespace Frostmere::Player::Tricks
