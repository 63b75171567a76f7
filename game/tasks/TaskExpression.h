#pragma once
// The small expression language of task conditions and reward counts, read from remote data:
// numbers, + - * /, comparisons, and/or/not, parentheses and the context's named variables.
// Nothing else (no functions, members or assignment), bounded in length and nesting, so a
// document can only ever compute a number.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere::Runtime::Features::Quests {

class ExpressionContext {
public:
    void Define(std::string name, std::function<double()> read);
    // The slot of a variable, or -1 when the context has no such name.
    int Find(std::string_view name) const;
    double Read(int slot) const { return _variables[static_cast<std::size_t>(slot)].second(); }

private:
    std::vector<std::pair<std::string, std::function<double()>>> _variables;
};

class Expression {
public:
    static constexpr std::size_t MaxLength = 256;
    static constexpr int MaxNesting = 32;

    // None, with the reason in `error`, for text outside the language or its limits.
    static std::optional<Expression> Compile(std::string_view text, const ExpressionContext& context, std::string& error);

    // False, with the reason, when the result (or a step of it) is not a finite number.
    bool TryEvaluate(double& result, std::string& error) const;
    // A condition: true when the value is non-zero; a failed evaluation reads as false (closed).
    bool Test() const;

    struct Node;

private:
    std::shared_ptr<const std::vector<Node>> _nodes;
    const ExpressionContext* _context = nullptr;
    int _root = -1;
};

// A reward count from data: a decimal integer, or an expression evaluated now and rounded half
// to even; clamped to 0 … cap. None (with the reason) when it does not read.
std::optional<std::int32_t> ReadRewardCount(std::string_view text, const ExpressionContext& context, std::int32_t cap,
                                            std::string& error);

} // namespace Frostmere::Runtime::Features::Quests
