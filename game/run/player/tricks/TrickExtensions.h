#pragma once
// Which tricks fit a flight, and the chance draw for a trick at take-off.
#include <vector>

namespace Engine {
class Random;
}

namespace Frostmere::Player::Tricks {

class TrickDataSO;

class TrickExtensions {
public:
    // The entries that may be at most trickDiffThreshold seconds longer than the flight.
    static bool TryGetSuitableTricks(const std::vector<const TrickDataSO*>& tricks, float airTime, float trickDiffThreshold,
                                     std::vector<const TrickDataSO*>& suitable);
    static bool TryGetRandomTrick(const std::vector<const TrickDataSO*>& tricks, float airTime, float trickDiffThreshold,
                                  const TrickDataSO*& trick, float chance, Engine::Random& random);
};

} // namespace Frostmere::Player::Tricks
