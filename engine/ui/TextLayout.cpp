/*
 * Turns styled runs into positioned quads in stages: the runs are decoded into one flat list of
 * items, the items are broken into lines, the lines are measured, and the visible ones are placed
 * from the top of the aligned block downwards. A line is only a range of indices into the item
 * list. The font works in whole pixel sizes (run size times scale), and its line metrics and
 * advances are divided by the scale at once, so breaking and aligning happen in canvas units.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteAtlas.h"

#include <algorithm>
#include <cmath>

namespace Engine::TextLayout {

// Needs i < s.size(). A bad lead byte, a cut-off sequence or a wrong continuation byte moves i by
// one only, so decoding resumes at the very next byte. For C3 A9, extra is 1, the lead keeps 3,
// and (3 << 6) | 0x29 gives U+00E9.
char32_t NextCodepoint(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return extra == 0 ? c : U'\uFFFD';
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += 1 + extra;
    return cp;
}

namespace {

struct Item {
    char32_t codepoint = 0;
    const Sprite* sprite = nullptr;
    // Read again when the quads are placed, so the font's glyph references must stay valid while
    // later glyphs are fetched.
    const Font::Glyph* glyph = nullptr;
    float size = 0;
    float advance = 0;    // canvas units
    float ascender = 0;
    float descender = 0;
    float lineHeight = 0;
    Color color;
};

struct Line {
    std::size_t begin = 0, end = 0; // items, end exclusive, trailing spaces excluded
    float width = 0, ascender = 0, height = 0;
};

} // namespace

TextLayoutResult Layout(Font& font, const std::vector<RichTextRun>& runs, const Rect& rect, const TextSettings& st,
                        const Color& baseColor, const SpriteAtlas* sprites, std::span<const Sprite* const> spriteSet) {
    TextLayoutResult result;
    float scale = st.scaleFactor > 0 ? st.scaleFactor : 1.0f;
    std::vector<Item> items;
    for (const RichTextRun& run : runs) {
        int px = std::max(1, static_cast<int>(std::lround(run.size * scale)));
        Font::Metrics m = font.GetMetrics(px, run.bold);
        Item base;
        base.size = run.size;
        base.ascender = m.ascender / scale;
        base.descender = m.descender / scale;
        base.lineHeight = m.lineHeight / scale;
        base.color = run.color.value_or(baseColor);
        if (!run.sprite.empty() || run.spriteIndex >= 0) {
            const Sprite* sprite = nullptr;
            if (run.spriteIndex >= 0)
                sprite = static_cast<std::size_t>(run.spriteIndex) < spriteSet.size() ? spriteSet[run.spriteIndex] : nullptr;
            else if (sprites) sprite = sprites->Find(run.sprite);
            if (!sprite) continue;
            Item item = base;
            item.sprite = sprite;
            // Neither a space nor a newline, so line breaking treats a sprite like a letter.
            item.codepoint = U'\uFFFC';
            // The same 1.1 and 0.1 factors are undone when the quad is placed, so change both
            // together. At size 20 a 64 x 32 sprite gets h = 22 and advance = 44 + 2 = 46; the
            // quad is 44 wide with 1 unit free on each side.
            float h = run.size * 1.1f;
            item.advance = h * (sprite->pixelRect.width / std::max(sprite->pixelRect.height, 1.0f)) + run.size * 0.1f;
            items.push_back(item);
            continue;
        }
        for (std::size_t i = 0; i < run.text.size();) {
            Item item = base;
            item.codepoint = NextCodepoint(run.text, i);
            // Dropped, so a CR LF pair makes one line break.
            if (item.codepoint == U'\r') continue;
            if (item.codepoint != U'\n') {
                // Both branches must yield the same advances, or a measured text would wrap
                // differently from the drawn one.
                if (st.measureOnly) {
                    item.advance = font.GetAdvance(item.codepoint, px, run.bold) / scale;
                } else {
                    item.glyph = &font.GetGlyph(item.codepoint, px, run.bold);
                    item.advance = item.glyph->advance / scale;
                }
            }
            items.push_back(item);
        }
    }

    // Line breaking.
    std::vector<Line> lines;
    // Trailing spaces leave the width, and so the alignment, but still count for the height. An
    // empty line takes its height from the newline item at begin; after a final newline there is
    // no such item, so the last item stands in.
    auto finish = [&](std::size_t begin, std::size_t end) {
        Line line{begin, end};
        while (line.end > line.begin && items[line.end - 1].codepoint == U' ') --line.end;
        for (std::size_t k = begin; k < std::max(end, begin + 1) && k < items.size(); ++k) {
            line.ascender = std::max(line.ascender, items[k].ascender);
            line.height = std::max(line.height, items[k].lineHeight);
        }
        for (std::size_t k = line.begin; k < line.end; ++k) line.width += items[k].advance;
        if (line.height == 0 && !items.empty()) {
            const Item& ref = items[std::min(begin, items.size() - 1)];
            line.ascender = ref.ascender;
            line.height = ref.lineHeight;
        }
        lines.push_back(line);
    };
    std::size_t lineStart = 0;
    std::size_t lastBreak = 0; // index after the last space in the current line, 0 = none
    float width = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Item& item = items[k];
        if (item.codepoint == U'\n') {
            finish(lineStart, k);
            lineStart = k + 1;
            lastBreak = 0;
            width = 0;
            continue;
        }
        // A space never starts a new line, and k > lineStart keeps at least one item on each,
        // however narrow the rectangle. With width 50 and advances of 10, "abc defg" overflows at
        // e: the line ends after the space, is trimmed to "abc" (30), and d is carried over, so
        // width restarts at 10 before e is added.
        if (st.wrap && item.codepoint != U' ' && width + item.advance > rect.width + 0.01f && k > lineStart) {
            std::size_t breakAt = lastBreak > lineStart ? lastBreak : k;
            finish(lineStart, breakAt);
            lineStart = breakAt;
            lastBreak = 0;
            width = 0;
            for (std::size_t j = lineStart; j < k; ++j) width += items[j].advance;
        }
        width += item.advance;
        if (item.codepoint == U' ') lastBreak = k + 1;
    }
    // A final newline opens one more, empty line, so "a\n" counts two. The lines.empty() test must
    // come before items.back(), which needs a non-empty list; the line made for empty input is
    // removed again below.
    if (lineStart < items.size() || lines.empty() || items.back().codepoint == U'\n') finish(lineStart, items.size());
    if (items.empty()) {
        lines.clear();
    }

    float total = 0;
    for (const Line& line : lines) {
        result.size.x = std::max(result.size.x, line.width);
        total += line.height * st.lineSpacing;
    }
    result.size.y = total;
    result.lineCount = static_cast<int>(lines.size());
    result.fits = total <= rect.height + 0.01f;
    for (const Line& line : lines) result.fits = result.fits && (st.wrap ? true : line.width <= rect.width + 0.01f);

    // Truncation keeps whole lines only.
    std::size_t visible = lines.size();
    // Stops at the first line that does not fit, even if a later one is shorter. From here total
    // covers the visible lines only, so those are what gets aligned, while result.size keeps the
    // full height.
    if (st.truncate) {
        float used = 0;
        visible = 0;
        for (const Line& line : lines) {
            if (used + line.height * st.lineSpacing > rect.height + 0.01f) break;
            used += line.height * st.lineSpacing;
            ++visible;
        }
        total = used;
    }
    result.visibleLineCount = static_cast<int>(visible);

    Vector2 align = AnchorFraction(st.alignment);
    // With a rectangle from 0 to 100, total 40 and align.y 0.5, top is 100 - 60 * 0.5 = 70 and the
    // block ends at 30. A block taller than the rectangle makes the difference negative and spills
    // over by the same fractions.
    float top = rect.YMax() - (rect.height - total) * (1.0f - align.y);
    float y = top;
    for (std::size_t l = 0; l < visible; ++l) {
        const Line& line = lines[l];
        // Uses the tallest ascender of the line, so runs of different sizes share one baseline.
        float baseline = y - line.ascender;
        float x = rect.x + (rect.width - line.width) * align.x;
        for (std::size_t k = line.begin; k < line.end; ++k) {
            const Item& item = items[k];
            if (item.sprite) {
                float h = item.size * 1.1f;
                float w = item.advance - item.size * 0.1f;
                float bottom = baseline + item.descender * 0.6f;
                result.quads.push_back({{x + item.size * 0.05f, bottom, w, h}, {}, item.sprite, item.color});
            } else if (item.glyph && item.glyph->atlasRect.width > 0) {
                const Font::Glyph& g = *item.glyph;
                // Pixel-snapped pen positions keep small text crisp.
                float gx = std::round((x * scale) + g.bearingX) / scale;
                float gy = std::round((baseline * scale) + g.bearingY) / scale;
                Rect r{gx, gy - g.atlasRect.height / scale, g.atlasRect.width / scale, g.atlasRect.height / scale};
                result.quads.push_back({r, g.atlasRect, nullptr, item.color});
            }
            // The pen itself stays unrounded, so the snapping of single glyphs does not add up
            // along the line.
            x += item.advance;
        }
        y -= line.height * st.lineSpacing;
    }
    return result;
}

} // namespace Engine::TextLayout
