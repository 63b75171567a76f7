#pragma once
// A font family (regular and bold faces) rasterised with FreeType on demand into one glyph
// atlas texture. Glyphs are cached per pixel size; when the atlas fills it grows taller, and
// Generation() moves so that texts rebuild their texture coordinates.
#include "engine/ui/UiTypes.h"

#include <filesystem>
#include <memory>
#include <string>

namespace Engine {

class UiTexture;

class Font {
public:
    struct Glyph {
        Rect atlasRect{};   // pixels in the atlas, y down
        float bearingX = 0; // pixels from the pen to the bitmap's left edge
        float bearingY = 0; // pixels from the baseline up to the bitmap's top
        float advance = 0;  // pixels
    };
    struct Metrics {
        float ascender = 0, descender = 0, lineHeight = 0; // pixels; descender is negative
    };

    // Null (and an error in the log) when the regular face cannot be read; a missing bold
    // face falls back to the regular one.
    static std::shared_ptr<Font> Load(const std::filesystem::path& regular, const std::filesystem::path& bold = {});
    // The shipped DejaVu faces in contentDir/fonts.
    static std::shared_ptr<Font> LoadDefault(const std::filesystem::path& contentDir);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const Glyph& GetGlyph(char32_t codepoint, int pixelSize, bool bold);
    // The glyph's advance as GetGlyph gives it, without rasterising it into the atlas.
    float GetAdvance(char32_t codepoint, int pixelSize, bool bold);
    Metrics GetMetrics(int pixelSize, bool bold);
    const UiTexture* AtlasTexture() const;
    std::shared_ptr<UiTexture> SharedAtlas() const;
    std::uint32_t Generation() const { return _generation; }
    std::size_t GlyphCount() const;

private:
    struct Impl;
    Font();
    std::unique_ptr<Impl> _impl;
    std::uint32_t _generation = 0;
};

} // namespace Engine
