/*
 * Splits the score window's reward display into a widget that writes one line, a context of
 * borrowed parts and an exchangeable animation. The window fills the context and passes it to the
 * strategy with the run's rewards, the factors and setter callbacks. The strategy decides how the
 * numbers move, while the setters decide how they are written.
 */
#pragma once
// The level-end screens' reward line and the score window's animation strategy.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>

namespace Engine {
class SpriteAtlas;
}

namespace Frostmere {
class Currency;
}
namespace Frostmere::UI {
struct GameOverRewards;
}

namespace Frostmere::Runtime::UI::GameOver {

// One reward line: an icon and a number with a prefix.
class GameOverRewardWidget final : public Engine::Component {
public:
    const char* TypeName() const override { return "GameOverRewardWidget"; }
    // Each part may be null, as Setup checks them. The atlas is held by plain pointer and must
    // outlive the widget.
    void SetParts(Engine::Text* text, Engine::Image* icon, const Engine::SpriteAtlas* sprites) {
        _text = text;
        _icon = icon;
        _sprites = sprites;
    }
    // Read on each Setup, so a change shows only with the next one.
    bool _hudNumberFormat = false;
    // A null currency leaves the icon alone and still writes the number.
    void Setup(const std::string& prefix, float value, const Currency* currency);
    Engine::RectTransform* RectTransform() const { return Engine::RectTransform::Of(GetGameObject()); }
    Engine::Text* Text() const { return _text.Get(); }

private:
    Engine::Ref<Engine::Text> _text;
    Engine::Ref<Engine::Image> _icon;
    const Engine::SpriteAtlas* _sprites = nullptr;
};

// Nothing here is owned. The standard animation doesn't use BonusWidget or RvContent.
struct GameOverScoreWindowContext {
    GameOverRewardWidget* FinalScoreWidget = nullptr;
    GameOverRewardWidget* BonusWidget = nullptr;
    GameOverRewardWidget* GemsWidget = nullptr;
    Engine::Text* RvText = nullptr;
    Engine::GameObject* RvContent = nullptr;
    // Also the way to the tween manager: when null, the standard animation writes the final
    // numbers without moving anything.
    Engine::RectTransform* WindowRectTransform = nullptr;
};

class IGameOverAnimationStrategy {
public:
    using SetText = std::function<void(float)>;
    virtual ~IGameOverAnimationStrategy() = default;
    virtual void SetupRewardDisplay(GameOverScoreWindowContext& context) = 0;
    // The setters take floats because a count passes through fractions on its way to the final
    // number.
    virtual void AnimateTripleReward(GameOverScoreWindowContext& context, const Frostmere::UI::GameOverRewards& info,
                                     int multiplier, int gemMultiplier, SetText setCoinsText, SetText setBonusText,
                                     SetText setGemsText, std::function<void(int)> setRvMultiplierText,
                                     std::function<void()> onComplete) = 0;
};

// Holds no state, so one instance can serve several windows.
class StandardGameOverAnimation final : public IGameOverAnimationStrategy {
public:
    // This animation needs no preparation.
    void SetupRewardDisplay(GameOverScoreWindowContext&) override {}
    void AnimateTripleReward(GameOverScoreWindowContext& context, const Frostmere::UI::GameOverRewards& info, int multiplier,
                             int gemMultiplier, SetText setCoinsText, SetText setBonusText, SetText setGemsText,
                             std::function<void(int)> setRvMultiplierText, std::function<void()> onComplete) override;
};

} // namespace Frostmere::Runtime::UI::GameOver
