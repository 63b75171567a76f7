/*
 * Checks small shell helpers by value alone: number and time texts, growth curves, ranges, units
 * by country and version order. Mostly a table pairs an input with its result, and edge cases
 * stand beside ordinary ones. Only the units by country keep static state, which their test resets
 * before and after.
 */
#include "game/shell/utility/Extensions.h"
#include "game/shell/utility/MetricSystemUtility.h"
#include "game/shell/utility/Range.h"
#include "game/shell/utility/TimeFormatting.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Utility;
using namespace std::chrono_literals;

TEST(ExtensionsTest, FormatIdleNumber) {
    // Numbers are written out up to 9999 and shortened from 10000 on, with one decimal that is
    // left out when it is zero. The unit is chosen before rounding, so 999999 becomes "1000K" and
    // not "1M". The negative number stays in full.
    const std::pair<int, const char*> cases[] = {
        {-12345, "-12345"}, {0, "0"},          {9999, "9999"},    {10000, "10K"},     {12345, "12.3K"},
        {12350, "12.4K"},   {999999, "1000K"}, {1500000, "1.5M"}, {2000000000, "2B"}, {2147483647, "2.1B"},
    };
    for (auto [number, text] : cases) EXPECT_EQ(Extensions::FormatIdleNumber(number), text) << number;
}

TEST(ExtensionsTest, GrowthFormulas) {
    // Levels go in groups of five: 0.1 a level up to 1.4 at level 5, then a jump to 2.0 at level 6
    // and a step of 0.2 after it, then 4.0 at level 11.
    const std::pair<int, float> cubic[] = {{1, 1.0f}, {2, 1.1f}, {3, 1.2f}, {4, 1.3f},
                                           {5, 1.4f}, {6, 2.0f}, {7, 2.2f}, {11, 4.0f}};
    for (auto [level, value] : cubic) EXPECT_FLOAT_EQ(Extensions::CalculateCubicGrowth(level), value) << level;

    const std::pair<int, float> parted[] = {{1, 0.0f}, {2, 2.0f}, {6, 10.0f}, {7, 12.0f}};
    for (auto [level, value] : parted) EXPECT_FLOAT_EQ(Extensions::CalculatePartedLinearGrowth(level), value) << level;
    EXPECT_FLOAT_EQ(Extensions::CalculatePartedLinearGrowth(3, 10, 0), 0.0f); // no cycle, no crash

    EXPECT_FLOAT_EQ(Extensions::LinearGrowthWithDegradation(0, 3.0f), 3.0f);
    EXPECT_NEAR(Extensions::LinearGrowthWithDegradation(2, 1.0f, 2.0f, 0.5f), 2 * 2 * 0.25f + 1, 1e-6);
}

TEST(RangeTest, LimitsAndMinMax) {
    RangeLimited a(-1, 10, 0, 4);
    EXPECT_EQ(a.min, 0);
    EXPECT_EQ(a.max, 4);
    RangeLimited b(5, 2, 0, 3);
    EXPECT_EQ(b.min, 3);
    EXPECT_EQ(b.max, 5);

    MinMax m{1, 5};
    m.set_min(3);
    EXPECT_EQ(m.min(), 3);
    EXPECT_EQ(m.max(), 5);
    // A minimum above the maximum makes the two change places: the old maximum of 5 becomes the
    // minimum and 8 the maximum.
    m.set_min(8);
    EXPECT_EQ(m.min(), 5);
    EXPECT_EQ(m.max(), 8);

    // 2 + (4 - 2) * 1.5 = 5, so a factor above 1 goes on past the end of the range.
    EXPECT_FLOAT_EQ(Range(2, 4).GetLinear(1.5f), 5.0f);
}

TEST(TimeFormattingTest, Texts) {
    struct Case {
        TimerFormat format;
        std::chrono::duration<double> span;
        const char* text;
    };
    // Fractions are cut, so 2.5 seconds read "2s". A lower unit stays even when it is zero, as in
    // "1h 0m". The DHM form knows nothing below minutes, so 30 seconds give "0m". Hours are not
    // turned into days in the last full form, hence 26. A format outside the enum falls back to
    // hours, minutes and seconds.
    const Case cases[] = {
        {TimerFormat::TopTwoUnits, 59s, "59s"},
        {TimerFormat::TopTwoUnits, 61s, "1m 1s"},
        {TimerFormat::TopTwoUnits, 3600s, "1h 0m"},
        {TimerFormat::TopTwoUnits, 2.5s, "2s"},
        {TimerFormat::TopTwoUnitsNoSuffix, 3661s, "1:01"},
        {TimerFormat::TopTwoUnitsNoSuffix, 59s, "00:59"},
        {TimerFormat::TopTwoUnitsDHM, 30s, "0m"},
        {TimerFormat::TopTwoUnitsDHM, 26h, "1d 2h"},
        {TimerFormat::TopTwoUnitsDHM, 90min, "1h 30m"},
        {TimerFormat::HoursMinutesSeconds, 24h + 2h + 3min + 4s, "26:03:04"},
        {static_cast<TimerFormat>(42), 5s, "00:00:05"},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeFormatting::Format(c.format, c.span), c.text) << c.text;
}

TEST(MetricSystemUtilityTest, CountryDecidesUnits) {
    // The country is static and outlives a test, so it is cleared first and again at the end.
    MetricSystemUtility::Reset();
    EXPECT_FALSE(MetricSystemUtility::IsImperial());
    // Lower case is accepted as well.
    MetricSystemUtility::InitCountryCode("us");
    EXPECT_TRUE(MetricSystemUtility::IsImperial());
    int calls = 0;
    int id = MetricSystemUtility::AddOnInitialized([&] { ++calls; });
    MetricSystemUtility::SetCountryCode("DE");
    EXPECT_FALSE(MetricSystemUtility::IsImperial());
    // The handler refers to a local variable, so it must be gone before the test returns. It heard
    // "DE" but neither the earlier "us" nor the later "GB", which makes one call.
    MetricSystemUtility::RemoveOnInitialized(id);
    MetricSystemUtility::SetCountryCode("GB");
    EXPECT_TRUE(MetricSystemUtility::IsImperial());
    EXPECT_EQ(calls, 1);
    MetricSystemUtility::Reset();
}

#include "game/shell/types/Version.h"

TEST(VersionTest, ParseAndOrder) {
    // A version needs two to four parts, each a plain number that is not negative and fits its
    // type.
    EXPECT_FALSE(Version::TryParse(""));
    EXPECT_FALSE(Version::TryParse("1"));
    EXPECT_FALSE(Version::TryParse("1.2.3.4.5"));
    EXPECT_FALSE(Version::TryParse("1.-2"));
    EXPECT_FALSE(Version::TryParse("1..2"));
    EXPECT_FALSE(Version::TryParse("1.2a"));
    EXPECT_FALSE(Version::TryParse("99999999999.1"));
    EXPECT_EQ(Version::TryParse("1.9.3")->ToString(), "1.9.3");

    // A part left out sorts below a written zero, so "1.2" comes before "1.2.0". Parts compare as
    // numbers and not as text, so 9 is less than 10.
    const std::pair<const char*, const char*> ascending[] = {
        {"1.2", "1.2.0"}, {"0.0.0", "0.0.0.0"}, {"1.9.3", "1.10"}, {"1.0.0", "1.1.0"}, {"2.0", "10.0"},
    };
    for (auto [lo, hi] : ascending) {
        EXPECT_LT(*Version::TryParse(lo), *Version::TryParse(hi)) << lo << " < " << hi;
        EXPECT_GT(*Version::TryParse(hi), *Version::TryParse(lo));
    }
    EXPECT_EQ(*Version::TryParse("1.2.3"), Version(1, 2, 3));
}
