/*
 * Maps progress through a tween to an eased fraction. EvaluateEase settles the ends and NaN
 * itself, then passes the values in between to a switch that computes in double precision. Back
 * and elastic curves may leave the 0..1 range on the way, so users of the result must not assume
 * it stays inside.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace Engine {

namespace {
constexpr double Pi = 3.14159265358979323846;

// Four parabolas of equal curvature, shifted so that neighbours meet at 1. For t = 0.5 the second
// applies: t becomes 0.5 - 1.5 / 2.75 = -0.04545, and 7.5625 * t * t + 0.75 gives 0.765625.
double OutBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

double Evaluate(Ease ease, double t, double s) {
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * Pi / 2);
    case Ease::OutSine: return std::sin(t * Pi / 2);
    case Ease::InOutSine: return -(std::cos(Pi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The InOut power curves join two half-size curves at 0.5: here t = 0.25 gives 0.125 and t =
    // 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3);
    case Ease::InOutCubic: return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4);
    case Ease::InOutQuart: return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2;
    case Ease::InQuint: return std::pow(t, 5);
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5);
    case Ease::InOutQuint: return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2;
    // The power alone would give 2^-10, about 0.001, at t = 0, hence the explicit end.
    case Ease::InExpo: return t <= 0 ? 0 : std::pow(2, 10 * t - 10);
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
    case Ease::InOutExpo:
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc: return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
    // Dips below 0 before rising: with s = 1.70158, t = 0.5 gives about -0.088.
    case Ease::InBack: return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack: return 1 + (s + 1) * std::pow(t - 1, 3) + s * std::pow(t - 1, 2);
    case Ease::InOutBack: {
        // Each half is drawn at half height, so s is enlarged to keep the overshoot visible.
        const double s2 = s * 1.525;
        return t < 0.5 ? (std::pow(2 * t, 2) * ((s2 + 1) * 2 * t - s2)) / 2
                       : (std::pow(2 * t - 2, 2) * ((s2 + 1) * (t * 2 - 2) + s2) + 2) / 2;
    }
    case Ease::InElastic:
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * (2 * Pi / 3));
    case Ease::OutElastic:
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * Pi / 3)) + 1;
    case Ease::InOutElastic: {
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        const double c = 2 * Pi / 4.5;
        return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c)) / 2
                       : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c)) / 2 + 1;
    }
    // The in-bounce is the out-bounce run backwards and flipped.
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}
} // namespace

// Inside the open interval (0, 1) the square roots of the circular curves never see a negative
// argument.
float EvaluateEase(Ease ease, float t, float overshoot) {
    if (!(t > 0)) return 0; // also catches NaN
    if (t >= 1) return 1;
    return static_cast<float>(Evaluate(ease, t, overshoot));
}

} // namespace Engine
