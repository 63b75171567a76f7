/*
 * Compares EvaluateEase with a table of reference values, one row per curve and one column per
 * sample time. A single test walks the table, then covers what it leaves out: exact end values,
 * the overshoot argument, the linear curve and input outside 0 to 1.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Reference values from Penner's original (t, b, c, d) formulas, evaluated independently.
struct EaseRow {
    // Column i of values belongs to Times[i], so a change to the times means recomputing every
    // row.
    Ease ease;
    float values[5];
};
// The times mirror each other around 0.5, which gives a quick check for a row: Out(t) = 1 - In(1 -
// t). OutBounce at 0.1 is 0.075625 and InBounce at 0.9 is 0.924375. The InOut rows all pass
// through 0.5 in the middle.
constexpr float Times[5] = {0.1f, 0.25f, 0.5f, 0.75f, 0.9f};
const EaseRow Table[] = {
    {Ease::InSine, {0.01231166, 0.07612047, 0.2928932, 0.6173166, 0.8435655}},
    {Ease::OutSine, {0.1564345, 0.3826834, 0.7071068, 0.9238795, 0.9876883}},
    {Ease::InOutSine, {0.02447174, 0.1464466, 0.5, 0.8535534, 0.9755283}},
    {Ease::InQuad, {0.01, 0.0625, 0.25, 0.5625, 0.81}},
    {Ease::OutQuad, {0.19, 0.4375, 0.75, 0.9375, 0.99}},
    {Ease::InOutQuad, {0.02, 0.125, 0.5, 0.875, 0.98}},
    {Ease::InCubic, {0.001, 0.015625, 0.125, 0.421875, 0.729}},
    {Ease::OutCubic, {0.271, 0.578125, 0.875, 0.984375, 0.999}},
    {Ease::InOutCubic, {0.004, 0.0625, 0.5, 0.9375, 0.996}},
    {Ease::InQuart, {0.0001, 0.00390625, 0.0625, 0.3164062, 0.6561}},
    {Ease::OutQuart, {0.3439, 0.6835938, 0.9375, 0.9960938, 0.9999}},
    {Ease::InOutQuart, {0.0008, 0.03125, 0.5, 0.96875, 0.9992}},
    {Ease::InQuint, {1e-05, 0.0009765625, 0.03125, 0.2373047, 0.59049}},
    {Ease::OutQuint, {0.40951, 0.7626953, 0.96875, 0.9990234, 0.99999}},
    {Ease::InOutQuint, {0.00016, 0.015625, 0.5, 0.984375, 0.99984}},
    {Ease::InExpo, {0.001953125, 0.005524272, 0.03125, 0.1767767, 0.5}},
    {Ease::OutExpo, {0.5, 0.8232233, 0.96875, 0.9944757, 0.9980469}},
    {Ease::InOutExpo, {0.001953125, 0.015625, 0.5, 0.984375, 0.9980469}},
    {Ease::InCirc, {0.005012563, 0.03175416, 0.1339746, 0.3385622, 0.5641101}},
    {Ease::OutCirc, {0.4358899, 0.6614378, 0.8660254, 0.9682458, 0.9949874}},
    {Ease::InOutCirc, {0.01010205, 0.0669873, 0.5, 0.9330127, 0.9898979}},
    {Ease::InBack, {-0.01431422, -0.06413656, -0.0876975, 0.1825903, 0.591172}},
    {Ease::OutBack, {0.408828, 0.8174097, 1.087697, 1.064137, 1.014314}},
    {Ease::InOutBack, {-0.03751855, -0.09968184, 0.5, 1.099682, 1.037519}},
    {Ease::InElastic, {0.001953125, -0.005524272, -0.015625, 0.08838835, -0.25}},
    {Ease::OutElastic, {1.25, 0.9116117, 1.015625, 1.005524, 0.9980469}},
    {Ease::InOutElastic, {0.0003391566, 0.01196944, 0.5, 0.9880306, 0.9996608}},
    {Ease::InBounce, {0.011875, 0.02734375, 0.234375, 0.5273438, 0.924375}},
    {Ease::OutBounce, {0.075625, 0.4726562, 0.765625, 0.9726562, 0.988125}},
    {Ease::InOutBounce, {0.03, 0.1171875, 0.5, 0.8828125, 0.97}},
};

TEST(EaseTest, MatchesThePennerCurves) {
    for (const auto& row : Table) {
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(EvaluateEase(row.ease, Times[i]), row.values[i], 2e-6f)
                << "ease " << static_cast<int>(row.ease) << " at t=" << Times[i];
        // The ends are compared exactly because some formulas miss them: InExpo's 2^(10(t - 1))
        // gives about 0.00098 at t = 0, so a tween would start with a small jump.
        EXPECT_EQ(EvaluateEase(row.ease, 0.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(row.ease, 1.0f), 1.0f);
    }
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::OutBounce, 0.5f), 0.765625f);
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f), -0.0876975f, 1e-6f);
    // Overshoot shapes Back: none leaves a plain cubic.
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::InBack, 0.5f, 0.0f), 0.125f);
    // Linear has no row in the table, so this is its check.
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::Linear, 0.3f), 0.3f);
    // Out of range and NaN clamp to the ends.
    EXPECT_EQ(EvaluateEase(Ease::OutElastic, 2.0f), 1.0f);
    EXPECT_EQ(EvaluateEase(Ease::InQuad, -1.0f), 0.0f);
    // NaN goes to the start. Comparisons with NaN are false, so a clamp that just tests t < 0 and
    // t > 1 would let it through.
    EXPECT_EQ(EvaluateEase(Ease::InQuad, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

} // namespace
