#pragma once
// Progress bars: a value out of a maximum shown as a fill fraction, with an optional label whose
// authored text is the format ("{0}", or "{0}/{1}" for the width bar).
#include "engine/ui/Text.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Math.h"

#include <optional>
#include <string>

namespace Engine {
class Image;
class RectTransform;
class Text;
} // namespace Engine

namespace Frostmere::UI {

class ProgressBar : public Engine::Component {
public:
    void SetValue(float value);
    void SetMaxValue(float maxValue);
    float Value() const { return _value; }
    float Value01() const { return _value01; }
    void SetLabel(Engine::Text* label, std::optional<std::string> format = std::nullopt);
    float _maxFill = 1;
    float _maxValue = 1;

protected:
    virtual void ApplyValue() = 0;
    virtual void ApplyLabel();
    const std::string& Format();
    Engine::Text* Label() const { return _label.Get(); }

private:
    Engine::Ref<Engine::Text> _label;
    std::optional<std::string> _format;
    float _value = 0;
    float _value01 = 0;
};

class FillProgressBar final : public ProgressBar {
public:
    const char* TypeName() const override { return "FillProgressBar"; }
    void SetFillImage(Engine::Image* image) { _fillImage = image; }

protected:
    void ApplyValue() override;

private:
    Engine::Ref<Engine::Image> _fillImage;
};

class WidthProgressBar final : public ProgressBar {
public:
    const char* TypeName() const override { return "WidthProgressBar"; }
    void SetFill(Engine::RectTransform* fill) { _fill = fill; }
    void Fix();
    void OnEnable() override { Fix(); }

protected:
    void ApplyValue() override;
    void ApplyLabel() override;

private:
    Engine::Ref<Engine::RectTransform> _fill;
    Engine::Vector2 _offsetMax{0, 0}, _offsetMin{0, 0};
    float _maxWidth = 0;
    float _height = 0;
    bool _fixed = false;
};

// Formats "{0}"-style composite formats with whole numbers.
std::string FormatNumbers(const std::string& format, std::initializer_list<long long> values);

} // namespace Frostmere::UI
