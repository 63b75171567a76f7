/*
 * Maps a stored ease number to the engine's curve and evaluates it at t.
 */
#include "game/run/player/tricks/Ease.h"

#include "engine/tween/Ease.h"

namespace Frostmere::Player::Tricks {

float Ease::Evaluate(std::uint8_t ease, float t) {
    // Stored numbers run sine, quad, cubic, quart, quint, expo, circ, elastic, back, bounce.
    static constexpr Engine::Ease Families[10][3] = {
        {Engine::Ease::InSine, Engine::Ease::OutSine, Engine::Ease::InOutSine},
        {Engine::Ease::InQuad, Engine::Ease::OutQuad, Engine::Ease::InOutQuad},
        {Engine::Ease::InCubic, Engine::Ease::OutCubic, Engine::Ease::InOutCubic},
        {Engine::Ease::InQuart, Engine::Ease::OutQuart, Engine::Ease::InOutQuart},
        {Engine::Ease::InQuint, Engine::Ease::OutQuint, Engine::Ease::InOutQuint},
        {Engine::Ease::InExpo, Engine::Ease::OutExpo, Engine::Ease::InOutExpo},
        {Engine::Ease::InCirc, Engine::Ease::OutCirc, Engine::Ease::InOutCirc},
        {Engine::Ease::InElastic, Engine::Ease::OutElastic, Engine::Ease::InOutElastic},
        {Engine::Ease::InBack, Engine::Ease::OutBack, Engine::Ease::InOutBack},
        {Engine::Ease::InBounce, Engine::Ease::OutBounce, Engine::Ease::InOutBounce},
    };
    // Numbers outside the table fall back to linear, which also keeps the index within 0 to 29.
    if (ease < 2 || ease > 31) return t;
    const int index = ease - 2;
    // Each family takes three numbers in a row, for in, out and in-out. Number 12 gives index 10,
    // so row 3 and column 1: OutQuart. Reordering the table would change what stored numbers mean.
    return Engine::EvaluateEase(Families[index / 3][index % 3], t);
}

} // namespace Frostmere::Player::Tricks
