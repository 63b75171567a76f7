#pragma once
// The easing curves a trick can follow, by their stored number: 0 and 1 linear, then sine, quad,
// cubic, quart, quint, expo, circ, elastic, back and bounce, each as in, out and in-out.
#include <cstdint>

namespace Frostmere::Player::Tricks {

class Ease {
public:
    static constexpr std::uint8_t InOutQuad = 7;
    static constexpr std::uint8_t OutBounce = 30;
    // Progress t in 0..1 through the curve; an unknown number is linear.
    static float Evaluate(std::uint8_t ease, float t);
};

} // namespace Frostmere::Player::Tricks
