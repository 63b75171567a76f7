#pragma once
// A sprite (or plain colour) drawn over the rectangle: stretched, nine-sliced, or filled
// horizontally, vertically or radially for progress bars and timers.
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayoutElement.h"

namespace Engine {

struct Sprite;

class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 top, 1 right, 2 bottom, 3 left.
    using FillOrigin = int;

    const Sprite* GetSprite() const { return _sprite; }
    void SetSprite(const Sprite* sprite);
    Type GetType() const { return _type; }
    void SetType(Type t) {
        _type = t;
        SetVerticesDirty();
    }
    void SetPreserveAspect(bool v) {
        _preserveAspect = v;
        SetVerticesDirty();
    }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod m) {
        _fillMethod = m;
        SetVerticesDirty();
    }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float a);
    void SetFillOrigin(FillOrigin o) {
        _fillOrigin = o;
        SetVerticesDirty();
    }
    void SetFillClockwise(bool v) {
        _fillClockwise = v;
        SetVerticesDirty();
    }
    void SetFillCenter(bool v) {
        _fillCenter = v;
        SetVerticesDirty();
    }
    // Scales the borders of a sliced sprite down (>1) or up (<1).
    void SetPixelsPerUnitMultiplier(float m) {
        _ppuMultiplier = m > 0.01f ? m : 0.01f;
        SetVerticesDirty();
    }
    // Sizes the rectangle to the sprite.
    void SetNativeSize();

    float MinSize(int axis) const override;
    float PreferredSize(int axis) const override;
    float FlexibleSize(int) const override { return -1; }

protected:
    void PopulateMesh(UiMesh& mesh, const Rect& rect, float scaleFactor) override;

private:
    void Simple(UiMesh& mesh, Rect rect) const;
    void Sliced(UiMesh& mesh, const Rect& rect) const;
    void Filled(UiMesh& mesh, Rect rect) const;

    const Sprite* _sprite = nullptr;
    Type _type = Type::Simple;
    bool _preserveAspect = false;
    FillMethod _fillMethod = FillMethod::Horizontal;
    float _fillAmount = 1;
    FillOrigin _fillOrigin = 0;
    bool _fillClockwise = true;
    bool _fillCenter = true;
    float _ppuMultiplier = 1;
};

} // namespace Engine
