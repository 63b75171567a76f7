#pragma once
// Base of the controls a pointer can use. It follows the pointer into its visual state
// (normal, highlighted, pressed, disabled) and shows it by tinting its target graphic or by
// swapping its sprite. Subclasses (the game's tweened buttons) can hook state changes.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

struct Sprite;

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
public:
    // Numbered as the game's own transitions expect; Selected is for keyboard focus.
    enum class State { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };
    enum class Transition { None, ColorTint, SpriteSwap };
    struct ColorBlock {
        Color normal{1, 1, 1, 1};
        Color highlighted{0.96f, 0.96f, 0.96f, 1};
        Color pressed{0.78f, 0.78f, 0.78f, 1};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
        float colorMultiplier = 1;
        float fadeDuration = 0.1f;
    };
    struct SpriteState {
        const Sprite* highlighted = nullptr;
        const Sprite* pressed = nullptr;
        const Sprite* disabled = nullptr;
    };

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool v);
    // Interactable here and in every canvas group above.
    bool IsInteractable() const;
    State CurrentState() const { return _state; }
    // False for controls the keyboard and gamepad skip (a popup's backdrop).
    bool Navigable() const { return _navigable; }
    void SetNavigable(bool navigable) { _navigable = navigable; }
    // The screen's main action (its CONTINUE beside an advert's offer): the keyboard's focus
    // starts here, whatever is bigger.
    bool FocusFirst() const { return _focusFirst; }
    void SetFocusFirst(bool first) { _focusFirst = first; }
    void SetTransition(Transition t) { _transition = t; }
    void SetColors(const ColorBlock& c) { _colors = c; }
    const ColorBlock& Colors() const { return _colors; }
    void SetSpriteState(const SpriteState& s) { _spriteState = s; }
    void SetTargetGraphic(Graphic* g);
    Graphic* TargetGraphic() const { return _target.Get(); }

    void OnPointerEnter(PointerEventData&) override;
    void OnPointerExit(PointerEventData&) override;
    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    // Shows a state: the colour tint or sprite swap by default. Controls with their own
    // animation (tweened faces) override it and replace the default.
    virtual void DoStateTransition(State state, bool instant);
    void RefreshState(bool instant);

private:
    State ComputeState() const;

    bool _interactable = true;
    bool _navigable = true;
    bool _focusFirst = false;
    bool _pointerInside = false;
    bool _pointerDown = false;
    State _state = State::Normal;
    Transition _transition = Transition::ColorTint;
    ColorBlock _colors;
    SpriteState _spriteState;
    const Sprite* _normalSprite = nullptr;
    Ref<Graphic> _target;
    Color _tintFrom{1, 1, 1, 1};
    Color _tintTo{1, 1, 1, 1};
    float _fade = 1;
    bool _groupInteractable = true;
};

} // namespace Engine
