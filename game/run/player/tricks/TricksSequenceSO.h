#pragma once
// Tricks played one after the other, or one of them at random; either way as long as all of
// them together.
#include "game/run/player/tricks/TrickDataSO.h"

#include <cstdint>

namespace Frostmere::Player::Tricks {

enum class TricksType : std::int32_t { Random = 0, Sequence = 1 };

class TricksSequenceSO final : public TrickDataSO {
public:
    using TrickDataSO::TrickDataSO;

    TricksType _type = TricksType::Sequence;
    std::vector<const TrickDataSO*> _tricks;

    float Duration() const override;
    std::vector<std::unique_ptr<TrickInstance>> CreateInstances(Engine::Rigidbody* body, float durationMultiplier,
                                                                Engine::Random& random) const override;
};

} // namespace Frostmere::Player::Tricks
