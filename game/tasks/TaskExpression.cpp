/*
 * Compiles short arithmetic and logic expressions over named variables, and evaluates them as
 * doubles. Compiling runs a recursive descent parser that pulls one token at a time and appends
 * nodes to a flat vector, where operands are indices, not pointers. Names are resolved to slots of
 * the context at that point, but their values are asked for on every evaluation. The context must
 * therefore outlive the expressions compiled against it. Errors are reported as text and a false
 * or empty result, and a non-finite value at any step makes the evaluation fail.
 */
#include "game/tasks/TaskExpression.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Frostmere::Runtime::Features::Quests {

// Appending keeps earlier slots unchanged, so expressions that are already compiled still point at
// their variables.
void ExpressionContext::Define(std::string name, std::function<double()> read) {
    _variables.emplace_back(std::move(name), std::move(read));
}

// The first match wins, so a second definition under the same name cannot be reached by name. -1
// means unknown.
int ExpressionContext::Find(std::string_view name) const {
    for (std::size_t i = 0; i < _variables.size(); ++i)
        if (_variables[i].first == name) return static_cast<int>(i);
    return -1;
}

enum class Op : std::uint8_t { Number, Variable, Neg, Not, Add, Sub, Mul, Div, Lt, Le, Gt, Ge, Eq, Ne, And, Or };

// Operands are added before the node that uses them. "2 + 3 * 4" gives nodes 0, 1 and 2 for the
// numbers, 3 for Mul(1, 2) and 4 for Add(0, 3), which is the root.
struct Expression::Node {
    Op op;
    double number = 0;
    int a = -1, b = -1; // operands, or the variable's slot in a
};

namespace {

enum class Tok : std::uint8_t {
    End,
    Number,
    Name,
    LParen,
    RParen,
    Plus,
    Minus,
    Star,
    Slash,
    Lt,
    Le,
    Gt,
    Ge,
    Eq,
    Ne,
    And,
    Or,
    Not
};

struct Token {
    Tok kind = Tok::End;
    // A view into the source text, which must stay alive while parsing. Nodes keep no text, so it
    // may go afterwards.
    std::string_view text;
    double number = 0;
};

// Has one method per precedence level, loosest first: or, and, comparison, sum, product, unary,
// primary. Each returns a node index, or -1 on failure, and leaves the current token just after
// what it consumed.
class Parser {
public:
    Parser(std::string_view text, const ExpressionContext& context, std::vector<Expression::Node>& nodes)
        : _text(text), _context(context), _nodes(nodes) {}

    int Parse() {
        Next();
        const int root = Or(0);
        // A complete expression may still be followed by leftovers: "1 2" parses the 1 and then
        // fails on '2'.
        if (root >= 0 && _token.kind != Tok::End) Fail("unexpected '" + std::string(_token.text) + "'");
        // The error text decides, not the root alone. In "1 $" the root is valid, but reading the
        // token after 1 has already failed.
        return _error.empty() ? root : -1;
    }
    const std::string& Error() const { return _error; }

private:
    // Besides keeping the first reason, this forces the End token, so the operator loops stop
    // instead of reading on after an error.
    bool Fail(std::string why) {
        if (_error.empty()) _error = std::move(why);
        _token.kind = Tok::End;
        return false;
    }

    // Skips spaces and tabs only; a line break is refused as an unknown character. At the end of
    // the text the fresh token is already End.
    void Next() {
        while (_at < _text.size() && (_text[_at] == ' ' || _text[_at] == '\t')) ++_at;
        _token = Token{};
        if (_at >= _text.size()) return;
        const std::size_t start = _at;
        const char c = _text[_at];
        auto two = [&](char second) { return _at + 1 < _text.size() && _text[_at + 1] == second; };
        auto take = [&](Tok kind, std::size_t length) {
            _token.kind = kind;
            _token.text = _text.substr(start, length);
            _at += length;
        };
        if ((c >= '0' && c <= '9') || c == '.') {
            std::size_t end = _at;
            while (end < _text.size() && ((_text[end] >= '0' && _text[end] <= '9') || _text[end] == '.')) ++end;
            const std::string_view digits = _text.substr(_at, end - _at);
            double value = 0;
            // The fixed format admits no exponent, so "1e5" reads as the number 1 followed by the
            // name e5. Text such as "1.2.3" stops at the second dot and fails the full-length
            // check below.
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
            if (ec != std::errc() || ptr != digits.data() + digits.size() || !std::isfinite(value)) {
                Fail("bad number '" + std::string(digits) + "'");
                return;
            }
            take(Tok::Number, end - _at);
            _token.number = value;
            return;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
            std::size_t end = _at;
            while (end < _text.size() && ((_text[end] >= 'a' && _text[end] <= 'z') || (_text[end] >= 'A' && _text[end] <= 'Z') ||
                                          (_text[end] >= '0' && _text[end] <= '9') || _text[end] == '_'))
                ++end;
            const std::string_view word = _text.substr(_at, end - _at);
            // The word operators are matched in lower case only and take precedence over
            // variables, so a variable named "and" could not be used.
            if (word == "and") return take(Tok::And, word.size());
            if (word == "or") return take(Tok::Or, word.size());
            if (word == "not") return take(Tok::Not, word.size());
            return take(Tok::Name, word.size());
        }
        switch (c) {
        case '(': return take(Tok::LParen, 1);
        case ')': return take(Tok::RParen, 1);
        case '+': return take(Tok::Plus, 1);
        case '-': return take(Tok::Minus, 1);
        case '*': return take(Tok::Star, 1);
        case '/': return take(Tok::Slash, 1);
        case '<': return two('=') ? take(Tok::Le, 2) : take(Tok::Lt, 1);
        case '>': return two('=') ? take(Tok::Ge, 2) : take(Tok::Gt, 1);
        case '=':
            // A single '=' is refused by the Fail at the end, as are a single '&' and a single
            // '|'.
            if (two('=')) return take(Tok::Eq, 2);
            break;
        case '!': return two('=') ? take(Tok::Ne, 2) : take(Tok::Not, 1);
        case '&':
            if (two('&')) return take(Tok::And, 2);
            break;
        case '|':
            if (two('|')) return take(Tok::Or, 2);
            break;
        default: break;
        }
        Fail("'" + std::string(1, c) + "' is not part of the language");
    }

    int Add(Op op, int a = -1, int b = -1, double number = 0) {
        // Passes a failed operand upwards as -1. Numbers have no operand, and a variable's a is a
        // context slot, so neither is checked.
        if (a < 0 && (op != Op::Number && op != Op::Variable)) return -1;
        _nodes.push_back({op, number, a, b});
        return static_cast<int>(_nodes.size()) - 1;
    }

    // Each parenthesis and each unary operator adds one level. This bounds the recursion that
    // nested input can cause.
    bool Deeper(int depth) { return depth <= Expression::MaxNesting || Fail("nested too deeply"); }

    int Binary(int left, Op op, int right) { return left < 0 || right < 0 ? -1 : Add(op, left, right); }

    int Or(int depth) {
        int left = And(depth);
        // Looping, not recursing, makes operators of one level group from the left: "10 - 4 - 3"
        // is 3, not 9. The other binary levels with a loop work alike.
        while (left >= 0 && _token.kind == Tok::Or) {
            Next();
            left = Binary(left, Op::Or, And(depth));
        }
        return left;
    }
    int And(int depth) {
        int left = Compare(depth);
        while (left >= 0 && _token.kind == Tok::And) {
            Next();
            left = Binary(left, Op::And, Compare(depth));
        }
        return left;
    }
    // Takes at most one comparison, so "1 < 2 < 3" is an error at the second '<'. Parentheses are
    // needed to compare a comparison's result.
    int Compare(int depth) {
        int left = Sum(depth);
        Op op;
        switch (_token.kind) {
        case Tok::Lt: op = Op::Lt; break;
        case Tok::Le: op = Op::Le; break;
        case Tok::Gt: op = Op::Gt; break;
        case Tok::Ge: op = Op::Ge; break;
        case Tok::Eq: op = Op::Eq; break;
        case Tok::Ne: op = Op::Ne; break;
        default: return left;
        }
        if (left < 0) return -1;
        Next();
        return Binary(left, op, Sum(depth));
    }
    int Sum(int depth) {
        int left = Product(depth);
        while (left >= 0 && (_token.kind == Tok::Plus || _token.kind == Tok::Minus)) {
            const Op op = _token.kind == Tok::Plus ? Op::Add : Op::Sub;
            Next();
            left = Binary(left, op, Product(depth));
        }
        return left;
    }
    int Product(int depth) {
        int left = Unary(depth);
        while (left >= 0 && (_token.kind == Tok::Star || _token.kind == Tok::Slash)) {
            const Op op = _token.kind == Tok::Star ? Op::Mul : Op::Div;
            Next();
            left = Binary(left, op, Unary(depth));
        }
        return left;
    }
    // Unary operators bind tighter than every binary one: "not 3 > 2" is (not 3) > 2, which is 0 >
    // 2 and so false.
    int Unary(int depth) {
        if (_token.kind == Tok::Minus || _token.kind == Tok::Plus || _token.kind == Tok::Not) {
            if (!Deeper(depth + 1)) return -1;
            // Saved first, because Next overwrites the current token.
            const Tok kind = _token.kind;
            Next();
            const int operand = Unary(depth + 1);
            if (operand < 0) return -1;
            // A unary plus changes nothing, so it adds no node.
            return kind == Tok::Plus ? operand : Add(kind == Tok::Minus ? Op::Neg : Op::Not, operand);
        }
        return Primary(depth);
    }
    int Primary(int depth) {
        switch (_token.kind) {
        case Tok::Number: {
            const double value = _token.number;
            Next();
            return Add(Op::Number, -1, -1, value);
        }
        case Tok::Name: {
            const int slot = _context.Find(_token.text);
            if (slot < 0) return Fail("unknown name '" + std::string(_token.text) + "'"), -1;
            Next();
            if (_token.kind == Tok::LParen) return Fail("calls are not part of the language"), -1;
            return Add(Op::Variable, slot);
        }
        case Tok::LParen: {
            if (!Deeper(depth + 1)) return -1;
            Next();
            // Restarts at the loosest level, so any expression may stand inside the parentheses.
            const int inner = Or(depth + 1);
            if (inner < 0) return -1;
            if (_token.kind != Tok::RParen) return Fail("missing ')'"), -1;
            Next();
            return inner;
        }
        // End may also mean that the tokenizer failed, in which case its own reason is kept.
        case Tok::End: return Fail(_error.empty() ? "unexpected end" : _error), -1;
        default: return Fail("unexpected '" + std::string(_token.text) + "'"), -1;
        }
    }

    std::string_view _text;
    const ExpressionContext& _context;
    std::vector<Expression::Node>& _nodes;
    std::size_t _at = 0;
    Token _token;
    std::string _error;
};

// Walks the tree from node at. On false, out may hold a meaningless value, so callers must test
// the return first.
bool Evaluate(const std::vector<Expression::Node>& nodes, const ExpressionContext& context, int at, double& out) {
    const auto& n = nodes[static_cast<std::size_t>(at)];
    double a = 0, b = 0;
    switch (n.op) {
    case Op::Number: out = n.number; return true;
    // NaN and infinity are stopped here, because a comparison would turn them into an ordinary 0
    // or 1 that the check at the end could not detect.
    case Op::Variable: out = context.Read(n.a); return std::isfinite(out);
    default: break;
    }
    if (!Evaluate(nodes, context, n.a, a)) return false;
    // Both sides are evaluated before the operator, with no short circuit: "x != 0 and 1 / x > 2"
    // fails when x is 0. Unary nodes have no b and skip this.
    if (n.b >= 0 && !Evaluate(nodes, context, n.b, b)) return false;
    switch (n.op) {
    case Op::Neg: out = -a; break;
    case Op::Not: out = a == 0 ? 1 : 0; break;
    case Op::Add: out = a + b; break;
    case Op::Sub: out = a - b; break;
    case Op::Mul: out = a * b; break;
    case Op::Div:
        if (b == 0) return false;
        out = a / b;
        break;
    case Op::Lt: out = a < b; break;
    case Op::Le: out = a <= b; break;
    case Op::Gt: out = a > b; break;
    case Op::Ge: out = a >= b; break;
    // Equality is exact on doubles, so "0.1 + 0.2 == 0.3" is false.
    case Op::Eq: out = a == b; break;
    case Op::Ne: out = a != b; break;
    case Op::And: out = (a != 0 && b != 0) ? 1 : 0; break;
    case Op::Or: out = (a != 0 || b != 0) ? 1 : 0; break;
    default: return false;
    }
    return std::isfinite(out);
}

} // namespace

std::optional<Expression> Expression::Compile(std::string_view text, const ExpressionContext& context, std::string& error) {
    if (text.size() > MaxLength) {
        error = "longer than " + std::to_string(MaxLength) + " characters";
        return std::nullopt;
    }
    // Held by a shared pointer, so copies of an Expression can share one node list.
    auto nodes = std::make_shared<std::vector<Node>>();
    Parser parser(text, context, *nodes);
    const int root = parser.Parse();
    if (root < 0) {
        error = parser.Error().empty() ? "empty expression" : parser.Error();
        return std::nullopt;
    }
    Expression expression;
    expression._nodes = std::move(nodes);
    expression._context = &context;
    expression._root = root;
    return expression;
}

// A default-constructed expression has no nodes and fails here before its context is touched.
bool Expression::TryEvaluate(double& result, std::string& error) const {
    if (!_nodes || _root < 0 || !Evaluate(*_nodes, *_context, _root, result)) {
        error = "the result is not a finite number";
        return false;
    }
    return true;
}

// Any nonzero value counts as true. A failed evaluation counts as false, and its reason is
// discarded.
bool Expression::Test() const {
    double value = 0;
    std::string error;
    return TryEvaluate(value, error) && value != 0;
}

// Gives a count from 0 to cap, or none with error set. Plain integers skip the compiler; other
// text is compiled and evaluated once.
std::optional<std::int32_t> ReadRewardCount(std::string_view text, const ExpressionContext& context, std::int32_t cap,
                                            std::string& error) {
    double value = 0;
    std::int64_t integer = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), integer);
    // An integer too large for 64 bits fails this test and is compiled as a double, so it normally
    // ends at cap.
    if (!text.empty() && ec == std::errc() && ptr == text.data() + text.size()) {
        value = static_cast<double>(integer);
    } else {
        auto expression = Expression::Compile(text, context, error);
        if (!expression || !expression->TryEvaluate(value, error)) return std::nullopt;
        // 2.5 gives 2 and 3.5 gives 4.
        value = std::nearbyint(value); // the default rounding mode: halves to the even one
    }
    // Clamping comes before the cast, since converting an out-of-range double to an integer is
    // undefined. "3 - 10" gives 0, and 250 with a cap of 100 gives 100.
    if (value < 0) value = 0;
    if (value > cap) value = cap;
    return static_cast<std::int32_t>(value);
}

} // namespace Frostmere::Runtime::Features::Quests
