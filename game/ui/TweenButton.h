/*
 * Couples the engine's selectable states with a two-pose animation and with click feedback. Setup
 * supplies the parts and colours, after which the engine's state changes arrive in
 * DoStateTransition and its pointer and submit events lead to Press. The parts are held as refs
 * that are tested before use, so a button may lack a shadow or a label.
 */
#pragma once
// The game's raised button: a face over a shadow. Pressed or disabled, the face drops onto the
// shadow and changes colour in a short real-time tween; a press plays a haptic and a sound.
#include "engine/ui/Text.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Image.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"
#include "game/shell/haptics/HapticType.h"

#include <string>

namespace Engine {
class Image;
class ScrollRect;
class Text;
} // namespace Engine

namespace Frostmere {
class AudioClipAsset;
}

namespace Frostmere::UI {

class TweenButton : public Engine::Selectable,
                    public Engine::IPointerClickHandler,
                    public Engine::ISubmitHandler,
                    public Engine::IBeginDragHandler,
                    public Engine::IDragHandler,
                    public Engine::IEndDragHandler {
public:
    // Highlighted and selected have no colour of their own; they use normal.
    struct SelectableColor {
        Engine::Color normal{1, 1, 1, 1};
        Engine::Color pressed{0.9f, 0.9f, 0.9f, 1};
        Engine::Color disabled{0.7f, 0.7f, 0.7f, 1};
    };
    const char* TypeName() const override { return "TweenButton"; }

    void Setup(Engine::Image* face, Engine::Image* shadow, Engine::Text* label, SelectableColor colors, Engine::Vector2 fullRect);
    void SetSounds(AudioClipAsset* sound, AudioClipAsset* soundInactive) {
        _sound = sound;
        _soundInactive = soundInactive;
    }
    Haptic::HapticType _hapticType = Haptic::HapticType::Light;
    // Raised as an event even when it is None, so listeners hear of inactive presses too.
    Haptic::HapticType _hapticInactiveType = Haptic::HapticType::None;
    float _transitionDuration = 0.15f;
    // In is the way to the pressed or disabled pose, out is the way back to a normal state.
    Engine::Ease _transitionInEase = Engine::Ease::OutQuad;
    Engine::Ease _transitionOutEase = Engine::Ease::OutQuad;

    Engine::UiEvent<> _onClick;
    // Invoked in place of _onClick when the button is not interactable, for instance to explain
    // why.
    Engine::UiEvent<> _onClickUninteractable;

    void Press();
    void SetText(const std::string& text);
    // The kit's parts of the button: the caption (none without one) and the icon on its face (none without one).
    Engine::Text* Label() const { return _label.Get(); }
    Engine::Image* Icon() const { return _icon.Get(); }
    void SetIcon(Engine::Image* icon) { _icon = Engine::Ref<Engine::Image>(icon); }
    void SetActive(bool value);
    // Splits the states between the two poses: true means raised, and pressed or disabled gives
    // false.
    static bool IsNormal(State state) {
        return state == State::Normal || state == State::Highlighted || state == State::Selected;
    }

    void OnPointerClick(Engine::PointerEventData& data) override;
    void OnSubmit() override { Press(); }
    void OnBeginDrag(Engine::PointerEventData& data) override;
    void OnDrag(Engine::PointerEventData& data) override;
    void OnEndDrag(Engine::PointerEventData& data) override;
    void Awake() override;

protected:
    void DoStateTransition(State state, bool instant) override;

private:
    Engine::Ref<Engine::Image> _forground;
    Engine::Ref<Engine::Image> _shadow;
    Engine::Ref<Engine::Text> _label;
    Engine::Ref<Engine::Image> _icon;
    SelectableColor _colors;
    // Plain pointers, unlike the refs above, so the clips have to stay loaded as long as the
    // button can be pressed.
    AudioClipAsset* _sound = nullptr;
    AudioClipAsset* _soundInactive = nullptr;
    // Despite the name this is no size: it is the face's offset max while pressed or disabled.
    Engine::Vector2 _fullrect{0, 0};
    Engine::Vector2 _defaultOffsetMin{0, 0}, _defaultOffsetMax{0, 0}, _pressedOffsetMin{0, 0};
    // True once the resting offsets were read from a face; state changes are ignored before that.
    bool _inited = false;
    Engine::Sequence _transitionSequence;
    Engine::Ref<Engine::ScrollRect> _parentScrollRect;
};

} // namespace Frostmere::UI
