/*
 * Turns drags, wheel steps, jumps and glides into a new anchored position for the content. Input
 * and the per-frame step propose a position, CalculateOffset measures how far it breaks the limits
 * found by Bounds, and SetContentPosition applies the result and raises OnValueChanged. Limits are
 * compared in the viewport's local space. The velocity links the phases: LateUpdate samples it
 * while a drag moves the content, then uses it after release for inertia or the elastic return.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <limits>

namespace Engine {

namespace {

// Compresses an overshoot so that it approaches the view's size but never reaches it. With a view
// of 200, pulling 100 too far shows (1 - 1 / 1.275) * 200, about 43. The sign is kept, and an
// empty view gives 0 instead of a division by zero.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// Critically damped spring step: velocity is both input and output, so the caller must keep it
// between frames for smooth motion.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the smoothing time is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Once the step reaches or passes the target, it lands there exactly and the velocity becomes
    // 0, so the spring doesn't swing back.
    if ((originalTarget - current > 0) == (output > originalTarget)) {
        output = originalTarget;
        velocity = dt > 0 ? (output - originalTarget) / dt : 0;
    }
    return output;
}

} // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = _viewport.Get()) return v;
    return RectTransform::Of(GetGameObject());
}

// Both rectangles come out in the viewport's local space. Without content, content equals view, so
// nothing counts as hidden or out of limits.
void ScrollRect::Bounds(Rect& view, Rect& content) const {
    RectTransform* viewport = ViewRect();
    RectTransform* c = _content.Get();
    view = viewport ? viewport->LocalRect() : Rect{};
    if (!c || !viewport) {
        content = view;
        return;
    }
    // Starts inside out so that the first corner sets both ends. Taking all corners gives an
    // upright box even for rotated content.
    Vector2 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
    for (Vector2 corner : c->WorldCorners()) {
        Vector2 p = viewport->WorldToLocal(corner);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    content = Rect::MinMax(lo, hi);
    // Content smaller than the view behaves as if it filled the view, placed by its pivot.
    for (int axis = 0; axis < 2; ++axis) {
        // With a view of 0..100, content at 40..100 and pivot 1, the excess of 40 goes below and
        // the box becomes 0..100. With pivot 0 it would all go above.
        float excess = view.Size()[axis] - content.Size()[axis];
        if (excess <= 0) continue;
        float pivot = c->Pivot()[axis];
        if (axis == 0) {
            content.x -= excess * pivot;
            content.width = view.width;
        } else {
            content.y -= excess * pivot;
            content.height = view.height;
        }
    }
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{0, 0};
    if (_movement == MovementType::Unrestricted) return offset;
    Rect view, content;
    Bounds(view, content);
    for (int axis = 0; axis < 2; ++axis) {
        if (!_axes[axis]) continue;
        // With a view of 0..100 and content at -50..150, a delta of 70 puts the low edge at 20, so
        // the offset is -20. Bounds makes the content at least as large as the view, so one axis
        // can't break both limits at once. The 0.001 margin ignores rounding noise.
        float min = content.Min()[axis] + delta[axis], max = content.Max()[axis] + delta[axis];
        if (min > view.Min()[axis] + 0.001f) offset[axis] = view.Min()[axis] - min;
        else if (max < view.Max()[axis] - 0.001f) offset[axis] = view.Max()[axis] - max;
    }
    return offset;
}

Vector2 ScrollRect::NormalizedPosition() const {
    Rect view, content;
    Bounds(view, content);
    Vector2 result{0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        // Content at -50..150 in a view of 0..100 hides 100, which gives 50 / 100 = 0.5. The
        // result isn't clamped, so an elastic overshoot reads below 0 or above 1.
        float hidden = content.Size()[axis] - view.Size()[axis];
        if (hidden <= 0) {
            result[axis] = view.Min()[axis] > content.Min()[axis] ? 1.0f : 0.0f;
            continue;
        }
        result[axis] = (view.Min()[axis] - content.Min()[axis]) / hidden;
    }
    return result;
}

void ScrollRect::SetNormalizedPosition(int axis, float value) {
    RectTransform* c = _content.Get();
    if (!c) return;
    Rect view, content;
    Bounds(view, content);
    float hidden = content.Size()[axis] - view.Size()[axis];
    // A value of 1 places the content's low edge a full hidden length before the view's, which
    // lines up the high edges. The anchored position then moves by the difference from where that
    // edge is now.
    float target = view.Min()[axis] - value * hidden;
    Vector2 p = c->AnchoredPosition();
    p[axis] += target - content.Min()[axis];
    SetContentPosition(p);
    // Otherwise leftover inertia would carry the content away from the position just set.
    _velocity = {0, 0};
}

void ScrollRect::ScrollIntoView(const Rect& screenRect) {
    RectTransform* viewport = ViewRect();
    RectTransform* c = _content.Get();
    if (!viewport || !c) return;
    const Rect view = viewport->LocalRect();
    const Vector2 lo = viewport->WorldToLocal(screenRect.Min()), hi = viewport->WorldToLocal(screenRect.Max());
    // Conversion to local space can swap the corners, so they are sorted again.
    const Rect target = Rect::MinMax(glm::min(lo, hi), glm::max(lo, hi));
    Vector2 delta{0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        if (!_axes[axis]) continue;
        // The low edge is tested last and wins when the target is larger than the view: for
        // 50..200 in 0..100, the first test gives -100, the second replaces it with -50, and the
        // target ends at 0..150.
        if (target.Max()[axis] > view.Max()[axis]) delta[axis] = view.Max()[axis] - target.Max()[axis];
        if (target.Min()[axis] + delta[axis] < view.Min()[axis]) delta[axis] = view.Min()[axis] - target.Min()[axis];
    }
    if (delta == Vector2(0, 0)) return;
    _velocity = {0, 0};
    Vector2 position = c->AnchoredPosition() + delta;
    if (_movement != MovementType::Unrestricted) position += CalculateOffset(position - c->AnchoredPosition());
    SetContentPosition(position);
}

// Shared exit of every move. Locked axes keep their current position, and an unchanged position
// returns before the event, so listeners hear of real moves only.
void ScrollRect::SetContentPosition(Vector2 position) {
    RectTransform* c = _content.Get();
    if (!c) return;
    if (!_axes[0]) position.x = c->AnchoredPosition().x;
    if (!_axes[1]) position.y = c->AnchoredPosition().y;
    if (position == c->AnchoredPosition()) return;
    c->SetAnchoredPosition(position);
    // The viewport's layout is already done this frame; move the content's transform now so
    // bounds and raycasts follow at once.
    if (GameObject* parent = c->GetGameObject().Parent())
        if (auto* parentRect = RectTransform::Of(*parent)) c->ComputeRect(parentRect->LocalRect());
    OnValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    RectTransform* viewport = ViewRect();
    if (!viewport || !_content) return;
    _dragging = true;
    // Pressing and dragging catches content that is still gliding.
    _velocity = {0, 0};
    // From the press, so the content stays under the finger once the drag threshold is passed.
    _pointerStart = viewport->WorldToLocal(data.pressPosition);
    // OnDrag measures from these two start points rather than adding up steps, so the content
    // returns exactly when the pointer does.
    _contentStart = _content->AnchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* viewport = ViewRect();
    RectTransform* c = _content.Get();
    if (!_dragging || !viewport || !c) return;
    Vector2 pointerDelta = viewport->WorldToLocal(data.position) - _pointerStart;
    Vector2 position = _contentStart + pointerDelta;
    Vector2 offset = CalculateOffset(position - c->AnchoredPosition());
    // This puts the content on its limit, where Clamped leaves it. Elastic then gives back the
    // compressed part of the overshoot.
    position += offset;
    if (_movement == MovementType::Elastic) {
        Vector2 viewSize = viewport->Size();
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], viewSize[axis]);
    }
    SetContentPosition(position);
}

// The velocity stays as last sampled, for LateUpdate to continue from.
void ScrollRect::OnEndDrag(PointerEventData&) { _dragging = false; }

void ScrollRect::OnScroll(PointerEventData& data) {
    RectTransform* c = _content.Get();
    if (!c) return;
    Vector2 delta = data.scrollDelta;
    // Wheel up shows what is above: the content moves down.
    delta.y = -delta.y;
    // A list that scrolls only sideways takes the stronger wheel direction, so an ordinary
    // vertical wheel works on it too.
    if (_axes[0] && !_axes[1]) delta = {std::abs(delta.x) > std::abs(delta.y) ? delta.x : delta.y, 0};
    Vector2 position = c->AnchoredPosition() + delta * _scrollSensitivity;
    // Elastic stops at the limit here as well: the wheel doesn't overshoot.
    if (_movement != MovementType::Unrestricted) position += CalculateOffset(position - c->AnchoredPosition());
    SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = _content.Get();
    if (!c) return;
    // Unscaled time keeps scrolling alive while the game's time is slowed or paused. The check
    // below also protects the division by dt.
    float dt = GetTime().UnscaledDeltaTime();
    if (dt <= 0) return;
    Vector2 offset = CalculateOffset({0, 0});
    if (!_dragging && (offset != Vector2(0, 0) || _velocity != Vector2(0, 0))) {
        Vector2 position = c->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // An axis outside its limit springs back, with _elasticity as the smoothing time. The
            // other axis can still glide in the same frame.
            if (_movement == MovementType::Elastic && offset[axis] != 0) {
                float speed = _velocity[axis];
                position[axis] = SmoothDamp(c->AnchoredPosition()[axis], c->AnchoredPosition()[axis] + offset[axis], speed,
                                            _elasticity, dt);
                if (std::abs(speed) < 1) speed = 0;
                _velocity[axis] = speed;
            } else if (_inertia) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // at 0.135, 1000 units per second drop to 135. Below 1 the glide ends.
                _velocity[axis] *= std::pow(_deceleration, dt);
                if (std::abs(_velocity[axis]) < 1) _velocity[axis] = 0;
                position[axis] += _velocity[axis] * dt;
            } else {
                _velocity[axis] = 0;
            }
        }
        if (_movement == MovementType::Clamped) position += CalculateOffset(position - c->AnchoredPosition());
        SetContentPosition(position);
    }
    if (_dragging && _inertia) {
        Vector2 v = (c->AnchoredPosition() - _previousPosition) / dt;
        // Blending evens out jerky pointer input. A frame of 0.02 s takes 20% of the new speed,
        // and one of 0.1 s or longer takes all of it.
        _velocity = glm::mix(_velocity, v, std::min(dt * 10, 1.0f));
    }
    // Stored outside drags too, so that the first sample of a drag doesn't include earlier
    // movement.
    _previousPosition = c->AnchoredPosition();
}

} // namespace Engine
