#pragma once
// Draws UI draw lists on the CPU into an RGBA image: triangles with bilinear texturing,
// straight-alpha blending, clip rectangles and a stencil buffer. For headless screenshots of
// screens in tests and tools; the game draws through the renderer's backend.
#include "engine/ui/IUiRenderBackend.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace Engine {

class UiSoftwareRasterizer final : public IUiRenderBackend {
public:
    explicit UiSoftwareRasterizer(Color clearColor = {0, 0, 0, 1}) : _clear(clearColor) {}

    void BeginFrame(Vector2 screenSize) override;
    void Draw(const UiDrawList& list) override;

    int Width() const { return _width; }
    int Height() const { return _height; }
    // Rows top first, as images are stored.
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    // The colour at a pixel given with y down from the top-left, as image viewers show it.
    Color PixelAt(int x, int y) const;
    // Mean colour of a region (y down).
    Color MeanColor(int x, int y, int width, int height) const;
    bool WritePng(const std::filesystem::path& path) const;

private:
    void Triangle(const UiDrawCommand& cmd, const UiDrawVertex& a, const UiDrawVertex& b, const UiDrawVertex& c,
                  const std::array<Vector2, 3>& extra);

    Color _clear;
    int _width = 0, _height = 0;
    std::vector<std::uint8_t> _pixels;
    std::vector<std::uint8_t> _stencil;
};

} // namespace Engine
