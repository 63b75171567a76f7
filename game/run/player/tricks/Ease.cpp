#include "game/run/player/tricks/Ease.h"

#include <cmath>
#include <numbers>

namespace Frostmere::Player::Tricks {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// One of the ten families as an in-curve; out and in-out are made from it.
float In(int family, float t) {
    switch (family) {
    case 0: return 1 - std::cos(t * Pi / 2);
    case 1: return t * t;
    case 2: return t * t * t;
    case 3: return t * t * t * t;
    case 4: return t * t * t * t * t;
    case 5: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case 6: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case 7:
        if (t == 0 || t == 1) return t;
        return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * Pi / 3));
    case 8: {
        constexpr float c1 = 1.70158f, c3 = c1 + 1;
        return c3 * t * t * t - c1 * t * t;
    }
    case 9: return 1 - OutBounce(1 - t);
    default: return t;
    }
}

} // namespace

float Ease::Evaluate(std::uint8_t ease, float t) {
    if (ease < 2 || ease > 31) return t;
    const int family = (ease - 2) / 3;
    switch ((ease - 2) % 3) {
    case 0: return In(family, t);
    case 1: return 1 - In(family, 1 - t);
    default: return t < 0.5f ? In(family, 2 * t) / 2 : 1 - In(family, 2 - 2 * t) / 2;
    }
}

} // namespace Frostmere::Player::Tricks
