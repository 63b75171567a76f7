/*
 * Rasterises glyphs through FreeType into one coverage atlas and answers text measurements.
 * Requests clamp the pixel size to 1..512, look in a cache and, on a miss, go through Impl::Face,
 * which puts the shared FreeType face at the right size before anything is loaded. GetAdvance only
 * measures, while GetGlyph also renders, reserves atlas space and copies the pixels. Cache entries
 * are never erased, so each glyph is rasterised once per size and face.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"
#include "engine/ui/UiTexture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Engine {

namespace {
constexpr int AtlasWidth = 1024;
constexpr int AtlasStartHeight = 512;
constexpr int AtlasMaxHeight = 4096;
// Free texels around each glyph, so that filtering at its edge does not pick up a neighbour.
constexpr int Padding = 1;

} // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
    // The size each face is set to now; 0 matches no request, because sizes are clamped to at
    // least 1, so first use always sets it.
    int currentSize[2] = {0, 0};
    std::shared_ptr<UiTexture> atlas;
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    std::unordered_map<std::uint64_t, float> advances; // of glyphs measured but not drawn
    std::unordered_map<std::uint32_t, Metrics> metrics;
    // The packing cursor: where the next glyph goes on the open shelf, and the tallest glyph on it
    // so far, which decides where the next shelf starts.
    int shelfX = Padding, shelfY = Padding, shelfHeight = 0;
    Glyph empty{};

    // Faces go before the library, since FT_Done_FreeType also destroys the faces it still owns
    // and a later FT_Done_Face would touch freed memory.
    ~Impl() {
        for (FT_Face face : faces)
            if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    // The face's size is shared state that later loads use, so every load and metrics read has to
    // fetch its face here first. Bold without a bold face yields the regular one.
    FT_Face Face(bool bold, int size) {
        int i = bold && faces[1] ? 1 : 0;
        if (currentSize[i] != size) {
            FT_Set_Pixel_Sizes(faces[i], 0, static_cast<FT_UInt>(size));
            currentSize[i] = size;
        }
        return faces[i];
    }
    // Shelf packing; false when even the tallest atlas is full.
    bool Reserve(int w, int h, int& x, int& y, std::uint32_t& generation) {
        // Closing the shelf comes before the height check, because it moves shelfY down to where
        // the glyph will really sit.
        if (shelfX + w + Padding > AtlasWidth) {
            shelfY += shelfHeight + Padding;
            shelfX = Padding;
            shelfHeight = 0;
        }
        // Doubles until the glyph fits: at shelfY 500 a 20-pixel glyph needs 521 rows, so 512
        // becomes 1024. Stored glyph rects are in pixels and keep their values, but coordinates
        // normalised by the old height go stale, hence the new generation.
        while (shelfY + h + Padding > atlas->Height()) {
            if (atlas->Height() >= AtlasMaxHeight) return false;
            int oldHeight = atlas->Height();
            atlas->Resize(AtlasWidth, oldHeight * 2);
            ++generation;
        }
        x = shelfX;
        y = shelfY;
        shelfX += w + Padding;
        shelfHeight = std::max(shelfHeight, h);
        return true;
    }
};

Font::Font() : _impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

// On an early return the only reference to the font goes away, and ~Impl releases whatever was
// opened up to then.
std::shared_ptr<Font> Font::Load(const std::filesystem::path& regular, const std::filesystem::path& bold) {
    std::shared_ptr<Font> font(new Font());
    Impl& impl = *font->_impl;
    if (FT_Init_FreeType(&impl.library) != 0) {
        Log::Error("Font: FreeType failed to start");
        return nullptr;
    }
    if (FT_New_Face(impl.library, regular.string().c_str(), 0, &impl.faces[0]) != 0) {
        Log::Error("Font: cannot read {}", regular.string());
        return nullptr;
    }
    if (!bold.empty() && FT_New_Face(impl.library, bold.string().c_str(), 0, &impl.faces[1]) != 0) {
        Log::Warning("Font: cannot read {}; bold text uses the regular face", bold.string());
        impl.faces[1] = nullptr;
    }
    // Glyphs are white with their coverage in alpha, clear texels too (so that filtering blends
    // their edges towards white, not black): one byte a texel holds all of it.
    impl.atlas = UiTexture::CreateCoverage(AtlasWidth, AtlasStartHeight, "glyphs");
    return font;
}

std::shared_ptr<Font> Font::LoadDefault(const std::filesystem::path& contentDir) {
    return Load(contentDir / "fonts" / "DejaVuSans.ttf", contentDir / "fonts" / "DejaVuSans-Bold.ttf");
}

const UiTexture* Font::AtlasTexture() const { return _impl->atlas.get(); }
std::shared_ptr<UiTexture> Font::SharedAtlas() const { return _impl->atlas; }
std::size_t Font::GlyphCount() const { return _impl->glyphs.size(); }

Font::Metrics Font::GetMetrics(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    // Sizes stop at 512, so the bold flag in bit 16 cannot collide with them.
    std::uint32_t key = static_cast<std::uint32_t>(pixelSize) | (bold ? 0x10000u : 0u);
    auto it = _impl->metrics.find(key);
    if (it != _impl->metrics.end()) return it->second;
    FT_Face face = _impl->Face(bold, pixelSize);
    Metrics m;
    // FreeType reports these in 26.6 fixed point, 64 steps to a pixel: 640 means 10 pixels.
    m.ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    m.descender = static_cast<float>(face->size->metrics.descender) / 64.0f;
    m.lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    _impl->metrics[key] = m;
    return m;
}

namespace {
// Packs bold into bit 0, the size from bit 1 and the codepoint from bit 20. A size of at most 512
// takes ten bits, so the fields never overlap.
std::uint64_t GlyphKey(char32_t codepoint, int pixelSize, bool bold) {
    return (static_cast<std::uint64_t>(codepoint) << 20) | (static_cast<std::uint64_t>(pixelSize) << 1) | (bold ? 1u : 0u);
}
} // namespace

float Font::GetAdvance(char32_t codepoint, int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    // Keyed by the face really used, so that bold requests share the regular entries when there is
    // no bold face.
    bool useBold = bold && _impl->faces[1];
    std::uint64_t key = GlyphKey(codepoint, pixelSize, useBold);
    if (auto it = _impl->glyphs.find(key); it != _impl->glyphs.end()) return it->second.advance;
    if (auto it = _impl->advances.find(key); it != _impl->advances.end()) return it->second;
    // Loading without rendering hints the outline the same way, so the advance matches.
    FT_Face face = _impl->Face(useBold, pixelSize);
    float advance = FT_Load_Char(face, codepoint, FT_LOAD_DEFAULT) == 0 ? static_cast<float>(face->glyph->advance.x) / 64.0f
                                                                        : 0.0f;
    return _impl->advances[key] = advance;
}

const Font::Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    bool useBold = bold && _impl->faces[1];
    std::uint64_t key = GlyphKey(codepoint, pixelSize, useBold);
    auto it = _impl->glyphs.find(key);
    if (it != _impl->glyphs.end()) return it->second;

    FT_Face face = _impl->Face(useBold, pixelSize);
    Glyph glyph;
    // A failed load is cached as a blank glyph with no advance, so it is not tried again.
    if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) != 0) {
        _impl->glyphs[key] = glyph;
        return _impl->glyphs[key];
    }
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.bearingX = static_cast<float>(slot->bitmap_left);
    glyph.bearingY = static_cast<float>(slot->bitmap_top);
    glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
    int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    int x = 0, y = 0;
    // A glyph without pixels, such as a space, takes no atlas room and keeps an empty rect with
    // its real advance. One that finds the atlas full ends up the same way and stays cached like
    // that.
    if (w > 0 && h > 0) {
        if (_impl->Reserve(w, h, x, y, _generation)) {
            UiTexture& atlas = *_impl->atlas;
            // Source rows lie pitch bytes apart, which can be more than the glyph's width.
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) {
                    *atlas.Pixel(x + col, y + row) = bitmap.buffer[row * bitmap.pitch + col];
                }
            atlas.MarkRowsChanged(y, y + h);
            glyph.atlasRect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
        } else {
            Log::WarningOnce("ui.glyphs.full", "Font: the glyph atlas is full; some characters are not drawn");
        }
    }
    // The returned reference survives later insertions, since unordered_map does not move its
    // elements when it rehashes.
    return _impl->glyphs[key] = glyph;
}

} // namespace Engine
