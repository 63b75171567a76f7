/*
 * Splits marked-up text into runs of one style each. Parse hands the text to a Parser made for
 * that one call, which walks it byte by byte with a stack of styles: an opening tag pushes a
 * changed copy of the top, a closing tag removes its entry, and text takes the top style. A
 * refused tag leaves stack and runs untouched, so its characters come out as text. Tags left open
 * last to the end.
 */
#include "engine/ui/RichText.h"

#include <charconv>

namespace Engine::RichText {

namespace {

// A complete style, not a difference from the outer one; an unset color means that no color tag is
// in force.
struct Style {
    std::optional<Color> color;
    bool bold = false;
    float size = 0;
};

enum class TagKind { Color, Bold, Size };

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two characters are the minimum, or a lone quote would match itself as both ends.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// The whole view must be a number above 0 and at most 1000. Testing with !(value > 0) also refuses
// NaN.
std::optional<float> ParseNumber(std::string_view v) {
    float value = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || ptr != v.data() + v.size() || !(value > 0) || value > 1000) return std::nullopt;
    return value;
}

class Parser {
public:
    Parser(float baseSize, bool baseBold) : _baseSize(baseSize) {
        // This base entry is never removed, so Current always has a style to return; its kind is
        // not looked at.
        _stack.push_back({TagKind::Bold, Style{std::nullopt, baseBold, baseSize}});
    }

    std::vector<RichTextRun> Run(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            if (text[i] == '<') {
                std::size_t close = text.find('>', i + 1);
                std::size_t nextOpen = text.find('<', i + 1);
                // A bracket opens a tag only if its '>' comes before another '<': in "a < <b>c"
                // the first one is text and the second starts bold.
                if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen) &&
                    Tag(text.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            // Going by single bytes does not split UTF-8 characters, because no tag can begin
            // inside one and Append joins the bytes into the same run.
            Append(std::string_view(&text[i], 1));
            ++i;
        }
        return std::move(_runs);
    }

private:
    const Style& Current() const { return _stack.back().second; }

    void Append(std::string_view chars) {
        const Style& s = Current();
        if (!_runs.empty() && _runs.back().sprite.empty() && _runs.back().spriteIndex < 0 && _runs.back().color == s.color &&
            _runs.back().bold == s.bold && _runs.back().size == s.size) {
            _runs.back().text.append(chars);
            return;
        }
        _runs.push_back({std::string(chars), {}, -1, s.color, s.bold, s.size});
    }

    bool Tag(std::string_view body) {
        if (body.empty()) return false;
        if (body.front() == '/') return Close(body.substr(1));
        std::string_view name = body, value;
        if (auto eq = body.find('='); eq != std::string_view::npos) {
            name = body.substr(0, eq);
            value = body.substr(eq + 1);
        }
        Style next = Current();
        // Comparing the whole body refuses "b=", which the split above also leaves with an empty
        // value.
        if (name == "b" && value.empty() && body == "b") {
            next.bold = true;
            _stack.push_back({TagKind::Bold, next});
            return true;
        }
        if (name == "color") {
            auto color = ParseHexColor(Unquote(value));
            if (!color) return false;
            next.color = color;
            _stack.push_back({TagKind::Color, next});
            return true;
        }
        if (name == "size") {
            std::string_view v = Unquote(value);
            bool percent = !v.empty() && v.back() == '%';
            auto number = ParseNumber(percent ? v.substr(0, v.size() - 1) : v);
            if (!number) return false;
            // Percentages refer to the base size, not the enclosing tag's: with base 20, a 50% tag
            // inside a 150% tag gives 10, not 15.
            next.size = percent ? _baseSize * *number / 100.0f : *number;
            _stack.push_back({TagKind::Size, next});
            return true;
        }
        if (name == "sprite" && !value.empty()) {
            std::string_view v = Unquote(value);
            if (v.empty() || v.find_first_of(" \"'") != std::string_view::npos) return false;
            int index = -1;
            auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), index);
            // Only a value that is a number to its last character is an index: 12 is one, 12x is a
            // name.
            bool isIndex = ec == std::errc() && ptr == v.data() + v.size();
            if (isIndex && (index < 0 || index > 999)) return false;
            const Style& s = Current();
            RichTextRun run{{}, isIndex ? std::string() : std::string(v), -1, s.color, s.bold, s.size};
            run.spriteIndex = isIndex ? index : -1;
            _runs.push_back(std::move(run));
            return true;
        }
        // The branch above misses this form, since splitting "sprite name=x" at '=' gives the name
        // "sprite name". Here digits stay a name, not an index.
        if (body.starts_with("sprite ")) {
            std::string_view rest = body.substr(7);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            if (!rest.starts_with("name=")) return false;
            std::string_view spriteName = Unquote(rest.substr(5));
            if (spriteName.empty() || spriteName.find_first_of(" \"'") != std::string_view::npos) return false;
            const Style& s = Current();
            _runs.push_back({{}, std::string(spriteName), -1, s.color, s.bold, s.size});
            return true;
        }
        return false;
    }

    // Tags may close out of order. In "<b><color=#ff0000></b>x" the bold entry goes and the color
    // entry above it has its bold flag reset, so x is red but not bold. No entry above the match
    // has the same kind, so the reset overwrites no other tag's own change.
    bool Close(std::string_view name) {
        TagKind kind;
        if (name == "b") kind = TagKind::Bold;
        else if (name == "color") kind = TagKind::Color;
        else if (name == "size") kind = TagKind::Size;
        else return false;
        // The innermost open tag of that kind closes; the base entry never does.
        for (std::size_t i = _stack.size(); i-- > 1;) {
            if (_stack[i].first != kind) continue;
            // Tags opened inside it keep their own changes but lose this one's.
            Style restored = _stack[i - 1].second;
            for (std::size_t j = i + 1; j < _stack.size(); ++j) {
                Style& s = _stack[j].second;
                if (kind == TagKind::Bold) s.bold = restored.bold;
                if (kind == TagKind::Color) s.color = restored.color;
                if (kind == TagKind::Size) s.size = restored.size;
            }
            _stack.erase(_stack.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        return false;
    }

    float _baseSize;
    std::vector<std::pair<TagKind, Style>> _stack;
    std::vector<RichTextRun> _runs;
};

} // namespace

std::optional<Color> ParseHexColor(std::string_view v) {
    // The length check comes first, so front() never sees an empty view and the loop reads whole
    // digit pairs: three for 7 characters, four for 9. Without a fourth pair, alpha stays 255.
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    if (v.front() != '#') return std::nullopt;
    unsigned bytes[4] = {0, 0, 0, 255};
    for (std::size_t k = 0; k * 2 + 1 < v.size(); ++k) {
        int hi = HexDigit(v[1 + k * 2]), lo = HexDigit(v[2 + k * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[k] = static_cast<unsigned>(hi * 16 + lo);
    }
    return Color(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
}

std::vector<RichTextRun> Parse(std::string_view text, float baseSize, bool baseBold) {
    return Parser(baseSize, baseBold).Run(text);
}

// Only text is kept, so the base size of 1 has no effect on the result. Malformed tags stay in it,
// as they count as text.
std::string StripTags(std::string_view text) {
    std::string out;
    for (auto& run : Parse(text, 1, false)) out += run.text;
    return out;
}

} // namespace Engine::RichText
