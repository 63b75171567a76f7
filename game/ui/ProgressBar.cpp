/*
 * Turns a value and its maximum into a fill fraction and a formatted label. SetValue stores both
 * numbers first and then calls ApplyValue and, with a label, ApplyLabel, so the overrides read
 * finished state. The width bar also measures its track once, before its first resize.
 */
#include "game/ui/ProgressBar.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <vector>

namespace Frostmere::UI {

// "{0}/{1}" with 3 and 10 gives "3/10". Anything after a colon is dropped, so "{0:N0}" prints the
// plain number. An index with no argument prints nothing, while braces without a numeric index
// stay as text.
std::string FormatNumbers(const std::string& format, std::initializer_list<long long> values) {
    std::vector<long long> args(values);
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            const auto close = format.find('}', i);
            if (close != std::string::npos) {
                const std::string inner = format.substr(i + 1, close - i - 1);
                const auto colon = inner.find(':');
                const std::string index = inner.substr(0, colon);
                if (!index.empty() && std::all_of(index.begin(), index.end(), ::isdigit)) {
                    const auto n = static_cast<std::size_t>(std::stoul(index));
                    if (n < args.size()) out += std::to_string(args[n]);
                    i = close;
                    continue;
                }
            }
        }
        out += format[i];
    }
    return out;
}

void ProgressBar::SetLabel(Engine::Text* label, std::optional<std::string> format) {
    _label = label;
    _format = std::move(format);
}

const std::string& ProgressBar::Format() {
    // The label's own text is read once, before the first number overwrites it; reading it later
    // would find the number instead of the format.
    if (!_format) _format = _label ? _label->GetText() : std::string();
    return *_format;
}

void ProgressBar::SetValue(float value) {
    value = std::min(value, _maxValue);
    _value = value;
    // With a maximum of 20 and a _maxFill of 0.5, a value of 5 gives 0.125. A negative value is
    // stored as it is but fills nothing.
    _value01 = _maxFill * std::clamp(value / _maxValue, 0.0f, 1.0f);
    ApplyValue();
    if (_label) ApplyLabel();
}

void ProgressBar::SetMaxValue(float maxValue) {
    // Lowering the maximum cuts the stored value for good: 8 of 10 becomes 5 of 5, and raising the
    // maximum to 10 again leaves 5.
    _maxValue = maxValue;
    SetValue(_value);
}

void ProgressBar::ApplyLabel() {
    if (auto* label = _label.Get()) label->SetText(FormatNumbers(Format(), {Tweens::RoundHalfEven(_value)}));
}

void FillProgressBar::ApplyValue() {
    if (auto* image = _fillImage.Get()) image->SetFillAmount(Value01());
}

void WidthProgressBar::Fix() {
    if (_fixed) return;
    auto* fill = _fill.Get();
    if (!fill) return;
    auto* parentObject = fill->GetGameObject().Parent();
    auto* parent = parentObject ? Engine::RectTransform::Of(*parentObject) : nullptr;
    if (!parent) return;
    // Set only once fill and parent are found, so an earlier call that lacked either is tried
    // again. The offsets are read before the anchors change, since they depend on them.
    _fixed = true;
    _offsetMin = fill->OffsetMin();
    _offsetMax = fill->OffsetMax();
    const float parentWidth = parent->Size().x > 0 ? parent->Size().x : parent->SizeDelta().x;
    _height = fill->Size().y > 0 ? fill->Size().y : fill->SizeDelta().y;
    const float width = fill->Size().x > 0 ? fill->Size().x : fill->SizeDelta().x;
    fill->SetAnchors({0, 0.5f}, {0, 0.5f});
    // Pinned by its left edge, the fill grows to the right, and with both anchors at one point the
    // size delta is its real size.
    fill->SetPivot({0, 0.5f});
    // Both side insets come off twice: a track 500 wide with insets of 5 fills to 480.
    _maxWidth = parentWidth + 2 * (_offsetMax.x - _offsetMin.x);
    fill->SetAnchoredPosition({_offsetMin.x, 0});
    fill->SetSizeDelta({width, _height});
}

void WidthProgressBar::ApplyValue() {
    // A value may arrive before OnEnable, and the width needs the measured track: 480 at a
    // fraction of 0.5 gives 240.
    Fix();
    if (auto* fill = _fill.Get()) fill->SetSizeDelta({_maxWidth * Value01(), fill->SizeDelta().y});
}

void WidthProgressBar::ApplyLabel() {
    if (auto* label = Label())
        label->SetText(FormatNumbers(Format(), {Tweens::RoundHalfEven(Value()), Tweens::RoundHalfEven(_maxValue)}));
}

} // namespace Frostmere::UI
