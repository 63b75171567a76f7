#pragma once
// A texture as the UI sees it: CPU pixels (RGBA8, or one coverage byte a texel for white shapes
// such as glyphs; rows top first) that the render backend uploads again whenever Version() moves,
// or a handle to a texture the renderer owns (a render texture) that the backend binds as it is.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class UiTexture {
public:
    static std::shared_ptr<UiTexture> Create(int width, int height, std::string name = {});
    // White everywhere, with one byte of coverage (alpha) a texel: a quarter of the memory.
    static std::shared_ptr<UiTexture> CreateCoverage(int width, int height, std::string name = {});
    static std::shared_ptr<UiTexture> External(std::uint64_t handle, int width, int height, std::string name = {});

    std::uint32_t Id() const { return _id; }
    const std::string& Name() const { return _name; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    bool IsExternal() const { return _external; }
    // Bytes a texel: 4 (RGBA) or 1 (coverage).
    int Channels() const { return _channels; }
    std::uint64_t ExternalHandle() const { return _handle; }

    // A sealed texture whose pixels went to the renderer paints them again here.
    const std::vector<std::uint8_t>& Pixels() const {
        if (_pixels.empty() && _paint) Repaint();
        return _pixels;
    }
    std::vector<std::uint8_t>& MutablePixels() { return _pixels; }
    std::uint8_t* Pixel(int x, int y) { return &_pixels[(static_cast<std::size_t>(y) * _width + x) * _channels]; }
    const std::uint8_t* Pixel(int x, int y) const { return &_pixels[(static_cast<std::size_t>(y) * _width + x) * _channels]; }
    // Keeps the pixels at the top-left; new space is transparent.
    void Resize(int width, int height);
    std::uint32_t Version() const { return _version; }
    void MarkChanged() { MarkRowsChanged(0, _height); }
    // Only rows [first, last) changed: a backend a few versions behind copies just those.
    void MarkRowsChanged(int first, int last);
    // The rows changed since the given version; false when that is too far back to know.
    bool ChangedRowsSince(std::uint32_t version, int& first, int& last) const;
    // Painted (by paint, from clear) once and never changed: the renderer's GPU copy takes the
    // pixels rather than a copy of them, so they are not held twice; Pixels() paints them again
    // for anyone who reads them later.
    using Painter = std::function<void(UiTexture&)>;
    void Seal(Painter paint) { _paint = std::move(paint); }
    bool Sealed() const { return _paint != nullptr; }
    // Whether the pixels are in memory now (a sealed texture's may be with the renderer alone).
    bool HoldsPixels() const { return !_pixels.empty(); }
    // A sealed texture's pixels, handed over; a copy of anyone else's.
    std::vector<std::uint8_t> TakePixels() const;

private:
    UiTexture() = default;
    void Repaint() const;

    std::uint32_t _id = 0;
    std::string _name;
    int _width = 0;
    int _height = 0;
    int _channels = 4;
    bool _external = false;
    Painter _paint;
    std::uint64_t _handle = 0;
    mutable std::vector<std::uint8_t> _pixels; // mutable: a sealed texture hands them over
    std::uint32_t _version = 1;
    struct RowChange {
        std::uint32_t version = 0;
        int first = 0, last = 0;
    };
    std::array<RowChange, 16> _rowChanges{}; // by version, the latest ones
};

} // namespace Engine
