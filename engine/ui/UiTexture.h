#pragma once
// A texture as the UI sees it: CPU pixels (RGBA8, rows top first) that the render backend
// uploads again whenever Version() moves, or a handle to a texture the renderer owns (a render
// texture) that the backend binds as it is.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class UiTexture {
public:
    static std::shared_ptr<UiTexture> Create(int width, int height, std::string name = {});
    static std::shared_ptr<UiTexture> External(std::uint64_t handle, int width, int height, std::string name = {});

    std::uint32_t Id() const { return _id; }
    const std::string& Name() const { return _name; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    bool IsExternal() const { return _external; }
    std::uint64_t ExternalHandle() const { return _handle; }

    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    std::vector<std::uint8_t>& MutablePixels() { return _pixels; }
    std::uint8_t* Pixel(int x, int y) { return &_pixels[(static_cast<std::size_t>(y) * _width + x) * 4]; }
    const std::uint8_t* Pixel(int x, int y) const { return &_pixels[(static_cast<std::size_t>(y) * _width + x) * 4]; }
    // Keeps the pixels at the top-left; new space is transparent.
    void Resize(int width, int height);
    std::uint32_t Version() const { return _version; }
    void MarkChanged() { MarkRowsChanged(0, _height); }
    // Only rows [first, last) changed: a backend a few versions behind copies just those.
    void MarkRowsChanged(int first, int last);
    // The rows changed since the given version; false when that is too far back to know.
    bool ChangedRowsSince(std::uint32_t version, int& first, int& last) const;

private:
    UiTexture() = default;

    std::uint32_t _id = 0;
    std::string _name;
    int _width = 0;
    int _height = 0;
    bool _external = false;
    std::uint64_t _handle = 0;
    std::vector<std::uint8_t> _pixels;
    std::uint32_t _version = 1;
    struct RowChange {
        std::uint32_t version = 0;
        int first = 0, last = 0;
    };
    std::array<RowChange, 16> _rowChanges{}; // by version, the latest ones
};

} // namespace Engine
