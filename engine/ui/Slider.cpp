/*
 * Keeps a value within its range and mirrors it in the anchors of the fill and handle. A press or
 * drag becomes a fraction of the track, then a value, and ends in Set, as do changes from code.
 * Set clamps, rounds, redraws and decides whether to notify.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace Engine {

// An empty range reads as 0 instead of dividing by zero.
float Slider::NormalizedValue() const { return _max == _min ? 0.0f : Math::InverseLerp(_min, _max, _value); }

void Slider::SetRange(float min, float max) {
    _min = min;
    _max = max < min ? min : max;
    // Pulls the old value into the new range without an event.
    Set(_value, false);
}

void Slider::Set(float v, bool notify) {
    v = std::clamp(v, _min, _max);
    if (_wholeNumbers) v = std::round(v);
    if (v == _value) {
        // The same value can sit elsewhere after a range change: 5 moves from 0.5 to 0.25 when
        // 0..10 becomes 0..20.
        UpdateVisuals();
        return;
    }
    _value = v;
    UpdateVisuals();
    if (notify) OnValueChanged.Invoke(_value);
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    int axis = Axis();
    if (RectTransform* fill = _fill.Get()) {
        Vector2 amin = fill->AnchorMin(), amax = fill->AnchorMax();
        // At t = 0.3 the fill covers 0 to 0.3, or 0.7 to 1 when reversed.
        amin[axis] = Reversed() ? 1 - t : 0;
        amax[axis] = Reversed() ? 1 : t;
        fill->SetAnchors(amin, amax);
    }
    if (RectTransform* handle = _handle.Get()) {
        Vector2 amin = handle->AnchorMin(), amax = handle->AnchorMax();
        amin[axis] = amax[axis] = Reversed() ? 1 - t : t;
        handle->SetAnchors(amin, amax);
    }
}

void Slider::FollowPointer(const PointerEventData& data) {
    // The track is the fill's parent (or the handle's), else the slider itself.
    RectTransform* track = nullptr;
    for (RectTransform* part : {_fill.Get(), _handle.Get()})
        if (!track && part && part->GetGameObject().Parent()) track = RectTransform::Of(*part->GetGameObject().Parent());
    if (!track) track = RectTransform::Of(GetGameObject());
    if (!track) return;
    Vector2 local = track->WorldToLocal(data.position);
    const Rect& r = track->LocalRect();
    int axis = Axis();
    float t = Math::InverseLerp(r.Min()[axis], r.Max()[axis], local[axis]);
    SetNormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    // The base class runs first to show the pressed state.
    Selectable::OnPointerDown(data);
    if (IsInteractable()) FollowPointer(data);
}

// Nothing to prepare, since OnDrag uses the pointer's absolute position.
void Slider::OnBeginDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable()) FollowPointer(data);
}

} // namespace Engine
