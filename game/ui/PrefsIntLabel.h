#pragma once
// Labels and small switches of the widget kit: a persisted integer that counts to new values,
// a two-object switch, a toggle with a click sound and haptic, a best-score bar and a text
// that formats into its label.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/shell/haptics/HapticType.h"
#include "game/ui/ProgressBar.h"

#include <array>
#include <string>

namespace Frostmere {
class AudioClipAsset;
class PrefsInt;
} // namespace Frostmere

namespace Frostmere::UI {

class PrefsIntLabel : public Engine::Component {
public:
    const char* TypeName() const override { return "PrefsIntLabel"; }
    void Setup(Engine::Text* label, PrefsInt* prefsInt) {
        _label = label;
        _prefsInt = prefsInt;
    }
    float _duration = 1;
    void SetText(int value, bool immedietly);
    void SetTextImmedietly(int value);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Show(int value);
    Engine::Ref<Engine::Text> _label;
    PrefsInt* _prefsInt = nullptr;
    int _value = 0;
    Engine::Connection _subscription;
};

class ImageToggle final : public Engine::Component {
public:
    const char* TypeName() const override { return "ImageToggle"; }
    void Setup(Engine::GameObject* active, Engine::GameObject* inactive) { _gameObjects = {active, inactive}; }
    // A toggle that follows the switch; the first value reaches it silently.
    void SetToggle(Engine::Toggle* toggle) { _toggle = toggle; }
    void SetActive(bool value);
    void Toggle() { SetActive(!_isActive); }
    bool IsOn() const { return _isActive; }

private:
    bool _isActive = false;
    bool _shown = false;
    std::array<Engine::GameObject*, 2> _gameObjects{};
    Engine::Ref<Engine::Toggle> _toggle;
};

class BestScoreProgressBar final : public ProgressBar {
public:
    const char* TypeName() const override { return "BestScoreProgressBar"; }
    void Setup(Engine::RectTransform* fill, Engine::RectTransform* header, Engine::RectTransform* bestScore,
               Engine::Vector2 basePosition, Engine::Vector2 filledPosition, float bestScoreOffset);
    void SetBestScore(float value);
    bool MarkerShown() const;

protected:
    void ApplyValue() override;
    void ApplyLabel() override;

private:
    Engine::Vector2 At(float t) const { return _basePosition + (_filledPosition - _basePosition) * t; }
    Engine::Ref<Engine::RectTransform> _fillTransform, _headerTransform, _bestScoreRect;
    Engine::Vector2 _basePosition{0, 0}, _filledPosition{0, 0};
    float _bestScoreOffset = 0;
    float _bestScore = 0;
};

// A format held beside its label: SetText composes it and writes the label.
struct FormattedText {
    Engine::Text* Text = nullptr;
    std::string textFormat;
    std::string SetText(std::initializer_list<long long> arguments);
};

} // namespace Frostmere::UI

namespace Frostmere {

// The engine's toggle with a click sound and haptic when it is switched on.
class HapticToggle final : public Engine::Toggle {
public:
    const char* TypeName() const override { return "HapticToggle"; }
    AudioClipAsset* m_onClickSound = nullptr;
    Haptic::HapticType m_hapticType = Haptic::HapticType::Light;
    void Awake() override;

private:
    void OnValueChange(bool value);
    bool _state = false;
};

} // namespace Frostmere
