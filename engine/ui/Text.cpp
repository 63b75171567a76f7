/*
 * Measures text for the layout pass and turns it into textured quads. Both paths split the text
 * with Runs and hand it to TextLayout, but CalculateLayoutInput only measures, while PopulateMesh
 * lays out at the final size and draws from the font's atlas. The font's generation number ties
 * the finished mesh to the atlas it was built from.
 */
#include "engine/ui/Text.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiTexture.h"

#include <cmath>

namespace Engine {

void Text::SetText(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    SetVerticesDirty();
}

void Text::SetBestFit(bool on, float minSize, float maxSize) {
    _bestFit = on;
    // The lower bound is at least 1 and the upper at least the lower, so the size search has a
    // valid range.
    _bestFitMin = std::max(1.0f, minSize);
    _bestFitMax = std::max(_bestFitMin, maxSize);
    SetVerticesDirty();
}

std::vector<RichTextRun> Text::Runs(float size) const {
    if (_richText) return RichText::Parse(_text, size, _bold);
    return {RichTextRun{_text, {}, -1, std::nullopt, _bold, size}};
}

// The nearest canvas wins, starting with this object; without one the scale is 1.
float Text::CanvasScale() const {
    for (const GameObject* o = &GetGameObject(); o; o = o->Parent())
        if (RectTransform* rect = RectTransform::Of(*o); rect && rect->GetParts().canvas)
            return rect->GetParts().canvas->ScaleFactor();
    return 1.0f;
}

// Quads hold atlas positions, so a generation other than the one PopulateMesh recorded calls for
// new ones.
bool Text::NeedsRebuild() const { return _font && _font->Generation() != _fontGeneration; }

// Axis 0 gives the width without wrapping, axis 1 the height at the current width, so the width
// must be settled before the height is asked for.
void Text::CalculateLayoutInput(int axis) {
    if (!_font) {
        _preferred[axis] = 0;
        return;
    }
    auto* rect = GetRectTransform();
    float scale = CanvasScale();
    float currentWidth = axis == 1 && rect ? rect->Size().x : 0.0f;
    // Measuring is costly, so the result is reused until the change count, width or scale differs.
    // Axis 0 uses width 0, as resizing doesn't affect it.
    Measure key{ChangeCount(), currentWidth, scale};
    Measure& last = _measured[axis];
    if (last.changes == key.changes && last.width == key.width && last.scale == key.scale) return;
    last = key;
    TextSettings settings = _settings;
    settings.scaleFactor = scale;
    settings.truncate = false;
    settings.measureOnly = true;
    // Best fit asks for room for its largest size; PopulateMesh shrinks the text if it gets less.
    float size = _bestFit ? _bestFitMax : _fontSize;
    if (axis == 0) {
        settings.wrap = false;
        // Rounded up so that a fraction of a unit doesn't force a line break: 40.2 asks for 41.
        _preferred[0] = std::ceil(
            TextLayout::Layout(*_font, Runs(size), {0, 0, 1e6f, 1e6f}, settings, {}, _sprites, _spriteSet).size.x);
    } else {
        float width = rect ? currentWidth : 1e6f;
        _preferred[1] = std::ceil(
            TextLayout::Layout(*_font, Runs(size), {0, 0, width, 1e6f}, settings, {}, _sprites, _spriteSet).size.y);
    }
}

void Text::PopulateMesh(UiMesh& mesh, const Rect& rect, float scaleFactor) {
    // Cleared first, so that losing the font leaves no old quads behind.
    _layout = {};
    if (!_font) return;
    TextSettings settings = _settings;
    settings.scaleFactor = scaleFactor;
    Color color = Multiply(GetColor(), Tint());
    float size = _fontSize;
    if (_bestFit) {
        // Largest whole size that fits; the smallest bound when nothing does. The sizes tried
        // are only measured, so that the atlas holds glyphs of the size drawn alone.
        TextSettings probe = settings;
        probe.measureOnly = true;
        int lo = static_cast<int>(_bestFitMin), hi = static_cast<int>(_bestFitMax);
        size = static_cast<float>(lo);
        // Binary search, which relies on smaller text fitting wherever larger text does. For
        // 10..20 with 13 the largest that fits, it tries 15, 12, 13 and 14, and keeps 13.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (TextLayout::Layout(*_font, Runs(static_cast<float>(mid)), rect, probe, color, _sprites, _spriteSet).fits) {
                size = static_cast<float>(mid);
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    _appliedSize = size;
    _layout = TextLayout::Layout(*_font, Runs(size), rect, settings, color, _sprites, _spriteSet);
    // Read after the layout, so that a change of generation during it doesn't ask for another
    // rebuild.
    _fontGeneration = _font->Generation();
    const UiTexture* atlas = _font->AtlasTexture();
    float aw = static_cast<float>(atlas->Width()), ah = static_cast<float>(atlas->Height());
    for (const auto& q : _layout.quads) {
        if (q.sprite) {
            // Inline sprites keep their own colours unless the markup tinted them.
            mesh.AddQuad(q.sprite->texture, q.rect.Min(), q.rect.Max(), q.sprite->Uv({0, 0}), q.sprite->Uv({1, 1}),
                         Color32::From(Color(1, 1, 1, color.a)));
            continue;
        }
        // The atlas counts y downwards, so the quad's lower corner takes the glyph's YMax.
        Vector2 uv0{q.atlasRect.x / aw, q.atlasRect.YMax() / ah};
        Vector2 uv1{q.atlasRect.XMax() / aw, q.atlasRect.y / ah};
        mesh.AddQuad(atlas, q.rect.Min(), q.rect.Max(), uv0, uv1, Color32::From(q.color));
    }
}

} // namespace Engine
