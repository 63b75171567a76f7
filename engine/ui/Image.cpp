/*
 * Builds an image's mesh as one quad, a nine-slice grid or a partial fill, and derives its layout
 * sizes from the sprite. PopulateMesh picks the builder by type, and a sliced image without
 * borders falls back to the simple quad. Positions are in the rectangle's space, while texture
 * positions are fractions of the sprite passed through Uv. Without a sprite the shape is still
 * drawn, with a null texture.
 */
#include "engine/ui/Image.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {

void Image::SetSprite(const Sprite* sprite) {
    if (sprite == _sprite) return;
    _sprite = sprite;
    SetVerticesDirty();
}

void Image::SetFillAmount(float a) {
    // Clamped before comparing, so setting 1.5 twice rebuilds the mesh at most once.
    a = Math::Clamp01(a);
    if (a == _fillAmount) return;
    _fillAmount = a;
    SetVerticesDirty();
}

void Image::SetNativeSize() {
    auto* rect = GetRectTransform();
    if (!rect || !_sprite) return;
    rect->SetSizeWithCurrentAnchors(0, _sprite->Size().x);
    rect->SetSizeWithCurrentAnchors(1, _sprite->Size().y);
}

// A sliced image needs room for its two opposite borders: 20 pixels each at a combined scale of 2
// make 10 + 10 = 20 units. Other types can shrink to nothing.
float Image::MinSize(int axis) const {
    if (!_sprite || _type != Type::Sliced) return 0;
    Vector4 b = _sprite->border / (_sprite->pixelsPerUnit * _ppuMultiplier);
    return axis == 0 ? b.x + b.z : b.y + b.w;
}

float Image::PreferredSize(int axis) const { return _sprite ? _sprite->Size()[axis] : 0.0f; }

void Image::PopulateMesh(UiMesh& mesh, const Rect& rect, float) {
    switch (_type) {
    case Type::Simple: Simple(mesh, rect); break;
    case Type::Sliced:
        if (_sprite && _sprite->HasBorder()) Sliced(mesh, rect);
        else Simple(mesh, rect);
        break;
    case Type::Filled: Filled(mesh, rect); break;
    }
}

void Image::Simple(UiMesh& mesh, Rect rect) const {
    if (_preserveAspect && _sprite && _sprite->pixelRect.width > 0 && _sprite->pixelRect.height > 0) {
        float aspect = _sprite->pixelRect.width / _sprite->pixelRect.height;
        Vector2 center = rect.Center();
        // Shrinks whichever side is too long and recentres: a 2:1 sprite in a 100 by 100 rectangle
        // becomes 100 by 50. The epsilon avoids dividing by a zero height.
        if (rect.width / std::max(rect.height, 1e-6f) > aspect) rect.width = rect.height * aspect;
        else rect.height = rect.width / aspect;
        rect.x = center.x - rect.width * 0.5f;
        rect.y = center.y - rect.height * 0.5f;
    }
    const UiTexture* texture = _sprite ? _sprite->texture : nullptr;
    Vector2 uv0 = _sprite ? _sprite->Uv({0, 0}) : Vector2(0, 0);
    Vector2 uv1 = _sprite ? _sprite->Uv({1, 1}) : Vector2(1, 1);
    mesh.AddQuad(texture, rect.Min(), rect.Max(), uv0, uv1, VertexColor());
}

void Image::Sliced(UiMesh& mesh, const Rect& rect) const {
    const Sprite& s = *_sprite;
    Vector4 border = s.border / (s.pixelsPerUnit * _ppuMultiplier);
    // Borders wider than the rectangle shrink together so the corners never overlap.
    float sx = border.x + border.z > rect.width ? rect.width / (border.x + border.z) : 1.0f;
    float sy = border.y + border.w > rect.height ? rect.height / (border.y + border.w) : 1.0f;
    // The borders' outer and inner edges. For width 30 with borders 20 and 40, sx is 0.5, so the
    // edges fall at 0, 10, 10 and 30 and the middle column has no width.
    float xs[4] = {rect.x, rect.x + border.x * sx, rect.XMax() - border.z * sx, rect.XMax()};
    float ys[4] = {rect.y, rect.y + border.y * sy, rect.YMax() - border.w * sy, rect.YMax()};
    float w = s.pixelRect.width, h = s.pixelRect.height;
    // Texture cuts use the unscaled pixel borders, so shrunken corners still show their whole part
    // of the sprite.
    float fu[4] = {0, s.border.x / w, 1 - s.border.z / w, 1};
    float fv[4] = {0, s.border.y / h, 1 - s.border.w / h, 1};
    Color32 color = VertexColor();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !_fillCenter) continue;
            mesh.AddQuad(s.texture, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, s.Uv({fu[i], fv[j]}), s.Uv({fu[i + 1], fv[j + 1]}),
                         color);
        }
}

void Image::Filled(UiMesh& mesh, Rect rect) const {
    if (_fillAmount <= 0) return;
    const UiTexture* texture = _sprite ? _sprite->texture : nullptr;
    auto uvAt = [&](Vector2 f) { return _sprite ? _sprite->Uv(f) : f; };
    Color32 color = VertexColor();
    if (_fillMethod != FillMethod::Radial360) {
        Vector2 f0{0, 0}, f1{1, 1};
        int axis = _fillMethod == FillMethod::Horizontal ? 0 : 1;
        // Position and texture are cropped by the same fractions, so the sprite is revealed, not
        // squeezed. An amount of 0.25 covers 0 to 0.25 from origin 0, and 0.75 to 1 from the other
        // side.
        if (_fillOrigin == 0) f1[axis] = _fillAmount;
        else f0[axis] = 1 - _fillAmount;
        Vector2 p0 = rect.Min() + f0 * rect.Size(), p1 = rect.Min() + f1 * rect.Size();
        mesh.AddQuad(texture, p0, p1, uvAt(f0), uvAt(f1), color);
        return;
    }
    // A pie from the centre, swept from the origin side; points walk the rectangle's edge.
    const float startAngles[4] = {90, 0, -90, 180};
    float start = startAngles[std::clamp(_fillOrigin, 0, 3)] * Math::Deg2Rad;
    // Angles grow counterclockwise, so a clockwise fill has a negative sweep. It cannot be zero
    // here, because an empty fill has already returned, and the divisions by it below rely on
    // that.
    float sweep = _fillAmount * 2 * Math::Pi * (_fillClockwise ? -1.0f : 1.0f);
    auto edgePoint = [](float angle) {
        Vector2 d{std::cos(angle), std::sin(angle)};
        // Stretches the direction until its larger component reaches 0.5, the edge of the unit
        // square: at 45 degrees both do, which gives the corner (1, 1).
        float t = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
        return Vector2(0.5f) + d * t;
    };
    std::vector<float> angles{start};
    // Corners inside the sweep need points of their own, or the outline would cut straight across
    // them. The range of k covers every start angle plus a full turn either way. A clockwise
    // quarter from 90 degrees picks up the corner at 45.
    for (int k = -8; k <= 8; ++k) {
        float corner = (45.0f + 90.0f * k) * Math::Deg2Rad;
        float t = (corner - start) / sweep;
        if (t > 0 && t < 1) angles.push_back(corner);
    }
    // Corners were found by rising angle, which is backwards for a clockwise sweep, so they are
    // ordered by progress along it. The start angle stays first.
    std::sort(angles.begin() + 1, angles.end(), [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
    angles.push_back(start + sweep);
    std::vector<UiDrawVertex> fan;
    fan.push_back({rect.Min() + Vector2(0.5f) * rect.Size(), uvAt({0.5f, 0.5f}), color});
    for (float a : angles) {
        Vector2 f = edgePoint(a);
        fan.push_back({rect.Min() + f * rect.Size(), uvAt(f), color});
    }
    mesh.AddPolygon(texture, fan);
}

} // namespace Engine
