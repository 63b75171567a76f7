#pragma once
// One currency in the bar: shows the balance, counts to a new balance, steps up as flying icons
// land, and offers its icon to the currency as the place where flying icons go.
#include "engine/core/Connection.h"
#include "engine/ui/Text.h"
#include "engine/ui/Image.h"
#include "engine/core/GameObject.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/shell/currencies/ICurrencyPresenter.h"

#include <cstdint>

namespace Engine {
class Image;
class SpriteAtlas;
class Text;
class GameObject;
} // namespace Engine

namespace Frostmere {
class Currency;
}

namespace Frostmere::UI {

class CurrencyLabel final : public Engine::Component, public ICurrencyHudIcon {
public:
    const char* TypeName() const override { return "CurrencyLabel"; }

    void Setup(Currency* currency, Engine::Text* label, Engine::Image* icon, Engine::GameObject* iconHolder,
               const Engine::SpriteAtlas* sprites = nullptr);
    Currency* CurrencySO() const { return _currency; }
    Engine::Image* Icon() const override { return _icon.Get(); }
    Engine::GameObject& LabelObject() const override { return GetGameObject(); }
    int ShownNumber() const { return _value; }

    // Authored values.
    float _punchDuration = 0.5f;
    float _punchScale = 0.1f;
    float _counterTextDuration = 1.0f;
    float _landPunchScale = 0.25f;
    float _landPunchDuration = 0.3f;

    void SetText(int value, bool immediately);
    void OnIconLanded(int amount);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Show(int value);
    void Punch(float strength, float duration, bool realTime);

    Currency* _currency = nullptr;
    Engine::Ref<Engine::Text> _label;
    Engine::Ref<Engine::Image> _icon;
    Engine::Ref<Engine::GameObject> _iconHolder;
    const Engine::SpriteAtlas* _sprites = nullptr;
    int _value = 0;
    Engine::Tween _counterTween;
    Engine::Connection _updatedConnection, _landedConnection;
};

} // namespace Frostmere::UI
