/*
 * Picks a random value between min and max, or min when the range is empty or inverted.
 */
#include "game/shell/utility/Range.h"

#include "engine/core/Random.h"

namespace Frostmere {

float Range::GetRandom(Engine::Random& random) const {
    if (max <= min) return min;
    return random.Range(min, max);
}

} // namespace Frostmere
