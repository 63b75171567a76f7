// Any text as a task condition or reward count: it compiles or is refused, never crashes, and a
// count always lands inside 0 … the cap.
#include "game/tasks/TaskExpression.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Frostmere::Runtime::Features::Quests;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ExpressionContext context = [] {
        ExpressionContext c;
        c.Define("playerLevel", [] { return 12.0; });
        c.Define("hasUnlockedAllSkins", [] { return 0.0; });
        return c;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto expression = Expression::Compile(text, context, error)) {
        if (text.size() > Expression::MaxLength) std::abort();
        double value = 0;
        if (expression->TryEvaluate(value, error) && value != value) std::abort();
        (void)expression->Test();
    } else if (error.empty()) {
        std::abort();
    }
    if (auto count = ReadRewardCount(text, context, 1000, error); count && (*count < 0 || *count > 1000)) std::abort();
    return 0;
}
