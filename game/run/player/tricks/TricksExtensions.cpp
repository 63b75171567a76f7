/*
 * Draws a trick by walking a running sum of squared durations up to a random point; entries must
 * not be null.
 */
#include "game/run/player/tricks/TricksExtensions.h"

#include "game/run/player/tricks/TrickDataSO.h"

namespace Frostmere::Player::Tricks {

const TrickDataSO* TricksExtensions::GetRandom(const std::vector<const TrickDataSO*>& tricks, float /*airTime*/,
                                               Engine::Random& random) {
    if (tricks.empty()) return nullptr;
    float total = 0;
    for (const auto* trick : tricks) total += trick->Duration() * trick->Duration();
    // Durations 1 and 2 weigh 1 and 4, total 5: r = 3 is past the first sum, 1, and picks the
    // second.
    const float r = random.Range(0.0f, total);
    float sum = 0;
    for (const auto* trick : tricks) {
        sum += trick->Duration() * trick->Duration();
        if (r <= sum) return trick;
    }
    return tricks.back();
}

} // namespace Frostmere::Player::Tricks
