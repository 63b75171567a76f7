#pragma once
// A viewport onto a larger content rectangle moved by dragging or the wheel, with inertia
// after release and, at the edges, elastic overshoot, a hard clamp, or no limit.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    UiEvent<Vector2> OnValueChanged;

    void SetContent(RectTransform* content) { _content = content; }
    RectTransform* Content() const { return _content.Get(); }
    void SetViewport(RectTransform* viewport) { _viewport = viewport; }
    void SetAxes(bool horizontal, bool vertical) {
        _axes[0] = horizontal;
        _axes[1] = vertical;
    }
    void SetMovementType(MovementType m) { _movement = m; }
    void SetElasticity(float seconds) { _elasticity = seconds; }
    void SetInertia(bool on) { _inertia = on; }
    void SetDecelerationRate(float rate) { _deceleration = Math::Clamp01(rate); }
    void SetScrollSensitivity(float s) { _scrollSensitivity = s; }

    Vector2 Velocity() const { return _velocity; }
    void StopMovement() { _velocity = {0, 0}; }
    bool IsDragging() const { return _dragging; }
    // 0 at the left / bottom, 1 at the right / top.
    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(int axis, float value);
    // Moves the content the least along the scrolling axes so that a rectangle (screen pixels)
    // lies inside the view.
    void ScrollIntoView(const Rect& screenRect);

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;
    void LateUpdate() override;

    // How far the content must move (in viewport space) to sit inside the limits after
    // moving by delta.
    Vector2 CalculateOffset(Vector2 delta) const;

private:
    RectTransform* ViewRect() const;
    void Bounds(Rect& view, Rect& content) const;
    void SetContentPosition(Vector2 position);

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
    bool _axes[2] = {false, true};
    MovementType _movement = MovementType::Elastic;
    float _elasticity = 0.1f;
    bool _inertia = true;
    float _deceleration = 0.135f;
    float _scrollSensitivity = 30;
    Vector2 _velocity{0, 0};
    bool _dragging = false;
    Vector2 _pointerStart{0, 0};
    Vector2 _contentStart{0, 0};
    Vector2 _previousPosition{0, 0};
};

} // namespace Engine
