#pragma once
// The rectangle of a UI element inside its parent's rectangle: anchors (fractions of the
// parent), a pivot (fraction of itself), the pivot's offset from the anchors and the size
// beyond the anchors' span. The layout pass turns these into a rectangle around the pivot and
// places the GameObject's Transform at the pivot, so the Transform's scale and rotation
// (window tweens) apply to everything below. World space is canvas pixels, y up.
#include "engine/core/Component.h"
#include "engine/ui/UiTypes.h"

#include <array>
#include <vector>

namespace Engine {

class Canvas;
class CanvasGroup;
class CanvasScaler;
class Graphic;
class IRectDimensionsListener;
class ILayoutController;
class ILayoutElement;
class LayoutElement;
class Mask;
class RectMask;
class SafeArea;

class RectTransform final : public Component {
public:
    // The element's rectangle, found without walking the type hierarchy of every component.
    static RectTransform* Of(const GameObject& object);

    // The UI components on this element, found once and kept until its component list changes.
    struct Parts {
        std::vector<Graphic*> graphics;
        std::vector<std::pair<Component*, ILayoutElement*>> layoutElements;
        std::vector<std::pair<Component*, ILayoutController*>> layoutControllers;
        std::vector<std::pair<Component*, IRectDimensionsListener*>> dimensionListeners;
        Canvas* canvas = nullptr;
        CanvasScaler* scaler = nullptr;
        CanvasGroup* group = nullptr;
        Mask* mask = nullptr;
        RectMask* rectMask = nullptr;
        SafeArea* safeArea = nullptr;
        LayoutElement* layoutElement = nullptr;
    };
    const Parts& GetParts() const;

    Vector2 AnchorMin() const { return _anchorMin; }
    Vector2 AnchorMax() const { return _anchorMax; }
    Vector2 Pivot() const { return _pivot; }
    Vector2 AnchoredPosition() const { return _anchoredPosition; }
    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(Vector2 v) { _anchorMin = v; }
    void SetAnchorMax(Vector2 v) { _anchorMax = v; }
    void SetAnchors(Vector2 min, Vector2 max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    void SetPivot(Vector2 v) { _pivot = v; }
    void SetAnchoredPosition(Vector2 v) { _anchoredPosition = v; }
    void SetSizeDelta(Vector2 v) { _sizeDelta = v; }
    // Corners relative to the anchor corners; setting one keeps the other corner in place.
    Vector2 OffsetMin() const { return _anchoredPosition - _sizeDelta * _pivot; }
    Vector2 OffsetMax() const { return _anchoredPosition + _sizeDelta * (Vector2(1) - _pivot); }
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Stretch over the whole parent with the given insets.
    void Stretch(const RectOffset& insets = {});
    // Anchors and pivot at one point of the parent, with a fixed size.
    void Place(Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size);
    // Sets the size along one axis (0 = x) keeping the anchors, as layout drivers do.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // From the last layout: the rectangle in local space (around the pivot).
    const Rect& LocalRect() const { return _rect; }
    Vector2 Size() const { return _rect.Size(); }
    // Corners in world (canvas pixel) space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> WorldCorners() const;
    // Bounding rectangle of the world corners.
    Rect WorldRect() const;
    bool ContainsWorldPoint(Vector2 point) const;
    Vector2 WorldToLocal(Vector2 point) const;

    // Places this rectangle inside the parent's local rectangle. Called by the layout pass.
    void ComputeRect(const Rect& parentRect);
    // Sets the rectangle directly, for canvas roots.
    void SetRootRect(Vector2 size, Vector2 position, float scale);

    // Sizes gathered by the layout pass from the element's layout components (0 = x, 1 = y).
    struct LayoutSizes {
        float min = 0, preferred = 0, flexible = 0;
    };
    const LayoutSizes& Layout(int axis) const { return _layout[axis]; }
    LayoutSizes& MutableLayout(int axis) { return _layout[axis]; }
    bool IgnoresLayout() const;

    const char* TypeName() const override;

private:
    void SetRect(Vector2 size);

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _anchoredPosition{0, 0};
    Vector2 _sizeDelta{100, 100};
    Rect _rect{};
    bool _sized = false; // a first rectangle is not a change
    std::array<LayoutSizes, 2> _layout{};
    mutable Parts _parts;
    mutable std::size_t _partsCount = ~std::size_t{0};
    mutable const Component* _partsLast = nullptr;
};

} // namespace Engine
