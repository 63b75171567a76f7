// The expression language of task conditions and reward counts: what it accepts and computes,
// and what it refuses.
#include "game/tasks/TaskExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Frostmere::Runtime::Features::Quests;

namespace {

// The names are bound to lambdas that read the fields when called, so a test can change a value
// after defining it. They hold this object's address, so a Context must not be copied or moved and
// has to outlive the evaluations.
struct Context {
    double level = 5, allSkins = 0;
    ExpressionContext context;
    Context() {
        context.Define("playerLevel", [this] { return level; });
        context.Define("hasUnlockedAllSkins", [this] { return allSkins; });
    }
};

} // namespace

TEST(TaskExpressionTest, AcceptedTextsComputeTheirValue) {
    Context c;
    // The level is 5 and the skins flag 0 here. Comparisons and logic give 1 or 0, division keeps
    // its fraction, and subtraction groups from the left: (1 - 2) - 3 is -4, where the other
    // grouping would give 2.
    const std::pair<const char*, double> cases[] = {
        {"25", 25},
        {"100 + 20 * playerLevel", 200},
        {"(1 + 2) * 3", 9},
        {"10 / 4", 2.5},
        {"-playerLevel + 1", -4},
        {"playerLevel >= 2", 1},
        {"playerLevel < 2", 0},
        {"playerLevel == 5 and hasUnlockedAllSkins == 0", 1},
        {"playerLevel != 5 or not hasUnlockedAllSkins", 1},
        {"playerLevel > 3 && playerLevel <= 5 || 0", 1},
        {"!(playerLevel > 3)", 0},
        {"  2.5 * 2 ", 5},
        {"1 - 2 - 3", -4},
        {"2 * 3 + 4 * 5", 26},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        auto e = Expression::Compile(text, c.context, error);
        ASSERT_TRUE(e) << text << ": " << error;
        double value = 0;
        ASSERT_TRUE(e->TryEvaluate(value, error)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
}

TEST(TaskExpressionTest, EverythingOutsideTheLanguageIsRefused) {
    Context c;
    // The two texts differ by one level of brackets, 33 against 32, which pins the nesting limit
    // from both sides.
    const std::string deep = std::string(33, '(') + "1" + std::string(33, ')');
    const std::string notTooDeep = std::string(32, '(') + "1" + std::string(32, ')');
    // 257 characters. Trailing blanks are accepted elsewhere, so it is the length that gets this
    // one refused.
    const std::string longText = "1" + std::string(256, ' ');
    const char* cases[] = {
        "",
        "   ",
        "sqrt(4)",             // functions
        "_pi",                 // built-in constants
        "pi",
        "playerLevel = 3",     // assignment
        "playerLevel += 1",
        "skins.count",         // member access
        "unknownVariable > 1", // names outside the context
        "1 +",
        "(1 + 2",
        "1 + 2)",
        "1 2",
        "1e400",               // not a finite number (and no exponents)
        "1..2",
        "playerLevel ? 1 : 2",
        "'text'",
        "1;2",
        "0x10",
        "1 < 2 == 1",          // comparisons do not chain
        deep.c_str(),
        longText.c_str(),
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(Expression::Compile(text, c.context, error)) << "'" << text << "'";
        // A refusal must also say why.
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    EXPECT_TRUE(Expression::Compile(notTooDeep, c.context, error)) << error;
}

TEST(TaskExpressionTest, ResultsThatAreNotFiniteFailClosed) {
    Context c;
    std::string error;
    // Compiles, because the divisor becomes 0 only once the level of 5 is read.
    auto e = Expression::Compile("1 / (playerLevel - 5)", c.context, error);
    ASSERT_TRUE(e);
    double value = 0;
    EXPECT_FALSE(e->TryEvaluate(value, error));
    // A condition that can't be computed counts as not met.
    EXPECT_FALSE(e->Test());
    c.level = std::numeric_limits<double>::quiet_NaN();
    auto f = Expression::Compile("playerLevel >= 0", c.context, error);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->Test());
}

TEST(TaskExpressionTest, RewardCountsRoundHalfToEvenAndClamp) {
    Context c;
    // The halves go to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14. Results below zero
    // become 0, and those above the limit of 1000 passed below become 1000, as 5 * 1000 does.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"25", 25}, {"25 / 2", 12}, {"27 / 2", 14},     {"100 + 20 * playerLevel", 200},
        {"-5", 0},  {"0 - 50", 0},  {"99999999", 1000}, {"playerLevel * 1000", 1000},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        auto count = ReadRewardCount(text, c.context, 1000, error);
        ASSERT_TRUE(count) << text << ": " << error;
        EXPECT_EQ(*count, expected) << text;
    }
    std::string error;
    // An infinite result gives no count at all and is not cut down to the limit.
    EXPECT_FALSE(ReadRewardCount("1 / 0", c.context, 1000, error));
    EXPECT_FALSE(ReadRewardCount("abs(3)", c.context, 1000, error));
}
