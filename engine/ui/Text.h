#pragma once
// A label: a string in a font, laid out in the rectangle, optionally with rich-text markup,
// wrapping, truncation and best fit (the largest size between two bounds that fits).
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/TextLayout.h"

#include <memory>
#include <string>

namespace Engine {

class Font;
class SpriteAtlas;

class Text : public Graphic, public ILayoutElement {
public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    void SetFont(std::shared_ptr<Font> font) {
        _font = std::move(font);
        SetVerticesDirty();
    }
    Font* GetFont() const { return _font.get(); }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) {
        _fontSize = size > 1 ? size : 1;
        SetVerticesDirty();
    }
    void SetBold(bool bold) {
        _bold = bold;
        SetVerticesDirty();
    }
    void SetAlignment(TextAnchor a) {
        _settings.alignment = a;
        SetVerticesDirty();
    }
    TextAnchor Alignment() const { return _settings.alignment; }
    void SetWrap(bool wrap) {
        _settings.wrap = wrap;
        SetVerticesDirty();
    }
    void SetTruncate(bool truncate) {
        _settings.truncate = truncate;
        SetVerticesDirty();
    }
    void SetLineSpacing(float s) {
        _settings.lineSpacing = s;
        SetVerticesDirty();
    }
    void SetRichText(bool on) {
        _richText = on;
        SetVerticesDirty();
    }
    bool RichText() const { return _richText; }
    void SetBestFit(bool on, float minSize = 10, float maxSize = 40);
    // Sprites that <sprite name=x> can name.
    void SetSpriteAtlas(const SpriteAtlas* atlas) {
        _sprites = atlas;
        SetVerticesDirty();
    }
    // Sprites that <sprite=N> names by index (a price label's currency icon).
    void SetSpriteSet(std::vector<const Sprite*> sprites) {
        _spriteSet = std::move(sprites);
        SetVerticesDirty();
    }
    const std::vector<const Sprite*>& SpriteSet() const { return _spriteSet; }

    // The size the last layout used (differs from FontSize with best fit).
    float AppliedFontSize() const { return _appliedSize; }
    const TextLayoutResult& LastLayout() const { return _layout; }

    void CalculateLayoutInput(int axis) override;
    float MinSize(int) const override { return 0; }
    float PreferredSize(int axis) const override { return _preferred[axis]; }
    float FlexibleSize(int) const override { return -1; }

protected:
    void PopulateMesh(UiMesh& mesh, const Rect& rect, float scaleFactor) override;
    bool NeedsRebuild() const override;

private:
    std::vector<RichTextRun> Runs(float size) const;
    float CanvasScale() const;

    std::string _text;
    std::shared_ptr<Font> _font;
    float _fontSize = 32;
    bool _bold = false;
    bool _richText = true;
    bool _bestFit = false;
    float _bestFitMin = 10, _bestFitMax = 40;
    TextSettings _settings;
    const SpriteAtlas* _sprites = nullptr;
    std::vector<const Sprite*> _spriteSet;
    float _appliedSize = 0;
    float _preferred[2] = {0, 0};
    // What each axis's preferred size was measured with: change count, width, scale.
    struct Measure {
        std::uint32_t changes = ~0u;
        float width = -1, scale = -1;
    } _measured[2];
    std::uint32_t _fontGeneration = 0;
    TextLayoutResult _layout;
};

} // namespace Engine
