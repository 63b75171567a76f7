/*
 * Builds the running tricks of a group from its member assets, which may be groups themselves.
 * Their instances end up in one flat list, in playing order, and the same multiplier reaches every
 * member used.
 */
#include "game/run/player/tricks/TricksSequenceSO.h"

#include "engine/core/Random.h"
#include "game/run/player/tricks/TrickInstance.h"

namespace Frostmere::Player::Tricks {

// The sum covers all members for the Random type too: members of 1 and 2 seconds give 3, whichever
// is drawn.
float TricksSequenceSO::Duration() const {
    float total = 0;
    for (const auto* trick : _tricks)
        if (trick) total += trick->Duration();
    return total;
}

std::vector<std::unique_ptr<TrickInstance>> TricksSequenceSO::CreateInstances(Engine::Rigidbody* body, float durationMultiplier,
                                                                              Engine::Random& random) const {
    std::vector<std::unique_ptr<TrickInstance>> out;
    if (_tricks.empty()) return out;
    if (_type == TricksType::Random) {
        const TrickDataSO* chosen = _tricks[static_cast<std::size_t>(random.Range(0, static_cast<int>(_tricks.size())))];
        // A null entry can be drawn; the result is then empty.
        if (chosen) out = chosen->CreateInstances(body, durationMultiplier, random);
        return out;
    }
    for (const auto* trick : _tricks) {
        if (!trick) continue;
        for (auto& instance : trick->CreateInstances(body, durationMultiplier, random)) out.push_back(std::move(instance));
    }
    return out;
}

} // namespace Frostmere::Player::Tricks
