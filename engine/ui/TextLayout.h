#pragma once
// Places the glyphs of styled runs inside a rectangle: line breaks at spaces (or inside a word
// too long for a line), alignment, truncation of lines that do not fit, and a size search
// for best fit. Works in canvas units; glyphs are rasterised at size × scale factor pixels so
// that text stays sharp when the canvas is scaled.
#include "engine/ui/RichText.h"
#include "engine/ui/UiTypes.h"

#include <span>
#include <vector>

namespace Engine {

class Font;
class SpriteAtlas;
struct Sprite;

struct TextSettings {
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;            // else lines run past the rectangle
    bool truncate = false;       // drop lines that do not fit the height
    float lineSpacing = 1;
    float scaleFactor = 1;
    // Sizes and fit only, from advances and line metrics: no glyph is rasterised, no quad made.
    bool measureOnly = false;
};

struct TextLayoutResult {
    struct Quad {
        Rect rect;               // local, y up
        Rect atlasRect;          // glyph pixels in the atlas (y down), unused for sprites
        const Sprite* sprite = nullptr;
        Color color;
    };
    std::vector<Quad> quads;
    Vector2 size{0, 0};          // widest line, total height of all lines (before truncation)
    int lineCount = 0;
    int visibleLineCount = 0;
    bool fits = true;
};

namespace TextLayout {
// Inline sprites come from the atlas by name or from spriteSet by index; unknown ones are left out.
TextLayoutResult Layout(Font& font, const std::vector<RichTextRun>& runs, const Rect& rect, const TextSettings& settings,
                        const Color& baseColor, const SpriteAtlas* sprites, std::span<const Sprite* const> spriteSet = {});
// Decodes one UTF-8 code point, advancing i; invalid bytes come back as U+FFFD.
char32_t NextCodepoint(std::string_view text, std::size_t& i);
} // namespace TextLayout

} // namespace Engine
