/*
 * Makes the one running trick of a single-rotation asset; the instance keeps a pointer to this
 * asset, so the asset must outlive it.
 */
#include "game/run/player/tricks/TrickSO.h"

#include "game/run/player/tricks/TrickInstance.h"

namespace Frostmere::Player::Tricks {

std::vector<std::unique_ptr<TrickInstance>> TrickSO::CreateInstances(Engine::Rigidbody* body, float durationMultiplier,
                                                                     Engine::Random&) const {
    std::vector<std::unique_ptr<TrickInstance>> out;
    out.push_back(std::make_unique<TrickInstance>(*this, body, durationMultiplier));
    return out;
}

} // namespace Frostmere::Player::Tricks
