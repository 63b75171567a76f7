/*
 * Adds a range, a direction and two optional parts to the pointer states of Selectable. The
 * setters for value, range and rounding go through Set, while those for direction and parts only
 * redraw, so the visuals follow each of these changes at once.
 */
#pragma once
// A value between two bounds picked by pressing or dragging along the slider. The fill
// rectangle stretches to the value and the handle sits at it.
#include "engine/ui/Selectable.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // Raised after the visuals are updated, and only when a notifying call really changes the
    // value.
    UiEvent<float> OnValueChanged;

    float Value() const { return _value; }
    void SetValue(float v) { Set(v, true); }
    // For showing a stored value without triggering the listeners.
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float NormalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(Math::Lerp(_min, _max, t)); }
    void SetRange(float min, float max);
    // Rounds the current value at once, silently. Switching it off doesn't bring the lost fraction
    // back.
    void SetWholeNumbers(bool v) {
        _wholeNumbers = v;
        Set(_value, false);
    }
    void SetDirection(Direction d) {
        _direction = d;
        UpdateVisuals();
    }
    void SetFillRect(RectTransform* r) {
        _fill = r;
        UpdateVisuals();
    }
    void SetHandleRect(RectTransform* r) {
        _handle = r;
        UpdateVisuals();
    }

    void OnPointerDown(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEventData& data);
    // Index into vectors: 0 is x, 1 is y.
    int Axis() const { return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1; }
    // True when the value grows against the axis. As y points up, that includes TopToBottom.
    bool Reversed() const { return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom; }

    float _min = 0, _max = 1, _value = 0;
    bool _wholeNumbers = false;
    Direction _direction = Direction::LeftToRight;
    // Either may be unset; its visuals are then skipped.
    Ref<RectTransform> _fill;
    Ref<RectTransform> _handle;
};

} // namespace Engine
