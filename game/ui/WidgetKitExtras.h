#pragma once
// Small pieces of the widget kit: a graphic that follows its toggle, a list element that lets
// its scroll view drag, and a card's reference to the value it resets.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiEvent.h"

namespace Frostmere {

class PrefsInt;

// Shows its own graphic while the toggle above it is on.
class ToggleEffect final : public Engine::Component {
public:
    const char* TypeName() const override { return "ToggleEffect"; }
    float _duration = 0;

    void Awake() override;
    void OnDestroy() override;
    void OnToggle(bool value) { OnToggle(value, false); }
    // Fades over `_duration` of real time, or sets the alpha at once.
    void OnToggle(bool value, bool instant);

private:
    Engine::Ref<Engine::Graphic> _graphic;
    Engine::Ref<Engine::Toggle> _toggle;
    Engine::Tween _fade;
};

} // namespace Frostmere

namespace Frostmere::Runtime::UI {

// An element of a scroll list: drags go to the list, a click is its own.
class ScrollChildElement final : public Engine::Component,
                                 public Engine::IPointerClickHandler,
                                 public Engine::IBeginDragHandler,
                                 public Engine::IDragHandler,
                                 public Engine::IEndDragHandler {
public:
    const char* TypeName() const override { return "ScrollChildElement"; }
    Engine::UiEvent<Engine::PointerEventData&> _onClick;

    void Awake() override;
    void OnPointerClick(Engine::PointerEventData& data) override { _onClick.Invoke(data); }
    void OnBeginDrag(Engine::PointerEventData& data) override;
    void OnDrag(Engine::PointerEventData& data) override;
    void OnEndDrag(Engine::PointerEventData& data) override;

private:
    Engine::Ref<Engine::ScrollRect> _parentScrollRect;
};

} // namespace Frostmere::Runtime::UI

namespace Frostmere::UI {

// Which value a card resets; the card's screen does the resetting.
class CardReset final : public Engine::Component {
public:
    const char* TypeName() const override { return "CardReset"; }
    PrefsInt* _targetPref = nullptr;
};

} // namespace Frostmere::UI
